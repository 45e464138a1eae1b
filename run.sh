#!/usr/bin/env bash
# Installs what is missing, builds and opens a Kalkula file (the bundled
# sample when none is given).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
source "$root/scripts/setup.sh"
kalkula_install_packages
kalkula_build "$root" >/dev/null
file="${1:-$root/samples/MaterskaSkola.Kalkula}"
exec "$root/build/cli/kalkula" tree "$file"
