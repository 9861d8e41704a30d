/*
 * Puts a thin SQLite VFS in front of the default one, so that a test can make opens, reads,
 * writes, syncs and truncations fail on demand. The constructor copies and registers the default
 * VFS, and open pairs each real file with a wrapper that points back to its FaultVfs. SQLite then
 * calls the shared method table, whose entries check the owner's fault settings and otherwise
 * forward to the real file. The fault settings, failure counts and last error belong to the
 * FaultVfs, so all files opened through it share them.
 */
#include "tests/journal/fault_vfs.h"

#include <cerrno>
#include <cstring>

namespace blax::testing {

// The wrapped file: its methods come from the fault VFS, the real file lies right after it.
struct FaultVfs::File {
  // Must stay the first member: SQLite hands back a pointer to it, and fileOf casts that straight
  // to File.
  sqlite3_file base;
  FaultVfs* owner;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

namespace {

FaultVfs::File* fileOf(sqlite3_file* f) { return reinterpret_cast<FaultVfs::File*>(f); }

}  // namespace

FaultVfs::FaultVfs(std::string name) : name_(std::move(name)) {
  real_ = sqlite3_vfs_find(nullptr);
  vfs_ = *real_;
  // SQLite keeps this pointer and the address of vfs_, so the object must stay where it is and
  // name_ unchanged while registered.
  vfs_.zName = name_.c_str();
  // SQLite allocates this many bytes for each file; the extra room is where real() finds the
  // wrapped file.
  vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
  vfs_.pAppData = this;
  vfs_.pNext = nullptr;
  vfs_.xOpen = &FaultVfs::open;
  vfs_.xGetLastError = &FaultVfs::getLastError;
  // The 0 leaves the default VFS as it was, so only connections that ask for this name get the
  // faults.
  sqlite3_vfs_register(&vfs_, 0);
}

// Connections have to be closed before this, because their open files still point at methods_ and
// at the owner.
FaultVfs::~FaultVfs() { sqlite3_vfs_unregister(&vfs_); }

// Only a full disk has its own SQLite code here; any other error becomes a general write error.
int FaultVfs::failWith(FaultVfs& self, int error) {
  self.lastError_ = error;
  ++self.writesFailed_;
  return error == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
}

int FaultVfs::open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                   int* outFlags) {
  FaultVfs& self = *static_cast<FaultVfs*>(vfs->pAppData);
  File* f = fileOf(file);
  // SQLite calls xClose even after a failed open if pMethods is set, so it stays null until the
  // real file is open.
  f->base.pMethods = nullptr;
  f->owner = &self;
  // The flag decides, not whether the file exists: an open without SQLITE_OPEN_CREATE still goes
  // through.
  if (self.createError_ != 0 && (flags & SQLITE_OPEN_CREATE) != 0) {
    self.lastError_ = self.createError_;
    return SQLITE_CANTOPEN;
  }
  // The real VFS gets its own structure, since pAppData in the copy holds the FaultVfs.
  const int rc = self.real_->xOpen(self.real_, name, f->real(), flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  // The table is filled at the first successful open and then shared. Each entry looks up the
  // methods of its own real file, so files with different real tables still work.
  if (self.realMethods_ == nullptr) {
    self.realMethods_ = f->real()->pMethods;
    self.methods_ = *self.realMethods_;
    // Every call goes to the real file; only these three may fail first.
    self.methods_.xClose = [](sqlite3_file* p) {
      File* w = fileOf(p);
      return w->real()->pMethods->xClose(w->real());
    };
    self.methods_.xRead = [](sqlite3_file* p, void* b, int n, sqlite3_int64 o) {
      FaultVfs& owner = *fileOf(p)->owner;
      // A countdown that fires once: 3 lets two reads pass and fails the third, after which it
      // rests at 0 and reads succeed again.
      if (owner.readsToFailure_ > 0 && --owner.readsToFailure_ == 0) {
        owner.lastError_ = EIO;
        ++owner.readsFailed_;
        return SQLITE_IOERR_READ;
      }
      return fileOf(p)->real()->pMethods->xRead(fileOf(p)->real(), b, n, o);
    };
    self.methods_.xWrite = &FaultVfs::write;
    self.methods_.xTruncate = &FaultVfs::truncate;
    self.methods_.xSync = &FaultVfs::sync;
    self.methods_.xFileSize = [](sqlite3_file* p, sqlite3_int64* s) {
      return fileOf(p)->real()->pMethods->xFileSize(fileOf(p)->real(), s);
    };
    self.methods_.xLock = [](sqlite3_file* p, int l) {
      return fileOf(p)->real()->pMethods->xLock(fileOf(p)->real(), l);
    };
    self.methods_.xUnlock = [](sqlite3_file* p, int l) {
      return fileOf(p)->real()->pMethods->xUnlock(fileOf(p)->real(), l);
    };
    self.methods_.xCheckReservedLock = [](sqlite3_file* p, int* r) {
      return fileOf(p)->real()->pMethods->xCheckReservedLock(fileOf(p)->real(), r);
    };
    self.methods_.xFileControl = [](sqlite3_file* p, int op, void* a) {
      return fileOf(p)->real()->pMethods->xFileControl(fileOf(p)->real(), op, a);
    };
    self.methods_.xSectorSize = [](sqlite3_file* p) {
      return fileOf(p)->real()->pMethods->xSectorSize(fileOf(p)->real());
    };
    self.methods_.xDeviceCharacteristics = [](sqlite3_file* p) {
      return fileOf(p)->real()->pMethods->xDeviceCharacteristics(fileOf(p)->real());
    };
    self.methods_.xShmMap = [](sqlite3_file* p, int r, int s, int e, void volatile** m) {
      return fileOf(p)->real()->pMethods->xShmMap(fileOf(p)->real(), r, s, e, m);
    };
    self.methods_.xShmLock = [](sqlite3_file* p, int o, int n, int fl) {
      return fileOf(p)->real()->pMethods->xShmLock(fileOf(p)->real(), o, n, fl);
    };
    self.methods_.xShmBarrier = [](sqlite3_file* p) {
      fileOf(p)->real()->pMethods->xShmBarrier(fileOf(p)->real());
    };
    self.methods_.xShmUnmap = [](sqlite3_file* p, int d) {
      return fileOf(p)->real()->pMethods->xShmUnmap(fileOf(p)->real(), d);
    };
    // Memory-mapped reads would pass by xRead; the journal does not need them.
    self.methods_.iVersion = 2;
  }
  file->pMethods = &self.methods_;
  return SQLITE_OK;
}

int FaultVfs::getLastError(sqlite3_vfs* vfs, int n, char* out) {
  FaultVfs& self = *static_cast<FaultVfs*>(vfs->pAppData);
  // An injected error takes precedence over whatever the real VFS would report.
  if (self.lastError_ != 0) {
    if (n > 0 && out != nullptr) std::strncpy(out, std::strerror(self.lastError_), n - 1);
    return self.lastError_;
  }
  return self.real_->xGetLastError(self.real_, n, out);
}

int FaultVfs::write(sqlite3_file* p, const void* b, int n, sqlite3_int64 o) {
  File* f = fileOf(p);
  // Unlike the read countdown, this fails every write for as long as writeError_ is set, and
  // nothing reaches the real file.
  if (f->owner->writeError_ != 0) return failWith(*f->owner, f->owner->writeError_);
  return f->real()->pMethods->xWrite(f->real(), b, n, o);
}

int FaultVfs::sync(sqlite3_file* p, int flags) {
  File* f = fileOf(p);
  if (f->owner->writeError_ != 0) {
    // Called only to record the error and count it; its result is dropped so that a sync reports
    // its own code even for ENOSPC.
    failWith(*f->owner, f->owner->writeError_);
    return SQLITE_IOERR_FSYNC;
  }
  return f->real()->pMethods->xSync(f->real(), flags);
}

int FaultVfs::truncate(sqlite3_file* p, sqlite3_int64 size) {
  File* f = fileOf(p);
  if (f->owner->writeError_ != 0) {
    // Truncations also add to writesFailed_, so that count covers writes, syncs and truncations
    // together.
    failWith(*f->owner, f->owner->writeError_);
    return SQLITE_IOERR_TRUNCATE;
  }
  return f->real()->pMethods->xTruncate(f->real(), size);
}

}  // namespace blax::testing
