#include "shell/office_scheme.h"

namespace tiru {

SchemeAnswer office_scheme_answer(const std::string&) {
  // The Office package reader answers here once it exists.
  std::string text = "the office scheme is not available yet";
  return {404, "text/plain; charset=utf-8", {{"Cache-Control", "no-store"}}, Bytes(text.begin(), text.end())};
}

}  // namespace tiru
