/*
 * Turns the model into a JSON document and a list of byte spans, then writes header, JSON and
 * spans to a temporary file that is renamed into place. The spans point into the model's own
 * vectors, so geometry is not copied and the model must stay alive and unchanged until writing
 * ends. The order in which views are added fixes both their offsets in the JSON and the order of
 * the bytes in the file, so the two must grow together.
 */
#include "glb_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>

namespace step2glb {
namespace {

using Json = nlohmann::json;

// put_u32 writes the low byte first, so 0x46546C67 comes out as 67 6C 54 46, the letters in
// reading order.
constexpr std::uint32_t kMagic = 0x46546C67;      // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr std::uint32_t kBinChunk = 0x004E4942;   // "BIN\0"
// glTF takes its component types and buffer targets from OpenGL's constants.
constexpr int kFloat = 5126;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

// The JSON document and the byte pieces of the BIN chunk in the order they are written.
struct Layout {
  Json document;
  std::vector<std::span<const std::byte>> pieces;
  std::uint64_t bin_length = 0;
};

// Returns the index of the new view. Its offset is the length so far, so it must be read before
// that length grows: after three vertices of positions (36 bytes) the next view starts at 36.
template <typename T>
std::size_t add_view(Layout& layout, const std::vector<T>& data, int target) {
  auto bytes = std::as_bytes(std::span(data));
  layout.document["bufferViews"].push_back(
      {{"buffer", 0}, {"byteOffset", layout.bin_length}, {"byteLength", bytes.size()}, {"target", target}});
  layout.pieces.push_back(bytes);
  layout.bin_length += bytes.size();  // floats and 32-bit indices keep every view 4-aligned
  return layout.document["bufferViews"].size() - 1;
}

std::size_t add_accessor(Layout& layout, Json accessor) {
  layout.document["accessors"].push_back(std::move(accessor));
  return layout.document["accessors"].size() - 1;
}

// Gives the least or greatest value per axis, which glTF requires for POSITION. Index 4 is the y
// of the second vertex, as 4 % 3 is 1.
Json bounds(const std::vector<float>& positions, bool max) {
  std::array<float, 3> b;
  // The maximum starts from lowest(), because min() is the smallest positive float and would hide
  // coordinates that are all negative.
  b.fill(max ? std::numeric_limits<float>::lowest() : std::numeric_limits<float>::max());
  for (std::size_t i = 0; i < positions.size(); ++i)
    b[i % 3] = max ? std::max(b[i % 3], positions[i]) : std::min(b[i % 3], positions[i]);
  return b;
}

Layout lay_out(const Model& model) {
  Layout layout;
  Json& doc = layout.document;
  doc["asset"] = {{"version", "2.0"}, {"generator", "Tiru STEP"}};
  doc["scene"] = 0;
  doc["scenes"] = Json::array({{{"nodes", Json::array()}}});
  for (const Color& c : model.materials) {
    Json material = {{"pbrMetallicRoughness",
                      {{"baseColorFactor", c}, {"metallicFactor", 0}, {"roughnessFactor", 1}}}};
    // The default mode, OPAQUE, ignores alpha, so a translucent colour has to name its mode.
    if (c[3] < 1) material["alphaMode"] = "BLEND";
    doc["materials"].push_back(std::move(material));
  }
  for (const MeshPart& part : model.parts) {
    const std::size_t count = part.vertex_count();
    std::size_t position = add_accessor(layout, {{"bufferView", add_view(layout, part.positions, kArrayBuffer)},
                                                 {"componentType", kFloat}, {"count", count}, {"type", "VEC3"},
                                                 {"min", bounds(part.positions, false)},
                                                 {"max", bounds(part.positions, true)}});
    std::size_t normal = add_accessor(layout, {{"bufferView", add_view(layout, part.normals, kArrayBuffer)},
                                               {"componentType", kFloat}, {"count", count}, {"type", "VEC3"}});
    Json primitives = Json::array();
    for (const Primitive& p : part.primitives) {
      // The primitives of a part share its position and normal accessors and differ in indices and
      // material.
      std::size_t indices = add_accessor(layout, {{"bufferView", add_view(layout, p.indices, kElementArrayBuffer)},
                                                  {"componentType", kUnsignedInt}, {"count", p.indices.size()},
                                                  {"type", "SCALAR"}});
      primitives.push_back({{"attributes", {{"POSITION", position}, {"NORMAL", normal}}},
                            {"indices", indices}, {"material", p.material}});
    }
    Json mesh = {{"primitives", std::move(primitives)}};
    // The index is the array's size before the push below. A missing key becomes null, whose size
    // is 0, so the first part gets mesh 0; nodes are numbered the same way.
    Json node = {{"mesh", doc["meshes"].size()}};
    if (!part.name.empty()) {
      mesh["name"] = part.name;
      node["name"] = part.name;
    }
    doc["meshes"].push_back(std::move(mesh));
    doc["scenes"][0]["nodes"].push_back(doc["nodes"].size());
    doc["nodes"].push_back(std::move(node));
  }
  // The length is known only after the last view is added. A first buffer without a uri means the
  // BIN chunk.
  doc["buffers"] = Json::array({{{"byteLength", layout.bin_length}}});
  return layout;
}

void put_u32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

bool write_all(const std::string& path, const std::string& head, const std::vector<std::span<const std::byte>>& pieces) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  bool ok = std::fwrite(head.data(), 1, head.size(), file.get()) == head.size();
  for (auto piece : pieces)
    ok = ok && std::fwrite(piece.data(), 1, piece.size(), file.get()) == piece.size();
  // Buffered bytes may reach the disk only at fclose, so its result counts as well. It stands
  // first so that the file is closed even after a failed write, and release() keeps the deleter
  // from closing it again.
  return std::fclose(file.release()) == 0 && ok;
}

}  // namespace

bool write_glb_file(const Model& model, const std::string& path) {
  Layout layout = lay_out(model);
  // A name with invalid UTF-8 gets replacement characters; the default handler would throw.
  std::string json = layout.document.dump(-1, ' ', false, Json::error_handler_t::replace);
  // Chunks must end on a multiple of four, and JSON is padded with blanks: 13 bytes become (13 +
  // 3) / 4 * 4 = 16.
  json.resize((json.size() + 3) / 4 * 4, ' ');
  // The file header takes 12 bytes and each chunk header 8. The 64-bit sum lets an oversized model
  // show before the casts below could cut its lengths to 32 bits.
  const std::uint64_t total = 12 + 8 + json.size() + 8 + layout.bin_length;
  if (total > std::numeric_limits<std::uint32_t>::max()) return false;

  std::string head;
  head.reserve(28 + json.size());
  put_u32(head, kMagic);
  put_u32(head, 2);
  put_u32(head, static_cast<std::uint32_t>(total));
  put_u32(head, static_cast<std::uint32_t>(json.size()));
  put_u32(head, kJsonChunk);
  head += json;
  put_u32(head, static_cast<std::uint32_t>(layout.bin_length));
  put_u32(head, kBinChunk);

  const std::string part = path + ".part";
  // The final name is touched only by the rename, so a failed write leaves an earlier file of that
  // name as it was.
  if (!write_all(part, head, layout.pieces) || std::rename(part.c_str(), path.c_str()) != 0) {
    std::remove(part.c_str());
    return false;
  }
  return true;
}

}  // namespace step2glb
