#pragma once
// Key pairs and signatures made by the minisign program at test time; no secret key is kept anywhere.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/base64.h"
#include "support/temp_dir.h"

namespace tiru::testing {

inline void run_or_throw(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1 </dev/null").c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

inline std::string base64_of_text(const std::string& text) {
  return base64_encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// A key pair without a password in `folder`: <name>.pub and <name>.key.
class MinisignPair {
 public:
  MinisignPair(const TempDir& folder, const std::string& name)
      : public_path_(folder / (name + ".pub")), secret_path_(folder / (name + ".key")) {
    run_or_throw("minisign -G -W -p '" + public_path_ + "' -s '" + secret_path_ + "'");
  }
  // Base64 of the public key file, as the configuration carries it.
  std::string configured_key() const { return base64_of_text(read_file(public_path_)); }
  // Base64 of the signature file of `file`, as the feed carries it.
  std::string sign(const std::string& file, bool legacy = false, const std::string& comment = "timestamp:1") const {
    std::string signature_path = file + ".minisig";
    run_or_throw("minisign -S " + std::string(legacy ? "-l " : "") + "-s '" + secret_path_ + "' -m '" + file +
                 "' -x '" + signature_path + "' -t '" + comment + "'");
    return base64_of_text(read_file(signature_path));
  }
  const std::string& secret_path() const { return secret_path_; }
  const std::string& public_path() const { return public_path_; }

 private:
  std::string public_path_, secret_path_;
};

}  // namespace tiru::testing
