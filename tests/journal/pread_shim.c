/* Preloaded by the journal's end-to-end tests: the Nth read ($BLAX_FAIL_READ) of a file whose
   name ends in BIJOURNL.DB fails once with EIO, as a flaky disk's does; every other read is the
   system's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static long reads_seen = 0;

static int fails_now(int fd) {
  const char* n = getenv("BLAX_FAIL_READ");
  if (n == NULL) return 0;
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t len = readlink(link, path, sizeof path - 1);
  if (len < 0) return 0;
  path[len] = '\0';
  const size_t name = strlen("BIJOURNL.DB");
  if ((size_t)len < name || strcmp(path + len - name, "BIJOURNL.DB") != 0) return 0;
  return ++reads_seen == atol(n);
}

ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
  ssize_t (*real)(int, void*, size_t, off_t) =
      (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, "pread");
  if (fails_now(fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd, buf, count, offset);
}

ssize_t pread64(int fd, void* buf, size_t count, off64_t offset) {
  ssize_t (*real)(int, void*, size_t, off64_t) =
      (ssize_t(*)(int, void*, size_t, off64_t))dlsym(RTLD_NEXT, "pread64");
  if (fails_now(fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd, buf, count, offset);
}
