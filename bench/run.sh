#!/usr/bin/env bash
# Builds, writes the benchmark files (about 100 MB each, in UTF-8 and in
# windows-1250) into bench/data and measures them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/setup.sh"
kalkula_install_packages
kalkula_build "$root" >/dev/null
mkdir -p "$root/bench/data"
gen="$root/build/bench/kalkula_gen"
[ -f "$root/bench/data/big-utf8.Kalkula" ] || "$gen" "$@" "$root/bench/data/big-utf8.Kalkula"
[ -f "$root/bench/data/big-1250.xml" ] || "$gen" "$@" --encoding windows-1250 "$root/bench/data/big-1250.xml"
# The same size with names mostly different, as in a real bill.
[ -f "$root/bench/data/big-distinct-names.Kalkula" ] || "$gen" "$@" --distinct-names "$root/bench/data/big-distinct-names.Kalkula"
"$root/build/bench/kalkula_bench" --runs "${RUNS:-5}" "$root/bench/data/big-utf8.Kalkula" "$root/bench/data/big-1250.xml"
"$root/build/bench/kalkula_focus_bench" "$root/bench/data/big-utf8.Kalkula" 21
"$root/build/bench/kalkula_totals_bench" --runs "${RUNS:-5}" "$root/bench/data/big-utf8.Kalkula"
"$root/build/bench/kalkula_scaling"
"$root/build/bench/kalkula_open_bench" "$root/bench/data/big-utf8.Kalkula" 5
"$root/build/bench/kalkula_exchange_bench" --runs "${RUNS:-3}" "$root/bench/data/big-utf8.Kalkula"
"$root/build/bench/kalkula_exchange_bench" --runs "${RUNS:-3}" "$root/bench/data/big-distinct-names.Kalkula"
"$root/build/bench/kalkula_sheets_bench" "$root/bench/data/big-utf8.Kalkula"
"$root/build/bench/kalkula_sheets_bench" "$root/bench/data/big-distinct-names.Kalkula"
"$root/build/bench/kalkula_pricing_bench" --runs "${RUNS:-3}" "$root/bench/data/big-utf8.Kalkula"
"$root/build/bench/kalkula_oceneni_bench" --runs "${RUNS:-5}" "$root/bench/data/big-utf8.Kalkula"
"$root/build/bench/kalkula_cenik_bench" --runs "${RUNS:-3}" "$root/bench/data/big-utf8.Kalkula"
# A real bill repeats few names: 150,000 items, 110,000 different names.
[ -f "$root/bench/data/names-utf8.Kalkula" ] || "$gen" --names 110000 "$root/bench/data/names-utf8.Kalkula"
"$root/build/bench/kalkula_cenikshell_bench" --runs "${RUNS:-3}" "$root/bench/data/names-utf8.Kalkula"
"$root/build/bench/kalkula_cenikgrid_bench" --runs "${RUNS:-5}" "$root/bench/data/big-utf8.Kalkula"
"$root/build/bench/kalkula_zobrazeni_bench" "$root/bench/data/big-utf8.Kalkula"
"$root/build/bench/kalkula_porovnani_bench" --runs "${RUNS:-3}" "$root/bench/data/big-utf8.Kalkula"
# The same against PostgreSQL, on a throwaway server of the tests' kind.
pg="$(mktemp -d /tmp/kalkula-pg-bench.XXXXXX)"
"$root/tests/postgres/server.sh" start "$pg"
"$root/build/bench/kalkula_cenik_bench" --runs "${RUNS:-3}" --book "postgresql://kalkula@localhost:5433/kalkula?host=$pg" \
    "$root/bench/data/big-utf8.Kalkula" || true
"$root/tests/postgres/server.sh" stop "$pg"
