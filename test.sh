#!/usr/bin/env bash
# Installs what is missing, builds and runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
source "$root/scripts/setup.sh"
kalkula_install_packages
kalkula_czech_locale
kalkula_build "$root"
cd "$root/build"
ctest --output-on-failure -j"$(nproc)" "$@"
