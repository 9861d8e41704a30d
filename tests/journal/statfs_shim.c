/* Preloaded by the journal's tests: statfs and fstatfs say "NFS" for every path under
   $BLAX_NETWORK_UNDER (and for every open file while it is set), as on a file server's mount;
   everything else is the system's answer. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/statfs.h>

#define NFS_MAGIC 0x6969

static int under(const char* path) {
  const char* root = getenv("BLAX_NETWORK_UNDER");
  return root != NULL && *root != '\0' && path != NULL && strncmp(path, root, strlen(root)) == 0;
}

static int networked(void) {
  const char* root = getenv("BLAX_NETWORK_UNDER");
  return root != NULL && *root != '\0';
}

int statfs(const char* path, struct statfs* buf) {
  int (*real)(const char*, struct statfs*) =
      (int (*)(const char*, struct statfs*))dlsym(RTLD_NEXT, "statfs");
  const int rc = real(path, buf);
  if (rc == 0 && under(path)) buf->f_type = NFS_MAGIC;
  return rc;
}

int statfs64(const char* path, struct statfs64* buf) {
  int (*real)(const char*, struct statfs64*) =
      (int (*)(const char*, struct statfs64*))dlsym(RTLD_NEXT, "statfs64");
  const int rc = real(path, buf);
  if (rc == 0 && under(path)) buf->f_type = NFS_MAGIC;
  return rc;
}

int fstatfs(int fd, struct statfs* buf) {
  int (*real)(int, struct statfs*) = (int (*)(int, struct statfs*))dlsym(RTLD_NEXT, "fstatfs");
  const int rc = real(fd, buf);
  if (rc == 0 && networked()) buf->f_type = NFS_MAGIC;
  return rc;
}

int fstatfs64(int fd, struct statfs64* buf) {
  int (*real)(int, struct statfs64*) =
      (int (*)(int, struct statfs64*))dlsym(RTLD_NEXT, "fstatfs64");
  const int rc = real(fd, buf);
  if (rc == 0 && networked()) buf->f_type = NFS_MAGIC;
  return rc;
}
