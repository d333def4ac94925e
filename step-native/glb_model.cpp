/*
 * Finds or creates the entry for a key, so that equal colours share one material and a part's
 * triangles of one material share one primitive.
 */
#include "glb_model.h"

#include <cmath>

namespace step2glb {

// The reference points into the vector, so a later call that adds a primitive may invalidate it.
Primitive& MeshPart::primitive_for(std::uint32_t material) {
  for (auto& p : primitives)
    if (p.material == material) return p;
  primitives.push_back(Primitive{material, {}});
  return primitives.back();
}

// 0.5 and 0.50001 both round to the key 5000 and share an index; the first colour seen is the one
// stored.
std::uint32_t Model::material_for(const Color& color) {
  std::array<long, 4> key;
  for (int i = 0; i < 4; ++i) key[i] = std::lround(color[i] * 10000.0);
  auto [it, added] = material_index_.try_emplace(key, static_cast<std::uint32_t>(materials.size()));
  if (added) materials.push_back(color);
  return it->second;
}

}  // namespace step2glb
