// The real converter beside the test program: STEP models written with Open CASCADE go in,
// GLB files that a glTF parser accepts come out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fmt/format.h>
#include <fstream>
#include <sstream>

#include "core/child_process.h"
#include "docs/step_native.h"
#include "support/command_harness.h"

namespace tiru {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk; a file that cannot be opened gives an empty
// string, which parse_glb then refuses by its size.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// Copies four bytes instead of casting the pointer, so an unaligned offset is fine. The caller
// must have checked that offset + 4 lies within the string.
std::uint32_t u32_at(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;  // little-endian host
}

// bin holds the bytes after the BIN chunk's header, so a buffer view's byteOffset counts from its
// first byte.
struct Glb {
  Json doc;
  std::string bin;

  // T has to match the accessor's component type, which is not checked here. The method also
  // expects a buffer view to hold this one accessor and nothing else.
  template <typename T>
  std::vector<T> accessor(std::size_t index) const {
    const Json& a = doc["accessors"][index];
    const Json& view = doc["bufferViews"][a["bufferView"].get<std::size_t>()];
    // The number of T values per element: 24 VEC3 elements of float make 72 values and 288 bytes.
    std::size_t width = a["type"] == "VEC3" ? 3 : 1;
    std::vector<T> out(a["count"].get<std::size_t>() * width);
    EXPECT_EQ(view["byteLength"].get<std::size_t>(), out.size() * sizeof(T));
    std::memcpy(out.data(), bin.data() + view["byteOffset"].get<std::size_t>(), out.size() * sizeof(T));
    return out;
  }
};

// Reads a GLB the way a glTF loader does, checking its framing.
std::expected<Glb, std::string> parse_glb(const std::string& bytes) {
  // 28 bytes are the 12-byte file header and two 8-byte chunk headers, the least a file with both
  // chunks can have.
  if (bytes.size() < 28 || u32_at(bytes, 0) != 0x46546C67 || u32_at(bytes, 4) != 2)
    return std::unexpected("no glTF 2 header");
  if (u32_at(bytes, 8) != bytes.size()) return std::unexpected("length field differs from the file size");
  std::size_t json_length = u32_at(bytes, 12);
  // The size bound comes before the reads at 20 + json_length and 24 + json_length. With a JSON
  // chunk of 100 bytes the text fills 20 to 119, the BIN header 120 to 127, and the data starts at
  // 128.
  if (u32_at(bytes, 16) != 0x4E4F534A || json_length % 4 != 0 || 28 + json_length > bytes.size())
    return std::unexpected("bad JSON chunk");
  // The last argument turns exceptions off, so bad JSON comes back as a discarded value and
  // becomes an ordinary error.
  Json doc = Json::parse(bytes.substr(20, json_length), nullptr, false);
  if (doc.is_discarded()) return std::unexpected("JSON chunk does not parse");
  std::size_t bin_length = u32_at(bytes, 20 + json_length);
  // The BIN chunk must end exactly where the file ends, so a third chunk or trailing bytes are
  // refused too.
  if (u32_at(bytes, 24 + json_length) != 0x004E4942 || 28 + json_length + bin_length != bytes.size())
    return std::unexpected("bad BIN chunk");
  if (doc["buffers"][0]["byteLength"] != bin_length) return std::unexpected("buffer length differs from BIN chunk");
  return Glb{std::move(doc), bytes.substr(28 + json_length)};
}

class StepConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef TIRU_MAKE_STEP_FIXTURE
    GTEST_SKIP() << "built without Open CASCADE: no step2glb";
#else
    // mkdtemp writes the chosen name into this array, so it cannot be a string literal.
    char pattern[] = "/tmp/step-converter-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    // The old value is copied before setenv, which may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv("TMPDIR")) old_tmpdir = old;
    ::setenv("TMPDIR", root.c_str(), 1);
#endif
  }
  void TearDown() override {
    // TearDown runs even after a skipped SetUp. An empty root means TMPDIR was never touched, and
    // unsetting it here would lose the caller's value.
    if (root.empty()) return;
    if (old_tmpdir) ::setenv("TMPDIR", old_tmpdir->c_str(), 1);
    else ::unsetenv("TMPDIR");
    fs::remove_all(root);
  }

  // Waits for the fixture program to exit, so the STEP file is complete when the path is returned.
  // A kind is both the program's argument and the file's stem: "box" gives box.step.
  fs::path make_fixture(const std::string& kind) {
    fs::path out = root / (kind + ".step");
#ifdef TIRU_MAKE_STEP_FIXTURE
    auto child = ChildProcess::spawn({TIRU_MAKE_STEP_FIXTURE, kind, out.string()}, {ChildStdio::null, ChildStdio::null});
    EXPECT_TRUE(child.has_value());
    if (child) {
      EXPECT_TRUE(child->wait().value().success());
    }
#endif
    return out;
  }
  // Each call uses job 1, which works because the conversions in these tests run one after
  // another.
  Reply convert(const fs::path& input) {
    return *h.call("step_convert", Json{{"path", input.string()}, {"job", 1}, {"onEvent", 3}});
  }
  // Reads the output before step_release, which deletes it. On failure the caller gets an empty
  // Glb whose "meshes" has size 0, so its first ASSERT on the mesh count ends the test.
  Glb converted(const fs::path& input) {
    Reply reply = convert(input);
    EXPECT_EQ(reply.kind, Reply::Kind::json) << reply.error;
    if (reply.kind != Reply::Kind::json) return {};
    auto glb = parse_glb(read_file(reply.value.get<std::string>()));
    EXPECT_TRUE(glb.has_value()) << glb.error();
    step_release(reply.value.get<std::string>());
    return glb ? *glb : Glb{};
  }

  fs::path root;
  std::optional<std::string> old_tmpdir;
  testing::CommandHarness h;
};

