#pragma once
// The converted model as the GLB writer takes it: flat parts in model coordinates.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace step2glb {

// Linear RGB and alpha, as glTF's baseColorFactor.
using Color = std::array<float, 4>;

struct Primitive {
  std::uint32_t material = 0;
  std::vector<std::uint32_t> indices;  // three per triangle, into the part's vertices
};

struct MeshPart {
  std::string name;
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<float> normals;    // one unit vector per vertex
  std::vector<Primitive> primitives;  // one per material, in order of first use

  std::size_t vertex_count() const { return positions.size() / 3; }
  Primitive& primitive_for(std::uint32_t material);
};

struct Model {
  std::vector<Color> materials;
  std::vector<MeshPart> parts;

  // Materials are shared by colour (to four decimals).
  std::uint32_t material_for(const Color& color);

 private:
  std::map<std::array<long, 4>, std::uint32_t> material_index_;
};

}  // namespace step2glb
