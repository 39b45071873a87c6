#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test headless (end-to-end tests in a virtual X display). Then builds the engine
# once more without sanitizers (build-plain) and runs there the start-up, configuration, depth and
# fuzz-corpus tests, and the same under valgrind: a fault inside a library shows only there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" --web
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=Debug -DVALE_SANITIZE=ON -DVALE_WERROR=ON -DVALE_TESTS=ON >/dev/null
cmake --build "$root/build-test" -j"$(nproc)"
cd "$root/build-test"
ctest --output-on-failure -j"$(nproc)"

# Only what those tests need is built: the test program, the game with its folder, the corpus
# replayers.
cmake -S "$root" -B "$root/build-plain" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALE_SANITIZE=OFF -DVALE_WERROR=ON \
  -DVALE_TESTS=ON >/dev/null
cmake --build "$root/build-plain" -j"$(nproc)" --target vale_tests fuzz_corpora
cd "$root/build-plain"
plain_tests='^(StartupTest|StartupProcessTest|VideoDriverDepthTest|WindowTest)\.'
plain_tests+='|^(Cases/ConfigTest|Depths/|Drivers/VideoDriverTest)'
plain_tests+='|^fuzz_corpus_|^valgrind_'
ctest --output-on-failure -j"$(nproc)" -R "$plain_tests"
