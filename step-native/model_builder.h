#pragma once
// Meshes the shapes of an XCAF document and collects the triangles with their colours.
#include <TDocStd_Document.hxx>

#include "glb_model.h"
#include "progress_reporter.h"

namespace step2glb {

// Meshes every shape (phase "mesh") with a tolerance of a thousandth of the model's size and
// half a radian. False when the document holds no geometry.
bool mesh_document(const Handle(TDocStd_Document)& document, ProgressReporter& progress);

// One part per placed leaf shape, in model coordinates (millimetres); parts without triangles
// are left out.
Model collect_model(const Handle(TDocStd_Document)& document);

}  // namespace step2glb
