#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing) and
# builds it. Sourced by run.sh and test.sh.
set -euo pipefail

KALKULA_PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-translations-l10n libpugixml-dev libxml2-dev
                  libxml2-utils xvfb xauth fonts-dejavu-core locales libc-l10n desktop-file-utils shared-mime-info
                  libxlsxwriter-dev liborcus-dev libixion-dev poppler-utils libminizip-dev libreoffice-calc-nogui
                  python3-openpyxl gnumeric libqt6sql6-sqlite libsqlite3-dev sqlite3 time libqt6sql6-psql
                  postgresql)

kalkula_install_packages() {
    local missing=()
    local p
    for p in "${KALKULA_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    # npm for the test that writes a sheet as a browser library does; a
    # Node.js from elsewhere brings its own npm, which Debian's would conflict with.
    command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Instaluji chybějící balíčky: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

kalkula_build() {
    local root="$1"
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$root/build" -j"$(nproc)"
}

# A comma-decimal locale, so that tests can show numbers in files do not follow it.
kalkula_czech_locale() {
    locale -a 2>/dev/null | grep -qi '^cs_CZ.utf-\?8$' && return 0
    [ -f /etc/locale.gen ] || return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" sed -i 's/^# *cs_CZ.UTF-8 UTF-8/cs_CZ.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^cs_CZ.UTF-8 UTF-8' /etc/locale.gen || echo 'cs_CZ.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo[@]}" locale-gen >/dev/null
}
