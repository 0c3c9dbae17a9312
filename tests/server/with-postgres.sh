#!/usr/bin/env bash
# Runs a command against a PostgreSQL server of its own: a new cluster in a temporary folder,
# reached through a Unix socket in that folder only (no TCP port, so parallel runs never meet),
# stopped and removed afterwards. The command finds it in PELLAVIA_TEST_POSTGRES_URL.
# PostgreSQL refuses to run as root: as root, the cluster runs as the unprivileged user "postgres"
# that Debian's package creates.
set -euo pipefail
pg_bin=${PELLAVIA_PG_BIN:-/usr/lib/postgresql/15/bin}
[ -x "$pg_bin/initdb" ] || { echo "with-postgres: no initdb in $pg_bin (install postgresql)" >&2; exit 1; }

dir=$(mktemp -d /tmp/pellavia-pg.XXXXXX)
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || { echo "with-postgres: running as root needs the user postgres" >&2; exit 1; }
  chown postgres "$dir"
  as_owner=(runuser -u postgres --)
fi
stop() {
  "${as_owner[@]}" "$pg_bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT

# fsync and synchronous_commit off: the cluster lives only for this run, and syncs cost seconds.
"${as_owner[@]}" "$pg_bin/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log" >&2; exit 1; }
"${as_owner[@]}" "$pg_bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
  -o "-k $dir -c listen_addresses= -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
  start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }

export PELLAVIA_TEST_POSTGRES_URL="postgresql:///postgres?host=$dir&user=postgres"
"$@"
