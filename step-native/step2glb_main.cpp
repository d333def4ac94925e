// step2glb INPUT OUTPUT: converts a STEP file to binary glTF, reporting progress as JSON lines on
// standard output and the outcome by exit code (exit_codes.h).
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Standard_Failure.hxx>
#include <Standard_OutOfMemory.hxx>

#include <cstdio>
#include <new>

#include "exit_codes.h"
#include "glb_writer.h"
#include "model_builder.h"
#include "progress_reporter.h"
#include "step_document.h"

namespace step2glb {
namespace {

int convert(const std::string& input, const std::string& output) {
  Handle(ProgressReporter) progress = new ProgressReporter();
  Handle(TDocStd_Document) document = read_step_document(input, *progress);
  if (document.IsNull()) return kInvalidInput;
  if (!mesh_document(document, *progress)) return kEmpty;

  progress->start("write");
  Model model = collect_model(document);
  if (model.parts.empty()) return kEmpty;
  if (!write_glb_file(model, output)) return kWriteFailed;
  progress->finish();
  return kConverted;
}

}  // namespace
}  // namespace step2glb

int main(int argc, char** argv) {
  using namespace step2glb;
  if (argc != 3) {
    std::fputs("usage: step2glb INPUT.step OUTPUT.glb\n", stderr);
    return kUsage;
  }
  // Standard output carries the progress lines only.
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
  try {
    return convert(argv[1], argv[2]);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (const Standard_OutOfMemory&) {
    return kOutOfMemory;
  } catch (const Standard_Failure&) {
    return kInvalidInput;
  }
}
