/*
 * Forwards the Sys calls to the C library and holds the process-wide pointer that decides which
 * Sys is in use. Callers go through sys(), which loads that pointer; ScopedSys swaps in a
 * replacement and puts the earlier one back on destruction. The pointer starts at the single
 * RealSys object.
 */
#include "core/sys.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <memory>

namespace tiru {

namespace {

// The :: prefix matters: an unqualified name would find the member itself and recurse. Results and
// errno reach the caller as the C library left them.
class RealSys final : public Sys {
 public:
  int open(const char* path, int flags, mode_t mode) override { return ::open(path, flags, mode); }
  int openat(int dir_fd, const char* path, int flags, mode_t mode) override {
    return ::openat(dir_fd, path, flags, mode);
  }
  ssize_t read(int fd, void* buffer, size_t count) override { return ::read(fd, buffer, count); }
  ssize_t pread(int fd, void* buffer, size_t count, off_t offset) override {
    return ::pread(fd, buffer, count, offset);
  }
  ssize_t write(int fd, const void* buffer, size_t count) override { return ::write(fd, buffer, count); }
  int fsync(int fd) override { return ::fsync(fd); }
  int ftruncate(int fd, off_t length) override { return ::ftruncate(fd, length); }
  int close(int fd) override { return ::close(fd); }

  int fstat(int fd, struct stat* out) override { return ::fstat(fd, out); }
  int stat(const char* path, struct stat* out) override { return ::stat(path, out); }
  int lstat(const char* path, struct stat* out) override { return ::lstat(path, out); }
  int statx(int dir_fd, const char* path, int flags, unsigned mask, struct statx* out) override {
    return ::statx(dir_fd, path, flags, mask, out);
  }

  int mkdir(const char* path, mode_t mode) override { return ::mkdir(path, mode); }
  int rename(const char* from, const char* to) override { return ::rename(from, to); }
  int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) override {
    return ::renameat2(from_dir, from, to_dir, to, flags);
  }
  int link(const char* existing, const char* new_path) override { return ::link(existing, new_path); }
  int unlink(const char* path) override { return ::unlink(path); }
  int rmdir(const char* path) override { return ::rmdir(path); }

  DIR* fdopendir(int fd) override { return ::fdopendir(fd); }
  struct dirent* readdir(DIR* dir) override { return ::readdir(dir); }
  int closedir(DIR* dir) override { return ::closedir(dir); }

  int chmod(const char* path, mode_t mode) override { return ::chmod(path, mode); }
  int fcntl(int fd, int command, int argument) override { return ::fcntl(fd, command, argument); }
  int fchmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
  int fchown(int fd, uid_t owner, gid_t group) override { return ::fchown(fd, owner, group); }

  ssize_t getxattr(const char* path, const char* name, void* value, size_t size) override {
    return ::getxattr(path, name, value, size);
  }
  int setxattr(const char* path, const char* name, const void* value, size_t size, int flags) override {
    return ::setxattr(path, name, value, size, flags);
  }
  ssize_t listxattr(const char* path, char* list, size_t size) override { return ::listxattr(path, list, size); }
  ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) override {
    return ::fgetxattr(fd, name, value, size);
  }
  int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) override {
    return ::fsetxattr(fd, name, value, size, flags);
  }
  ssize_t flistxattr(int fd, char* list, size_t size) override { return ::flistxattr(fd, list, size); }

  ssize_t readlink(const char* path, char* buffer, size_t size) override { return ::readlink(path, buffer, size); }
  int symlink(const char* target, const char* link_path) override { return ::symlink(target, link_path); }
  int realpath(const char* path, std::string& resolved) override {
    // With a null second argument realpath allocates the result itself, so no buffer size has to
    // be chosen. The memory must go back through free, which the unique_ptr also does if the
    // assignment to resolved throws.
    std::unique_ptr<char, decltype(&::free)> result(::realpath(path, nullptr), &::free);
    // On failure resolved keeps its old value.
    if (!result) return -1;
    resolved = result.get();
    return 0;
  }
};

std::atomic<Sys*>& current() {
  // Built on first use, so a call from another file's static initialiser still finds a valid
  // pointer.
  static std::atomic<Sys*> instance{&real_sys()};
  return instance;
}

}  // namespace

Sys& real_sys() {
  static RealSys instance;
  return instance;
}

// The acquire load pairs with the exchange in ScopedSys, so a thread that sees a replacement also
// sees it fully constructed. A caller that keeps the reference would miss a later swap.
Sys& sys() { return *current().load(std::memory_order_acquire); }

// Only the address is kept, so replacement must outlive this scope.
ScopedSys::ScopedSys(Sys& replacement) : previous_(current().exchange(&replacement)) {}
// Restores previous_ unconditionally, so nested scopes must end in reverse order: if A is opened
// before B but ends first, B's destructor puts A's replacement back.
ScopedSys::~ScopedSys() { current().store(previous_); }

}  // namespace tiru
