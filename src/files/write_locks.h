#pragma once
// Per-path write locks: safe writes of one file in this process run one at a time.
#include <memory>
#include <mutex>
#include <string>

namespace tiru {

// A shared handle to the path's lock; the caller locks it. Two spellings of one existing file share a lock
// (the key is the canonical path when it can be found, else the path as given). A lock lives exactly as long
// as someone holds a handle to it.
std::shared_ptr<std::mutex> safe_write_lock(const std::string& path);

}  // namespace tiru
