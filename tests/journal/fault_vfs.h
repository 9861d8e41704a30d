#pragma once
// An SQLite VFS over the system's one that fails on demand, as a full disk or a file system
// gone read-only would: writes (and the syncs after them) fail with the chosen errno, and so
// does creating a file. The journal is opened through it by name.

#include <sqlite3.h>

#include <string>

namespace blax::testing {

class FaultVfs {
 public:
  explicit FaultVfs(std::string name = "blax-fault");
  ~FaultVfs();
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  const std::string& name() const { return name_; }
  // From now on every write fails with `error` (ENOSPC, EROFS); 0 lets them through again.
  void failWrites(int error) { writeError_ = error; }
  // Creating a file (the journal, its write-ahead log) fails with `error`; 0 lets it through.
  void failCreation(int error) { createError_ = error; }
  int writesFailed() const { return writesFailed_; }
  // The n-th read from now on (1 for the next) fails once with EIO, as a flaky disk's does.
  void failRead(int n) {
    readsToFailure_ = n;
    readsFailed_ = 0;
  }
  int readsFailed() const { return readsFailed_; }

  // The wrapped file (public for the file methods' helpers).
  struct File;

 private:
  static int open(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*);
  static int getLastError(sqlite3_vfs*, int, char*);
  static int write(sqlite3_file*, const void*, int, sqlite3_int64);
  static int sync(sqlite3_file*, int);
  static int truncate(sqlite3_file*, sqlite3_int64);
  static int failWith(FaultVfs& self, int error);

  std::string name_;
  sqlite3_vfs vfs_{};
  sqlite3_vfs* real_ = nullptr;
  sqlite3_io_methods methods_{};
  const sqlite3_io_methods* realMethods_ = nullptr;
  int writeError_ = 0;
  int createError_ = 0;
  int lastError_ = 0;
  int writesFailed_ = 0;
  int readsToFailure_ = 0;
  int readsFailed_ = 0;
};

}  // namespace blax::testing
