#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test headless (end-to-end tests in a virtual X display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --web
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=Debug -DVALE_SANITIZE=ON -DVALE_WERROR=ON -DVALE_TESTS=ON >/dev/null
cmake --build "$root/build-test" -j"$(nproc)"
cd "$root/build-test"
ctest --output-on-failure -j"$(nproc)"
