#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the price book's tests: "start DIR"
# makes it in DIR and starts it, listening only on a socket in DIR; "stop DIR"
# stops it and removes DIR; "pause DIR" and "resume DIR" stop and start it
# keeping its data. The server never runs as root: under root (CI)
# it runs as nobody.
set -euo pipefail
action="$1"
dir="$2"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
if [ -z "$bin" ]; then
    echo "PostgreSQL is not installed (Debian package postgresql)" >&2
    exit 1
fi
run=()
[ "$(id -u)" -eq 0 ] && run=(runuser -u nobody --)
case "$action" in
start)
    "$0" stop "$dir" 2>/dev/null || true
    mkdir -p "$dir"
    chmod 700 "$dir"
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
    "${run[@]}" "$bin/initdb" -D "$dir/data" -U kalkula --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
    # One user logs in with a password, as a company's estimators do; the
    # rest are trusted on this socket of the test's own.
    hba="$dir/data/pg_hba.conf"
    { echo "local all kalkula_heslo scram-sha-256"; cat "$hba"; } >"$hba.new"
    "${run[@]}" cp "$hba.new" "$hba"
    rm -f "$hba.new"
    "$0" resume "$dir"
    "${run[@]}" "$bin/createdb" -h "$dir" -p 5433 -U kalkula kalkula
    ;;
resume)
    "${run[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-k $dir -c listen_addresses= -p 5433 -c fsync=off" start >/dev/null
    ;;
pause)
    # The server goes away under a connected program; its data stays.
    "${run[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
stop)
    if [ -d "$dir/data" ]; then
        "${run[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|stop|pause|resume DIR" >&2
    exit 2
    ;;
esac
