// Build step: validates the application configuration and turns it, together with the
// built web interface, into the C++ source and the resource list that are compiled in.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/windows/app_config.h"
#include "app/bridge/asset_index.h"
#include "app/bridge/mime_types.h"

namespace fs = std::filesystem;

namespace {

// Builds both outputs as strings before writing either, so input that is refused leaves the
// earlier outputs untouched. One sorted file list drives both: each file becomes a row of the
// generated asset table and an element of the resource list, which keeps the two in step. The
// helpers report failure by throwing, and main turns that into a message and exit code 1; wrong
// arguments give 2.
constexpr std::string_view kDelimiter = "tiru_config";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Rewrites the file only when its contents change, so unchanged inputs rebuild nothing.
void write_if_changed(const fs::path& path, const std::string& contents) {
  if (fs::exists(path) && read_file(path) == contents) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Covers element text, the one place it is used; quotes need no escaping there.
std::string xml_escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// Control bytes become three-digit octal escapes, which end after the third digit whatever
// follows: a tab before "7" gives \0117, read back as a tab and a 7. A hexadecimal escape would
// swallow the 7.
std::string cpp_string(const std::string& s) {
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up are not negative and taken for control characters below;
  // they pass through unchanged.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::vector<std::string> dist_files(const fs::path& dist) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dist))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), dist).generic_string());
  // find_asset searches the generated table by halves and needs this order; the "/" put before
  // each name later does not change it.
  std::ranges::sort(files);
  return files;
}

int usage() {
  std::cerr << "usage: app_context_generator CONFIG DIST OUT_CPP OUT_XML [--unchecked]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) return usage();
  const bool unchecked = argc == 6 && std::string_view(argv[5]) == "--unchecked";
  if (argc == 6 && !unchecked) return usage();
  try {
    const fs::path config_path = argv[1], dist = argv[2];
    const std::string config = read_file(config_path);
    // The flag skips only the parse; the delimiter and index.html checks below still apply.
    if (!unchecked) {
      auto parsed = tiru::parse_app_config(config);
      if (!parsed) {
        std::cerr << config_path.string() << ": " << parsed.error() << '\n';
        return 1;
      }
    }
    // The configuration is pasted into a raw string literal, which this sequence followed by a
    // quote would end early. The test leaves the quote out, so it refuses slightly more than it
    // must.
    if (config.find(std::string(")") + std::string(kDelimiter)) != std::string::npos) {
      std::cerr << config_path.string() << ": contains the embedding delimiter\n";
      return 1;
    }
    // Besides the clearer message, this ensures at least one row below, since an array with an
    // empty initialiser would not be valid C++.
    if (!fs::is_regular_file(dist / "index.html")) {
      std::cerr << dist.string() << ": no index.html; build the web interface first (npm run build in web/)\n";
      return 1;
    }

    const auto files = dist_files(dist);
    std::string cpp =
        "// Generated at build time from the application configuration and the built web interface.\n"
        "#include \"shell/embedded_data.h\"\n\nnamespace tiru {\n\n"
        "std::string_view embedded_config_json() {\n  return R\"" + std::string(kDelimiter) + "(" + config + ")" +
        std::string(kDelimiter) + "\";\n}\n\nnamespace {\nconstexpr AssetEntry kAssets[] = {\n";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"" +
                      std::string(tiru::kEmbeddedAssetPrefix) + "\">\n";
    for (const auto& f : files) {
      // The table's path starts with "/" as request paths do, while the resource list names the
      // file relative to its prefix: "a/b.js" is "/a/b.js" here and "a/b.js" there.
      cpp += "    {" + cpp_string("/" + f) + ", " + cpp_string(std::string(tiru::mime_type_for(f))) + "},\n";
      xml += "    <file compressed=\"true\">" + xml_escaped(f) + "</file>\n";
    }
    cpp += "};\n}  // namespace\n\nstd::span<const AssetEntry> embedded_asset_index() { return kAssets; }\n\n"
           "}  // namespace tiru\n";
    xml += "  </gresource>\n</gresources>\n";
    write_if_changed(argv[3], cpp);
    write_if_changed(argv[4], xml);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "app_context_generator: " << e.what() << '\n';
    return 1;
  }
}
