#!/usr/bin/env bash
# Builds Tavlora and starts it. Arguments go to the program (for example --dir FOLDER).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTAVLORA_BUILD_TESTS=OFF -DTAVLORA_BUILD_BENCH=OFF
cmake --build build --target tavlora -j"$(nproc)"
exec ./build/tavlora "$@"
