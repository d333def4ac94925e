#pragma once
// Progress as JSON lines on standard output: {"phase":"mesh","progress":0.42}.
#include <Message_ProgressIndicator.hxx>

#include <string>

namespace step2glb {

// Prints one line when a phase starts, then whenever it has advanced by a hundredth, and at its end.
class ProgressReporter : public Message_ProgressIndicator {
 public:
  // Reports a phase as started (progress 0).
  void start(const std::string& phase);
  // A range through which an Open CASCADE algorithm drives the current phase towards 1.
  Message_ProgressRange range() { return Start(); }
  // Reports the current phase as finished (progress 1).
  void finish();

 protected:
  void Show(const Message_ProgressScope& scope, const Standard_Boolean force) override;

 private:
  void print(double fraction);

  std::string phase_;
  bool printed_any_ = false;
  double last_printed_ = 0;
};

}  // namespace step2glb
