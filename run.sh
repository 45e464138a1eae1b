#!/usr/bin/env bash
# Installs what is missing, builds and opens a Kalkula file in the viewer (the
# bundled sample when none is given).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
source "$root/scripts/setup.sh"
kalkula_install_packages
kalkula_build "$root" >/dev/null
file="${1:-$root/samples/MaterskaSkola.Kalkula}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Není k dispozici žádný displej (DISPLAY ani WAYLAND_DISPLAY): okno nelze otevřít." >&2
    echo "Navigační strom souboru $file:" >&2
    exec "$root/build/cli/kalkula" tree "$file"
fi
exec "$root/build/app/kalkulaviewer" "$file"
