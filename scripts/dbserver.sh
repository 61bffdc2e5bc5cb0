#!/usr/bin/env bash
# A private MariaDB server in a folder of its own, listening on 127.0.0.1 only.
#   dbserver.sh start DIR PORT [USER PASSWORD]   create (first time) and start; the account gets every right
#   dbserver.sh stop  DIR                        stop it (safe when it is not running)
#   dbserver.sh env   DIR PORT [USER PASSWORD]   print the VELMO_TEST_DB_* exports for it
# sql_mode is empty, as MySQL 5 had it by default; the program relies on that
# (zero dates, lenient inserts).
set -euo pipefail

cmd=${1:-}
dir=${2:-}
port=${3:-3307}
user=${4:-velmo}
password=${5:-mk38tv05}

usage() { echo "usage: $0 start|stop|env DIR [PORT [USER PASSWORD]]" >&2; exit 2; }
[ -n "$cmd" ] && [ -n "$dir" ] || usage

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
data="$dir/data"
sock="$dir/mysqld.sock"
pidf="$dir/mysqld.pid"
log="$dir/mysqld.log"

run_as=()
if [ "$(id -u)" -eq 0 ]; then run_as=(--user=root); fi

client() { mariadb --no-defaults --protocol=socket --socket="$sock" -uroot "$@"; }

running() { [ -f "$pidf" ] && kill -0 "$(cat "$pidf")" 2>/dev/null; }

case "$cmd" in
  start)
    if running; then
      # A server already running in this folder listens where it was started; saying it
      # runs on the port asked for now would send the caller to the wrong server.
      actual=$(client -N -e "SELECT @@port" 2>/dev/null || echo "?")
      if [ "$actual" != "$port" ]; then
        echo "dbserver: $dir already has a server on port $actual, not $port" >&2
        exit 1
      fi
      echo "dbserver: already running in $dir (pid $(cat "$pidf"))"
    else
      if [ ! -d "$data/mysql" ]; then
        mkdir -p "$data"
        mariadb-install-db --no-defaults "${run_as[@]}" --datadir="$data" \
          --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 \
          || { cat "$dir/install.log" >&2; exit 1; }
      fi
      # A temporary folder of its own: a server deletes every "#sql*" file of its temporary
      # folder when it starts, so servers sharing /tmp (the tests start private ones beside the
      # suite's) would delete the temporary tables of queries running on another.
      mkdir -p "$dir/tmp"
      mariadbd --no-defaults "${run_as[@]}" --datadir="$data" --socket="$sock" --tmpdir="$dir/tmp" \
        --pid-file="$pidf" --log-error="$log" --port="$port" --bind-address=127.0.0.1 \
        --sql-mode="" --skip-name-resolve --innodb-buffer-pool-size=64M \
        --max-connections=300 \
        >/dev/null 2>&1 &
      for _ in $(seq 1 120); do
        if client -e "SELECT 1" >/dev/null 2>&1; then break; fi
        sleep 0.25
      done
      client -e "SELECT 1" >/dev/null 2>&1 || { echo "dbserver: server did not start" >&2; tail -30 "$log" >&2; exit 1; }
    fi
    client <<SQL
CREATE USER IF NOT EXISTS '$user'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS '$user'@'localhost' IDENTIFIED BY '$password';
ALTER USER '$user'@'127.0.0.1' IDENTIFIED BY '$password';
ALTER USER '$user'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO '$user'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$user'@'localhost' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
    # A server left running from elsewhere in this folder could have another mode; the tests
    # and the program rely on the empty one, so say so rather than let them fail obscurely.
    mode=$(client -N -e "SELECT @@GLOBAL.sql_mode")
    if [ -n "$mode" ]; then
      echo "dbserver: sql_mode is '$mode', expected empty" >&2
      exit 1
    fi
    echo "dbserver: running on 127.0.0.1:$port ($dir)"
    ;;
  stop)
    if running; then
      pid=$(cat "$pidf")
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
      kill -9 "$pid" 2>/dev/null || true
      echo "dbserver: stopped"
    fi
    ;;
  env)
    echo "export VELMO_TEST_DB_HOST=127.0.0.1"
    echo "export VELMO_TEST_DB_PORT=$port"
    echo "export VELMO_TEST_DB_USER=$user"
    echo "export VELMO_TEST_DB_PASSWORD=$password"
    echo "export VELMO_TEST_DB_SOCKET=$sock"
    ;;
  *) usage ;;
esac
