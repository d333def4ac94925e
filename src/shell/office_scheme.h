#pragma once
#include <string>

#include "core/bytes.h"
#include "shell/scheme_reply.h"

namespace tiru {

// One answer of a custom scheme, produced off the main thread.
struct SchemeAnswer {
  unsigned status = 200;
  std::string content_type;
  HeaderList headers;
  Bytes body;
};

// The "office" scheme: office://localhost/<hex package path>.<hex member path>. Runs on
// the pool.
SchemeAnswer office_scheme_answer(const std::string& uri);

}  // namespace tiru
