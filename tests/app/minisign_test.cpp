/*
 * Checks signature and key parsing and file verification against material made by the real
 * minisign program. Each test gets a fresh folder, key pair and package from the fixture. Broken
 * signatures are made by decoding a good one, changing one of its lines and encoding it again, so
 * that a row differs from an accepted signature in a single respect. The last two tests make
 * reading the package fail and expect an error that says so.
 */
#include "app/updater/minisign.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "minisign_keys.h"
#include "support/faulty_sys.h"

namespace tiru::updater {
namespace {

using testing::base64_of_text;
using testing::MinisignPair;
using testing::TempDir;

// The signature file's four lines, changed by a case and encoded again.
std::string edited(const std::string& base64_file, const std::function<void(std::vector<std::string>&)>& edit) {
  // A missing newline at the end is accepted when splitting, but the joined text ends every line
  // with one. The edit may change, remove or drop lines, since the text is rebuilt from whatever
  // is left.
  auto bytes = base64_decode(base64_file).value();
  std::string text(bytes.begin(), bytes.end());
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  edit(lines);
  std::string joined;
  for (const auto& line : lines) joined += line + "\n";
  return base64_of_text(joined);
}

std::string flip_in_base64_line(const std::string& line, std::size_t byte) {
  auto bytes = base64_decode(line).value();
  // One changed bit keeps the length and the base64 form intact, so the parser still accepts the
  // line and the comparison behind it has to notice. An offset past the end throws through at().
  bytes.at(byte) ^= 0x01;
  return base64_encode(bytes);
}

// Runs key parsing, signature parsing and verification in that order and returns the first error,
// so a row's message comes from the earliest step that refuses.
std::expected<void, std::string> verify(const std::string& package, const std::string& signature,
                                        const std::string& key) {
  auto parsed_key = parse_public_key(key);
  if (!parsed_key) return std::unexpected(parsed_key.error());
  auto parsed = parse_signature(signature);
  if (!parsed) return std::unexpected(parsed.error());
  return verify_file(package, *parsed, *parsed_key);
}

class Minisign : public ::testing::Test {
 protected:
  // The order of these members matters: pair writes its key files into dir, and package is a path
  // inside it.
  TempDir dir;
  MinisignPair pair{dir, "publisher"};
  std::string package = dir / "package.zip";
  void SetUp() override { testing::write_file(package, std::string(300000, 'p') + "end"); }
};

TEST_F(Minisign, SignaturesMadeByMinisignAreCheckedByTheirForm) {
  MinisignPair other(dir, "stranger");
  // Both forms are signed once, over the intact package, and reused by the rows that alter the
  // signature or the package afterwards.
  std::string hashed = pair.sign(package);
  std::string legacy = pair.sign(package, true);
  // The second line of a signature file decodes to 74 bytes: 2 for the algorithm, 8 for the key id
  // and 64 for the signature. Flipping byte 2 therefore changes the key id and byte 40 the
  // signature, while 48 base64 characters decode to just 36 bytes. The fourth line signs the
  // signature together with the trusted comment, so changing either the comment or that line gives
  // the same error.
  struct Case {
    const char* name;
    // A function, so that signing and editing happen inside the loop, once the package has been
    // restored.
    std::function<std::string()> signature;
    std::function<void()> change_package;
    const char* error;  // empty when the package is accepted
  } cases[] = {
      {"hashed (ED)", [&] { return hashed; }, nullptr, ""},
      {"legacy (Ed)", [&] { return legacy; }, nullptr, ""},
      {"another key pair", [&] { return other.sign(package); }, nullptr, "signature was made with another key"},
      {"a byte flipped in the package", [&] { return hashed; },
       [&] { testing::write_file(package, std::string(300000, 'p') + "enD"); }, "does not match the package"},
      {"a byte flipped in the legacy-signed package", [&] { return legacy; },
       [&] { testing::write_file(package, "q" + std::string(299999, 'p') + "end"); }, "does not match the package"},
      {"a byte flipped in the signature",
       [&] { return edited(hashed, [](auto& lines) { lines[1] = flip_in_base64_line(lines[1], 40); }); }, nullptr,
       "does not match the package"},
      {"the trusted comment changed",
       [&] { return edited(hashed, [](auto& lines) { lines[2] = "trusted comment: timestamp:2"; }); }, nullptr,
       "does not match its trusted comment"},
      {"the global signature changed",
       [&] { return edited(hashed, [](auto& lines) { lines[3] = flip_in_base64_line(lines[3], 0); }); }, nullptr,
       "does not match its trusted comment"},
      {"the key id changed",
       [&] { return edited(hashed, [](auto& lines) { lines[1] = flip_in_base64_line(lines[1], 2); }); }, nullptr,
       "signature was made with another key"},
      {"an unknown algorithm",
       [&] {
         return edited(hashed, [](auto& lines) {
           auto bytes = base64_decode(lines[1]).value();
           // The second algorithm letter; "ED" becomes "EX", with the length and key id still
           // right.
           bytes[1] = 'X';
           lines[1] = base64_encode(bytes);
         });
       },
       nullptr, "signature uses an unknown algorithm"},
      {"cut after two lines", [&] { return edited(hashed, [](auto& lines) { lines.resize(2); }); }, nullptr,
       "signature is not in minisign's format"},
      {"the signature line cut short",
       [&] { return edited(hashed, [](auto& lines) { lines[1] = lines[1].substr(0, 48); }); }, nullptr,
       "signature is not in minisign's format"},
      {"no untrusted comment", [&] { return edited(hashed, [](auto& lines) { lines.erase(lines.begin()); }); },
       nullptr, "signature is not in minisign's format"},
      {"not base64", [&] { return hashed.substr(0, hashed.size() - 1) + "*"; }, nullptr, "signature is not valid base64"},
      {"empty", [] { return std::string(); }, nullptr, "signature is not in minisign's format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the change an earlier row may have made to the package.
    testing::write_file(package, std::string(300000, 'p') + "end");
    std::string signature = c.signature();
    // Comes after the signature is made, so the signature covers the intact bytes and the package
    // no longer fits it.
    if (c.change_package) c.change_package();
    auto outcome = verify(package, signature, pair.configured_key());
    if (*c.error == 0) {
      EXPECT_TRUE(outcome.has_value()) << outcome.error();
    } else {
      ASSERT_FALSE(outcome.has_value());
      EXPECT_NE(outcome.error().find(c.error), std::string::npos) << outcome.error();
      // Some expected fragments, such as "does not match the package", lack this word, so it is
      // checked separately for every refusal.
      EXPECT_NE(outcome.error().find("signature"), std::string::npos) << outcome.error();
    }
  }
}

TEST_F(Minisign, TheConfiguredKeyMustBeAMinisignPublicKeyFile) {
  std::string key_file = testing::read_file(pair.public_path());
  // Drops the comment line in front of the key; what remains must be accepted by itself.
  std::string key_line = key_file.substr(key_file.find('\n') + 1);
  // In the last row 100 letters A are valid base64 but decode to 75 bytes, while a minisign public
  // key has 42, so the length alone rules it out.
  struct Case {
    const char* name;
    std::string key;
    bool valid;
  } cases[] = {
      {"the whole file", pair.configured_key(), true},
      {"the key line alone", base64_of_text(key_line), true},
      {"not base64", "RW!!", false},
      {"a signature's length", base64_of_text("untrusted comment: x\n" + std::string(100, 'A') + "\n"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto key = parse_public_key(c.key);
    EXPECT_EQ(key.has_value(), c.valid);
    if (!key) {
      EXPECT_NE(key.error().find("public key"), std::string::npos) << key.error();
    }
  }
}

TEST_F(Minisign, AReadFailureIsNotTakenForAValidPackage) {
  auto signature = parse_signature(pair.sign(package)).value();
  auto key = parse_public_key(pair.configured_key()).value();
  // Put in place after signing and parsing, so that the failing read falls into verify_file.
  testing::FaultySys faulty;
  ScopedSys scoped(faulty);
  faulty.fail(testing::SysOp::read, EIO, 2);
  auto outcome = verify_file(package, signature, key);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_NE(outcome.error().find("could not be read"), std::string::npos) << outcome.error();
}

TEST_F(Minisign, AMissingPackageIsAReadFailure) {
  auto signature = parse_signature(pair.sign(package)).value();
  auto key = parse_public_key(pair.configured_key()).value();
  // The signature is genuine but its file name was never created, and the error must speak of
  // reading rather than of a mismatch.
  auto outcome = verify_file(dir / "gone.zip", signature, key);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_NE(outcome.error().find("could not be read"), std::string::npos) << outcome.error();
}

}  // namespace
}  // namespace tiru::updater
