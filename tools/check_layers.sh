#!/usr/bin/env bash
# Checks that the source folders depend on each other without a loop: each folder may include
# only from itself and from the folders below it in this order (bottom first).
set -euo pipefail
cd "$(dirname "$0")/../src"
layers=(textio base net cards chat table decks app)

rank() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}

status=0
for folder in */; do
    folder=${folder%/}
    own=$(rank "$folder")
    if [ "$own" -lt 0 ]; then
        echo "src/$folder: not in the layer order of tools/check_layers.sh"
        status=1
        continue
    fi
    while IFS=: read -r file line target; do
        used=$(rank "$target")
        if [ "$used" -lt 0 ] || [ "$used" -gt "$own" ]; then
            echo "src/$file:$line: $folder includes from $target, which is above it"
            status=1
        fi
    done < <(grep -rnoE '#include "[a-z_]+/' "$folder" | sed -E 's|#include "([a-z_]+)/|\1|')
done
[ "$status" -eq 0 ] && echo "Folder layers: ${layers[*]} (each includes only from itself and below): no loop"
exit "$status"
