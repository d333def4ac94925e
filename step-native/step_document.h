#pragma once
// Reads a STEP file into an XCAF document with its assemblies, names and colours.
#include <TDocStd_Document.hxx>

#include <string>

#include "progress_reporter.h"

namespace step2glb {

// Reports the phases "read" and "transfer". A null handle when the file cannot be read as STEP.
Handle(TDocStd_Document) read_step_document(const std::string& path, ProgressReporter& progress);

}  // namespace step2glb
