/*
 * Advises the kernel on the whole pages inside a large buffer, asking for huge pages before
 * populating so that the populating can use them.
 */
#include "core/fresh_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tiru {

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14; older systems refuse it and fault pages in as usual
#endif

void prefault_fresh_memory(void* data, std::size_t size) {
  if (size < kPrefaultFrom) return;
  static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  // Rounds the start up and the end down: with 4096-byte pages, 2097152 bytes at address 4100 give
  // 8192 to 2101248.
  const std::uintptr_t begin = (at + page - 1) & ~(page - 1);
  const std::uintptr_t end = (at + size) & ~(page - 1);
  if (end <= begin) return;
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

}  // namespace tiru
