#!/usr/bin/env bash
# Builds Tavlora with clang, AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and
# runs the whole test suite there. Any finding fails the run. Expect it to take several times as
# long as tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh

# The test programs run at build time too, to list their tests, so the options hold for both.
# Leak checking stays on and nothing is suppressed: Qt frees what these tests make, so a leak
# report points at a real fault.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Built with clang, so that a run of tools/test.sh proves both compilers (the plain half is g++)
# without a third build.
jobs="$(nproc)"
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVLORA_WERROR=ON -DTAVLORA_SANITIZE=ON -DTAVLORA_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"
cd build-asan
ctest --output-on-failure -j"$jobs"
