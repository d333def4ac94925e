#pragma once
// ZIP files made for a test, with the member types and modes a hostile package might carry.
#include <sys/stat.h>
#include <zip.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tiru::testing {

struct ZipMember {
  std::string name;
  std::string content;
  mode_t mode = S_IFREG | 0644;
};

inline void write_zip(const std::string& path, const std::vector<ZipMember>& members) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open failed");
  for (const auto& member : members) {
    zip_int64_t index;
    if (!member.name.empty() && member.name.back() == '/') {
      index = zip_dir_add(archive, member.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* source = zip_source_buffer(archive, member.content.data(), member.content.size(), 0);
      index = zip_file_add(archive, member.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    if (index < 0) throw std::runtime_error("cannot add " + member.name);
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                     static_cast<zip_uint32_t>(member.mode) << 16);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

// The members of a good package of `version`.
inline std::vector<ZipMember> bundle_members(const std::string& version) {
  return {
      {"bundle.json", R"({"version":")" + version + R"("})"},
      {"harnic-tiru", "#!/bin/sh\necho " + version + "\n", S_IFREG | 0755},
      {"tiru-pac-eval", "helper", S_IFREG | 0755},
      {"share/", "", S_IFDIR | 0755},
      {"share/notes.txt", "notes"},
  };
}

}  // namespace tiru::testing
