#pragma once

namespace tiru {

// What a decoder of the Encoding Standard does with a malformed sequence: stop (the standard's fatal
// mode) or write U+FFFD in its place and go on (replacement mode).
enum class OnMalformed { fail, replace };

}  // namespace tiru
