#pragma once
// One folder open for listing through the system seam.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <expected>
#include <string>

namespace tiru {

class DirReader {
 public:
  // The folder itself is followed when it is a link unless `no_follow`. The error is an errno.
  static std::expected<DirReader, int> open(const std::string& path, bool no_follow);
  DirReader(DirReader&& other) noexcept;
  DirReader(const DirReader&) = delete;
  DirReader& operator=(const DirReader&) = delete;
  ~DirReader();

  // The next entry other than "." and ".."; none at the end and after a failed read, which ends the listing.
  const dirent* next();

  // The entry's own status (type, size and times), without following a link.
  bool status(const char* name, struct statx& out) const;

 private:
  DirReader(DIR* dir, int fd) : dir_(dir), fd_(fd) {}
  DIR* dir_;
  int fd_;
};

}  // namespace tiru
