#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/<name>_fuzz.cpp) with clang's libFuzzer into build-fuzz/ and runs each
# for a while on a copy of its seed corpus (fuzz/corpus/<name>); crashing inputs land in build-fuzz/crashes/.
# Not part of the test command. Usage: scripts/fuzz.sh [seconds per target, default 30] [name...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
build=${TIRU_FUZZ_BUILD_DIR:-$top/build-fuzz}
# Debian 12's default clang (14) cannot compile the C++23 library parts the code uses (std::expected).
packages=(clang-19 libclang-rt-19-dev libomp-19-dev)
if ! dpkg -s "${packages[@]}" >/dev/null 2>&1; then
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${packages[@]}"
fi
[[ -f $top/web/dist/index.html ]] || "$top/scripts/build.sh"
names=("$@")
if [[ ${#names[@]} == 0 ]]; then
  for source in "$top"/fuzz/*_fuzz.cpp; do names+=("$(basename "$source" _fuzz.cpp)"); done
fi
CC=clang-19 CXX=clang++-19 cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRU_FUZZ=ON \
  -DTIRU_TEST_PROGRAMS=OFF -DTIRU_STEP2GLB=OFF >/dev/null
cmake --build "$build" -j"${TIRU_JOBS:-$(nproc)}" --target "${names[@]/%/_fuzz}"
mkdir -p "$build/crashes"
failed=0
for name in "${names[@]}"; do
  work=$(mktemp -d)
  cp -r "$top/fuzz/corpus/$name/." "$work/"
  echo "fuzz: $name for ${seconds}s"
  if ! "$build/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/crashes/$name-" "$work" 2>"$build/$name.log"; then
    echo "fuzz: $name failed, see $build/$name.log"
    failed=1
  fi
  rm -rf "$work"
done
exit "$failed"
