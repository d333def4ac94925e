#pragma once
// The one seam through which the file services reach the system, so that tests can inject faults.
// Each call has the C library's contract: -1 (or nullptr) with errno set on failure.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace tiru {

class Sys {
 public:
  virtual ~Sys() = default;

  virtual int open(const char* path, int flags, mode_t mode) = 0;
  virtual int openat(int dir_fd, const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t read(int fd, void* buffer, size_t count) = 0;
  virtual ssize_t pread(int fd, void* buffer, size_t count, off_t offset) = 0;
  virtual ssize_t write(int fd, const void* buffer, size_t count) = 0;
  virtual int fsync(int fd) = 0;
  virtual int ftruncate(int fd, off_t length) = 0;
  virtual int close(int fd) = 0;
  // F_GETFL and F_SETFL only.
  virtual int fcntl(int fd, int command, int argument) = 0;

  virtual int fstat(int fd, struct stat* out) = 0;
  virtual int stat(const char* path, struct stat* out) = 0;
  virtual int lstat(const char* path, struct stat* out) = 0;
  // Also gives the birth time; AT_SYMLINK_NOFOLLOW in flags for the entry itself.
  virtual int statx(int dir_fd, const char* path, int flags, unsigned mask, struct statx* out) = 0;

  virtual int mkdir(const char* path, mode_t mode) = 0;
  virtual int rename(const char* from, const char* to) = 0;
  virtual int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) = 0;
  virtual int link(const char* existing, const char* new_path) = 0;
  virtual int unlink(const char* path) = 0;
  virtual int rmdir(const char* path) = 0;

  // A folder is listed through a descriptor opened with O_DIRECTORY; closedir closes that descriptor.
  virtual DIR* fdopendir(int fd) = 0;
  // nullptr at the end (errno untouched) or on failure (errno set): clear errno before calling.
  virtual struct dirent* readdir(DIR* dir) = 0;
  virtual int closedir(DIR* dir) = 0;

  virtual int chmod(const char* path, mode_t mode) = 0;
  virtual int fchmod(int fd, mode_t mode) = 0;
  virtual int fchown(int fd, uid_t owner, gid_t group) = 0;

  virtual ssize_t getxattr(const char* path, const char* name, void* value, size_t size) = 0;
  virtual int setxattr(const char* path, const char* name, const void* value, size_t size, int flags) = 0;
  virtual ssize_t listxattr(const char* path, char* list, size_t size) = 0;
  virtual ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) = 0;
  virtual int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) = 0;
  virtual ssize_t flistxattr(int fd, char* list, size_t size) = 0;

  virtual ssize_t readlink(const char* path, char* buffer, size_t size) = 0;
  virtual int symlink(const char* target, const char* link_path) = 0;
  // The canonical absolute path into `resolved`.
  virtual int realpath(const char* path, std::string& resolved) = 0;
};

// The process's current seam: the real system unless a test has installed another.
Sys& sys();
Sys& real_sys();

// Makes `replacement` the current seam for this scope (for every thread), then restores the previous one.
class ScopedSys {
 public:
  explicit ScopedSys(Sys& replacement);
  ~ScopedSys();
  ScopedSys(const ScopedSys&) = delete;
  ScopedSys& operator=(const ScopedSys&) = delete;

 private:
  Sys* previous_;
};

}  // namespace tiru
