/* Preloaded into a program under test: statfs and fstatfs report an NFS mount for every
   path under $BLAX_TEST_NFS_ROOT (and for every descriptor when it is set), so that the
   program takes the paths it takes on a file server. Everything else is the real call. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/statfs.h>

#define NFS_MAGIC 0x6969

static int under_root(const char* path) {
  const char* root = getenv("BLAX_TEST_NFS_ROOT");
  return root != NULL && *root != '\0' && strncmp(path, root, strlen(root)) == 0;
}

int statfs(const char* path, struct statfs* buf) {
  int (*real)(const char*, struct statfs*) =
      (int (*)(const char*, struct statfs*))dlsym(RTLD_NEXT, "statfs");
  int r = real(path, buf);
  if (r == 0 && under_root(path)) buf->f_type = NFS_MAGIC;
  return r;
}

int statfs64(const char* path, struct statfs64* buf) {
  int (*real)(const char*, struct statfs64*) =
      (int (*)(const char*, struct statfs64*))dlsym(RTLD_NEXT, "statfs64");
  int r = real(path, buf);
  if (r == 0 && under_root(path)) buf->f_type = NFS_MAGIC;
  return r;
}

int fstatfs(int fd, struct statfs* buf) {
  int (*real)(int, struct statfs*) = (int (*)(int, struct statfs*))dlsym(RTLD_NEXT, "fstatfs");
  int r = real(fd, buf);
  if (r == 0 && getenv("BLAX_TEST_NFS_ROOT") != NULL) buf->f_type = NFS_MAGIC;
  return r;
}
