/*
 * Prints progress lines and drops those that would repeat the last one. Open CASCADE calls Show
 * while an algorithm runs; start must come before that, since it names the phase and resets the
 * comparison.
 */
#include "progress_reporter.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace step2glb {

void ProgressReporter::start(const std::string& phase) {
  phase_ = phase;
  // Lets the opening 0 through even when the last printed value is 0 as well, as it is at first.
  printed_any_ = false;
  print(0);
}

void ProgressReporter::finish() { print(1); }

void ProgressReporter::Show(const Message_ProgressScope&, const Standard_Boolean force) {
  double fraction = GetPosition();
  if (force || fraction - last_printed_ >= 0.01) print(fraction);
}

void ProgressReporter::print(double fraction) {
  double rounded = std::round(fraction * 1000) / 1000;
  if (printed_any_ && rounded == last_printed_) return;
  printed_any_ = true;
  last_printed_ = rounded;
  std::string line = nlohmann::json{{"phase", phase_}, {"progress", rounded}}.dump();
  line.push_back('\n');
  std::fputs(line.c_str(), stdout);
  // Standard output is usually block-buffered on a pipe, so without the flush lines would arrive
  // late and in bunches.
  std::fflush(stdout);
}

}  // namespace step2glb
