#!/usr/bin/env bash
# Runs one fuzz target for a given time with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer): ./scripts/fuzz.sh TARGET [MINUTES] [more libFuzzer options]
# Targets: config fields palette_font sheets maps script battles save recording sound enemy_blocks
# New inputs go to build-fuzz/corpus/TARGET (the seeds in fuzz/corpus/TARGET stay as they are);
# a crash, leak or timeout is written to build-fuzz/findings/TARGET/ and stops the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: scripts/fuzz.sh TARGET [MINUTES] [libFuzzer options]}
minutes=${2:-10}
shift $(( $# >= 2 ? 2 : 1 ))
build="$root/build-fuzz"
command -v clang++ >/dev/null || { echo "clang is needed: sudo apt-get install -y clang"; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVALE_FUZZ=ON -DVALE_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target "fuzz_$target" -j"$(nproc)"
mkdir -p "$build/corpus/$target" "$build/findings/$target"
cd "$build/findings/$target"
exec "$build/fuzz/fuzz_$target" "$build/corpus/$target" "$root/fuzz/corpus/$target" \
  -dict="$root/fuzz/vale.dict" -max_total_time=$((minutes * 60)) -timeout=20 -rss_limit_mb=4096 \
  -artifact_prefix="$build/findings/$target/" -print_final_stats=1 "$@"
