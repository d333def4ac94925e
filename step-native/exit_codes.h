#pragma once
// Exit codes the program that runs the converter tells apart.
namespace step2glb {

enum ExitCode : int {
  kConverted = 0,
  kUsage = 2,
  kWriteFailed = 5,
  kEmpty = 6,
  kInvalidInput = 7,
  kOutOfMemory = 8,
};

}  // namespace step2glb
