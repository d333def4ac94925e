#pragma once
// Binary glTF 2.0: one JSON chunk and one BIN chunk, written straight to a file.
#include <string>

#include "glb_model.h"

namespace step2glb {

// Writes `model` to "<path>.part" and renames it to `path` when complete. False when the file
// cannot be written or the model is beyond the format's 4 GiB; the ".part" file is then removed.
bool write_glb_file(const Model& model, const std::string& path);

}  // namespace step2glb
