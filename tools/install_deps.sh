#!/usr/bin/env bash
# Installs what building and testing Tavlora needs on Debian 12, only what is missing.
set -euo pipefail

packages=(build-essential cmake clang libclang-rt-14-dev qt6-base-dev qtkeychain-qt6-dev
          libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core python3
          libminiupnpc-dev libnatpmp-dev
          # the home router the network tests run behind
          iproute2 nftables miniupnpd-nftables miniupnpc natpmpc)
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
