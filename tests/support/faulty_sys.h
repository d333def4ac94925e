/*
 * Every override asks gate() first, which numbers the call within its operation and collects the
 * rules set for that number. Most go through pass(), which either sets errno and returns the
 * failure value or forwards to the inner system; close and closedir call gate() themselves because
 * they must reach the inner system even when they fail. Tests set rules with fail(), before() and
 * short_writes(), and can read the counters back with calls(). Counters, rules and the write limit
 * share one mutex, which is not held while hooks or inner calls run.
 */
#pragma once
// A system seam for tests: passes every call to the real system, except that it can fail the Nth call of an
// operation with a chosen errno, cut writes short, and run a hook just before a chosen call (for races).
#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "core/sys.h"

namespace tiru::testing {

// Keys the counters and the rules. Each operation is counted apart, so a rule for open does not
// see openat. A new call in the seam needs an entry here as well as an override that passes it to
// gate().
enum class SysOp {
  open, openat, read, pread, write, fsync, ftruncate, close, fstat, stat, lstat, statx, mkdir, rename, renameat2,
  link, unlink, rmdir, fdopendir, readdir, closedir, chmod, fchmod, fchown, getxattr, setxattr, listxattr,
  fgetxattr, fsetxattr, flistxattr, readlink, realpath, fcntl, symlink,
};

class FaultySys : public Sys {
 public:
  // Keeps only a reference, so the inner system must outlive this object.
  explicit FaultySys(Sys& inner = real_sys()) : inner_(inner) {}

  // Fails calls nth .. nth + times - 1 (1-based, counted from now) of `op` with `error`.
  void fail(SysOp op, int error, int nth = 1, int times = 1) {
    std::lock_guard lock(mutex_);
    // Numbers are stored as absolute call counts. After 3 calls, nth = 2 and times = 2 give rules
    // for calls 5 and 6. The error must not be 0, which gate() uses for "no failure".
    for (int i = 0; i < times; ++i) rules_[op].push_back({calls_[op] + nth + i, error, {}});
  }
  // Runs `hook` just before the nth call (counted from now) of `op` reaches the system.
  void before(SysOp op, std::function<void()> hook, int nth = 1) {
    std::lock_guard lock(mutex_);
    // Error 0 marks the rule as a hook. A hook and a failure may be set for the same call: the
    // hook runs, then the call fails.
    rules_[op].push_back({calls_[op] + nth, 0, std::move(hook)});
  }
  // No write hands more than `bytes` bytes to the system.
  void short_writes(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    // Stays in force for all later writes until it is set again.
    write_cap_ = bytes;
  }
  // Calls that were made to fail are counted too, since gate() counts before it looks at the
  // rules. The lookup uses find so that asking about an unused operation adds no entry.
  int calls(SysOp op) const {
    std::lock_guard lock(mutex_);
    auto it = calls_.find(op);
    return it == calls_.end() ? 0 : it->second;
  }

