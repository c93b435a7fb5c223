#!/usr/bin/env bash
# Builds Tavlora with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs the
# whole test suite there. Any finding fails the run. Expect it to take several times as long as
# tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh

# The test programs run at build time too, to list their tests, so the options hold for both.
# Leak checking stays on: a leak in our code is a fault like any other. What Qt and the system's
# font and graphics libraries keep until exit on purpose is listed in tools/lsan.supp, by library,
# so our own code is never hidden.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

jobs="$(nproc)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVLORA_WERROR=ON \
    -DTAVLORA_SANITIZE=ON -DTAVLORA_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"
cd build-asan
ctest --output-on-failure -j"$jobs"
