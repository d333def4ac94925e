#pragma once
// Pages of fresh memory are slow to fault in one by one at their first write: a large buffer that is
// about to be filled gets huge pages where the system offers them, and all its pages at once.
#include <cstddef>

namespace tiru {

// Below this size the faults cost less than the advice.
inline constexpr std::size_t kPrefaultFrom = 2 << 20;

// Advice only: memory the system will not populate is faulted in as usual when it is written.
void prefault_fresh_memory(void* data, std::size_t size);

}  // namespace tiru
