// The built web interface's compressed resource bundle, linked in as it was produced.
#include "shell/embedded_data.h"

#ifndef TIRU_ASSET_BUNDLE_PATH
#error "TIRU_ASSET_BUNDLE_PATH names the resource bundle produced at build time"
#endif

// GVariant data wants 8-byte alignment.
asm(".section .rodata\n"
    ".balign 16\n"
    "tiru_asset_bundle_start:\n"
    ".incbin \"" TIRU_ASSET_BUNDLE_PATH "\"\n"
    "tiru_asset_bundle_end:\n"
    ".previous\n");

extern "C" const std::byte tiru_asset_bundle_start[];
extern "C" const std::byte tiru_asset_bundle_end[];

namespace tiru {

std::span<const std::byte> embedded_asset_bundle() {
  return {tiru_asset_bundle_start, static_cast<std::size_t>(tiru_asset_bundle_end - tiru_asset_bundle_start)};
}

}  // namespace tiru
