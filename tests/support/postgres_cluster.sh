#!/usr/bin/env bash
# The PostgreSQL 15 that the server's tests share in one CTest run: `start DIR` makes a cluster in
# DIR and starts it on a Unix socket there only, `stop DIR` stops it and removes DIR. As root its
# programs run as nobody, since initdb will not run as root. Without postgresql-15 it starts
# nothing, and the tests that need it say so.
set -u
bin=/usr/lib/postgresql/15/bin
action=${1:?start or stop} dir=${2:?the cluster folder}
as_owner() { if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi; }

case $action in
start)
  [ -x "$bin/initdb" ] || { echo "postgres_cluster: postgresql-15 is not installed"; exit 0; }
  rm -rf "$dir" && mkdir -p "$dir" && chmod 755 "$dir" || exit 1
  if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$dir" || exit 1; fi
  if ! as_owner "$bin/initdb" -D "$dir/data" -U zathrowe --auth=trust -E UTF8 --no-sync \
    >"$dir/setup.log" 2>&1 ||
    ! as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" \
      -o "-k $dir -c listen_addresses=" -w -t 30 start >>"$dir/setup.log" 2>&1; then
    cat "$dir/setup.log" "$dir/server.log" 2>/dev/null
    exit 1
  fi
  echo "postgres_cluster: running in $dir"
  ;;
stop)
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1
  fi
  rm -rf "$dir"
  ;;
esac
