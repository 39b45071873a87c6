#!/usr/bin/env bash
# Installs what is missing, builds the game and its content, and starts it in a window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALE_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)"
cd "$root/build/game"
exec ../oath