  int open(const char* p, int f, mode_t m) override { return pass(SysOp::open, -1, [&] { return inner_.open(p, f, m); }); }
  int openat(int d, const char* p, int f, mode_t m) override {
    return pass(SysOp::openat, -1, [&] { return inner_.openat(d, p, f, m); });
  }
  ssize_t read(int fd, void* b, size_t n) override {
    return pass(SysOp::read, ssize_t{-1}, [&] { return inner_.read(fd, b, n); });
  }
  ssize_t pread(int fd, void* b, size_t n, off_t o) override {
    return pass(SysOp::pread, ssize_t{-1}, [&] { return inner_.pread(fd, b, n, o); });
  }
  ssize_t write(int fd, const void* b, size_t n) override {
    // The limit is read after the gate, so a hook that changes it affects this very write. A
    // shortened write returns the smaller count as a success, and the caller has to loop for the
    // rest.
    return pass(SysOp::write, ssize_t{-1}, [&] { return inner_.write(fd, b, std::min(n, cap())); });
  }
  int fsync(int fd) override { return pass(SysOp::fsync, -1, [&] { return inner_.fsync(fd); }); }
  int ftruncate(int fd, off_t l) override { return pass(SysOp::ftruncate, -1, [&] { return inner_.ftruncate(fd, l); }); }
  // A failed close still releases the descriptor, as the system's does.
  int close(int fd) override {
    if (int error = gate(SysOp::close)) {
      inner_.close(fd);
      // Set after the inner close, which may change errno itself.
      errno = error;
      return -1;
    }
    return inner_.close(fd);
  }
  int fcntl(int fd, int c, int a) override { return pass(SysOp::fcntl, -1, [&] { return inner_.fcntl(fd, c, a); }); }
  int fstat(int fd, struct stat* s) override { return pass(SysOp::fstat, -1, [&] { return inner_.fstat(fd, s); }); }
  int stat(const char* p, struct stat* s) override { return pass(SysOp::stat, -1, [&] { return inner_.stat(p, s); }); }
  int lstat(const char* p, struct stat* s) override { return pass(SysOp::lstat, -1, [&] { return inner_.lstat(p, s); }); }
  int statx(int d, const char* p, int f, unsigned m, struct statx* s) override {
    return pass(SysOp::statx, -1, [&] { return inner_.statx(d, p, f, m, s); });
  }
  int mkdir(const char* p, mode_t m) override { return pass(SysOp::mkdir, -1, [&] { return inner_.mkdir(p, m); }); }
  int rename(const char* a, const char* b) override { return pass(SysOp::rename, -1, [&] { return inner_.rename(a, b); }); }
  int renameat2(int da, const char* a, int db, const char* b, unsigned f) override {
    return pass(SysOp::renameat2, -1, [&] { return inner_.renameat2(da, a, db, b, f); });
  }
  int link(const char* a, const char* b) override { return pass(SysOp::link, -1, [&] { return inner_.link(a, b); }); }
  int unlink(const char* p) override { return pass(SysOp::unlink, -1, [&] { return inner_.unlink(p); }); }
  int rmdir(const char* p) override { return pass(SysOp::rmdir, -1, [&] { return inner_.rmdir(p); }); }
  // On a forced failure the inner call is not made, so the descriptor still belongs to the caller,
  // who must close it.
  DIR* fdopendir(int fd) override {
    return pass(SysOp::fdopendir, static_cast<DIR*>(nullptr), [&] { return inner_.fdopendir(fd); });
  }
  // Null also means the end of the folder. Only errno tells the two apart, so a caller has to
  // clear it before the call.
  struct dirent* readdir(DIR* d) override {
    return pass(SysOp::readdir, static_cast<struct dirent*>(nullptr), [&] { return inner_.readdir(d); });
  }
  int closedir(DIR* d) override {
    // As with close, the stream is gone even when -1 comes back, and the caller must not use or
    // close it again.
    if (int error = gate(SysOp::closedir)) {
      inner_.closedir(d);
      errno = error;
      return -1;
    }
    return inner_.closedir(d);
  }
  int chmod(const char* p, mode_t m) override { return pass(SysOp::chmod, -1, [&] { return inner_.chmod(p, m); }); }
  int fchmod(int fd, mode_t m) override { return pass(SysOp::fchmod, -1, [&] { return inner_.fchmod(fd, m); }); }
  int fchown(int fd, uid_t u, gid_t g) override { return pass(SysOp::fchown, -1, [&] { return inner_.fchown(fd, u, g); }); }
  ssize_t getxattr(const char* p, const char* n, void* v, size_t s) override {
    return pass(SysOp::getxattr, ssize_t{-1}, [&] { return inner_.getxattr(p, n, v, s); });
  }
  int setxattr(const char* p, const char* n, const void* v, size_t s, int f) override {
    return pass(SysOp::setxattr, -1, [&] { return inner_.setxattr(p, n, v, s, f); });
  }
  ssize_t listxattr(const char* p, char* l, size_t s) override {
    return pass(SysOp::listxattr, ssize_t{-1}, [&] { return inner_.listxattr(p, l, s); });
  }
  ssize_t fgetxattr(int fd, const char* n, void* v, size_t s) override {
    return pass(SysOp::fgetxattr, ssize_t{-1}, [&] { return inner_.fgetxattr(fd, n, v, s); });
  }
  int fsetxattr(int fd, const char* n, const void* v, size_t s, int f) override {
    return pass(SysOp::fsetxattr, -1, [&] { return inner_.fsetxattr(fd, n, v, s, f); });
  }
  ssize_t flistxattr(int fd, char* l, size_t s) override {
    return pass(SysOp::flistxattr, ssize_t{-1}, [&] { return inner_.flistxattr(fd, l, s); });
  }
  ssize_t readlink(const char* p, char* b, size_t s) override {
    return pass(SysOp::readlink, ssize_t{-1}, [&] { return inner_.readlink(p, b, s); });
  }
  int symlink(const char* t, const char* l) override { return pass(SysOp::symlink, -1, [&] { return inner_.symlink(t, l); }); }
  // A forced failure leaves the result string untouched.
  int realpath(const char* p, std::string& r) override { return pass(SysOp::realpath, -1, [&] { return inner_.realpath(p, r); }); }

 private:
  // Applies to one single call; gate() removes it once it has fired.
  struct Rule {
    int call;   // 1-based number of the call it applies to
    int error;  // 0 for a hook
    std::function<void()> hook;
  };

  // Counts the call, runs its hooks and answers the errno it must fail with, or 0.
  int gate(SysOp op) {
    std::vector<std::function<void()>> hooks;
    int error = 0;
    {
      std::lock_guard lock(mutex_);
      // Incremented before the comparison, which makes the numbers start at 1 and lets nth = 1
      // mean the very next call.
      const int call = ++calls_[op];
      auto& rules = rules_[op];
      for (auto it = rules.begin(); it != rules.end();) {
        if (it->call != call) {
          ++it;
          continue;
        }
        // Hooks pile up and run in the order they were set; of several errors for one call the
        // last one set wins.
        if (it->hook) hooks.push_back(std::move(it->hook));
        else error = it->error;
        // erase returns the following rule, so the iterator must not be advanced again here.
        it = rules.erase(it);
      }
    }
    for (auto& hook : hooks) hook();  // outside the lock: a hook may use the seam itself
    return error;
  }

  // R is deduced from the failure value, which is why callers write ssize_t{-1} or a cast null
  // pointer: a plain -1 would make the result an int and narrow a long count.
  template <typename R, typename Call>
  R pass(SysOp op, R failure, Call call) {
    if (int error = gate(op)) {
      errno = error;
      return failure;
    }
    return call();
  }

  std::size_t cap() const {
    std::lock_guard lock(mutex_);
    return write_cap_;
  }

  Sys& inner_;
  // Mutable because the const readers calls() and cap() lock it too.
  mutable std::mutex mutex_;
  std::map<SysOp, int> calls_;
  std::map<SysOp, std::vector<Rule>> rules_;
  // The largest size_t, which means no limit.
  std::size_t write_cap_ = static_cast<std::size_t>(-1);
};

}  // namespace tiru::testing