TEST_F(StepConverterTest, BoxBecomesOneColouredMeshWithProgress) {
  EXPECT_EQ(h.call("step_native_available")->value, Json(true));
  Glb glb = converted(make_fixture("box"));
  ASSERT_EQ(glb.doc["meshes"].size(), 1u);
  EXPECT_EQ(glb.doc["nodes"], Json::parse(R"([{"mesh":0,"name":"Box"}])"));
  EXPECT_EQ(glb.doc["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"], Json::parse("[1.0,0.0,0.0,1.0]"));

  const Json& primitive = glb.doc["meshes"][0]["primitives"][0];
  std::size_t position_index = primitive["attributes"]["POSITION"];
  const Json& position = glb.doc["accessors"][position_index];
  EXPECT_EQ(position["min"], Json::parse("[0.0,0.0,0.0]"));
  EXPECT_EQ(position["max"], Json::parse("[10.0,20.0,30.0]"));
  auto positions = glb.accessor<float>(position_index);
  auto normals = glb.accessor<float>(primitive["attributes"]["NORMAL"]);
  auto indices = glb.accessor<std::uint32_t>(primitive["indices"]);
  // One normal per vertex, which lets the loop below use the same index for both arrays.
  ASSERT_EQ(normals.size(), positions.size());
  ASSERT_EQ(indices.size(), 36u);  // six faces, two triangles each
  // Every triangle faces the way its normals point: outwards.
  for (std::size_t t = 0; t < indices.size(); t += 3) {
    // Checked before p reads through these indices; positions holds three floats per vertex, hence
    // the division.
    ASSERT_LT(std::max({indices[t], indices[t + 1], indices[t + 2]}), positions.size() / 3);
    auto p = [&](std::size_t k, int axis) { return positions[indices[t + k] * 3 + axis]; };
    float u[3], v[3];
    for (int a = 0; a < 3; ++a) u[a] = p(1, a) - p(0, a), v[a] = p(2, a) - p(0, a);
    // The cross product of two edges points to the side from which the corners run
    // counter-clockwise. For (0,0,0), (10,0,0), (0,20,0) it is (0,0,200), and with the normal
    // (0,0,1) facing is 200; swapping two corners would give -200.
    float cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    float facing = 0;
    for (int a = 0; a < 3; ++a) facing += cross[a] * normals[indices[t] * 3 + a];
    EXPECT_GT(facing, 0) << "triangle " << t / 3;
  }

  std::vector<std::string> phases;
  for (const auto& m : h.app.channel_messages) {
    std::string phase = m.message["phase"];
    // Repeats in a row count once, but a phase that came back later would be added again and fail
    // the comparison below.
    if (phases.empty() || phases.back() != phase) phases.push_back(phase);
    double progress = m.message["progress"];
    EXPECT_TRUE(progress >= 0 && progress <= 1) << progress;
  }
  EXPECT_EQ(phases, (std::vector<std::string>{"read", "transfer", "mesh", "write"}));
}

// The second box reaches x = 110 instead of 10: its placement, 100 along x, shows in the vertex
// positions themselves, and the meshes keep this order.
TEST_F(StepConverterTest, AssemblyPlacesEveryInstance) {
  Glb glb = converted(make_fixture("two-boxes"));
  ASSERT_EQ(glb.doc["meshes"].size(), 2u);
  std::vector<Json> max_corners;
  for (const auto& mesh : glb.doc["meshes"])
    max_corners.push_back(glb.doc["accessors"][mesh["primitives"][0]["attributes"]["POSITION"].get<std::size_t>()]["max"]);
  EXPECT_EQ(max_corners, (std::vector<Json>{Json::parse("[10.0,20.0,30.0]"), Json::parse("[110.0,20.0,30.0]")}));
}

TEST_F(StepConverterTest, UnusableInputsGiveTheirCodes) {
  // The temporary stream closes at the end of the statement, so the file is fully written before a
  // conversion reads it.
  std::ofstream(root / "damaged.step") << "ISO-10303-21;\nHEADER;\nFILE_NAME('x'\n";
  std::string box = read_file(make_fixture("box"));
  std::ofstream(root / "truncated.step") << box.substr(0, box.size() / 2);
  const std::pair<fs::path, const char*> cases[] = {
      {root / "damaged.step", "stepInvalidFile"},
      {root / "truncated.step", "stepInvalidFile"},
      {root / "missing.step", "stepInvalidFile"},
      {make_fixture("vertex"), "stepEmpty"},
  };
  for (const auto& [input, code] : cases) {
    SCOPED_TRACE(input.filename().string());
    EXPECT_EQ(convert(input).error, code);
  }
  // is_empty throws if the folder does not exist, so this shows both that the folder was made and
  // that no failed conversion left a file in it.
  EXPECT_TRUE(fs::is_empty(root / fmt::format("tiru-step-{}", ::geteuid())));
}

}  // namespace
}  // namespace tiru
