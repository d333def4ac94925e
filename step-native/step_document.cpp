/*
 * Runs Open CASCADE's STEP reader in two stages: it parses the file, then builds the shapes in a
 * new document. If either stage fails, the result is a null handle and that phase is never
 * reported as finished.
 */
#include "step_document.h"

#include <IFSelect_ReturnStatus.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <XCAFApp_Application.hxx>

namespace step2glb {

Handle(TDocStd_Document) read_step_document(const std::string& path, ProgressReporter& progress) {
  Handle(TDocStd_Document) document;
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);

  STEPCAFControl_Reader reader;
  reader.SetColorMode(true);
  reader.SetNameMode(true);
  reader.SetLayerMode(false);

  progress.start("read");
  // This call gets no progress range, so the phase reports only its start and end.
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return {};
  progress.finish();

  progress.start("transfer");
  if (!reader.Transfer(document, progress.range())) return {};
  progress.finish();
  return document;
}

}  // namespace step2glb
