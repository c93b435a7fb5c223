#!/usr/bin/env bash
# Builds Tavlora with warnings as errors and runs the whole test suite; then builds it again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the suite there (tools/test_sanitized.sh).
# A failure of either fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVLORA_WERROR=ON
cmake --build build-test -j"$(nproc)"
(cd build-test && ctest --output-on-failure -j"$(nproc)")
bash tools/test_sanitized.sh
