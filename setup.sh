#!/usr/bin/env bash
# Installs what the build needs (when missing) and builds build/karvel.
# `./setup.sh --packages-only` installs and stops, so that CI, which configures
# its own builds, installs from this one list before its first cmake.
set -euo pipefail
cd "$(dirname "$0")"

case "${1-}" in
  "") build=1 ;;
  --packages-only) build=0 ;;
  *) echo "usage: ./setup.sh [--packages-only]" >&2; exit 2 ;;
esac

packages=(cmake ninja-build g++ pkg-config libsodium-dev libcurl4-openssl-dev libicu-dev
          libzip-dev nlohmann-json3-dev libgumbo-dev liburiparser-dev libgtest-dev libgmock-dev
          openssl libssl-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
[ "$build" -eq 1 ] || exit 0

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
