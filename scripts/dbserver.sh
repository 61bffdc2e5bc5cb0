#!/usr/bin/env bash
# A private MariaDB server in a folder of its own, listening on 127.0.0.1 only.
#   dbserver.sh start DIR PORT [USER PASSWORD]   create (first time) and start; make the account
#   dbserver.sh stop  DIR                        stop it (safe when it is not running)
#   dbserver.sh env   DIR PORT [USER PASSWORD]   print the VELMO_TEST_DB_* exports for it
# The password may come in VELMO_DB_PASSWORD instead, kept off the command line where every
# user of the machine can read it; without either it is the program's built-in one.
# sql_mode is empty, as MySQL 5 had it by default; the program relies on that
# (zero dates, lenient inserts). Symbolic links are off: with them, an account allowed to
# create tables could have the server write its files into any folder (DATA DIRECTORY,
# INDEX DIRECTORY), as the server's owner; the program never asks for those. For the same
# reason the server reads and writes plain files (LOAD DATA, LOAD_FILE, SELECT ... INTO
# OUTFILE) only inside DIR/files (secure_file_priv), and no account but the administrator has
# the FILE right.
# VELMO_DB_SERVER_OPTIONS, when set, is added to the server's options at start (a test's
# server with a statement-based binary log, for one).
#
# Accounts: the server's administrator is the operating-system user who runs this script, by
# unix_socket authentication over the socket (root when run as root; another user gets an
# administrator account of their own name, and the server's root is then only the machine's
# root). No account is reachable without a password over TCP, and the folder, socket
# included, is open to its owner only. A folder made by an older version of this script,
# whose root had no password, is tightened the same way on its next start.
# USER (default velmo) has a password and, by VELMO_DB_ACCOUNT:
#   test (default)  every right but GRANT and FILE: the tests create and drop databases of any
#                   name
#   program         what the program does and nothing more: firm databases (kvrtd...) created,
#                   altered, read and written, the accounting ledger (qlmz...) read and written;
#                   named locks need no right. scripts/run.sh asks for this one.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
port=${3:-3307}
user=${4:-velmo}
password=${5:-${VELMO_DB_PASSWORD:-mk38tv05}}
account=${VELMO_DB_ACCOUNT:-test}

usage() { echo "usage: $0 start|stop|env DIR [PORT [USER PASSWORD]]" >&2; exit 2; }
[ -n "$cmd" ] && [ -n "$dir" ] || usage
case "$account" in
  test|program) ;;
  *) echo "dbserver: VELMO_DB_ACCOUNT must be 'test' or 'program', not '$account'" >&2; exit 2 ;;
esac
# The names go into account statements: only plain names.
case "$user" in
  ""|*[!A-Za-z0-9_]*) echo "dbserver: the account name may hold only letters, digits and _" >&2; exit 2 ;;
esac
case "$port" in
  ""|*[!0-9]*) echo "dbserver: the port must be a number" >&2; exit 2 ;;
esac

# Made private before anything is put into it: the socket lives here too.
(umask 077 && mkdir -p "$dir")
dir=$(cd "$dir" && pwd)
data="$dir/data"
sock="$dir/mysqld.sock"
pidf="$dir/mysqld.pid"
log="$dir/mysqld.log"

owner=$(id -un)
run_as=()
if [ "$(id -u)" -eq 0 ]; then run_as=(--user=root); fi

# A text as an SQL string literal.
sql_text() {
  local s=${1//\\/\\\\}
  s=${s//\'/\\\'}
  printf "'%s'" "$s"
}

# The administrator's login over the socket: the owner by unix_socket; on a folder an older
# version made, root without a password until the first start tightens it.
admin=$owner
client() { mariadb --no-defaults --protocol=socket --socket="$sock" -u"$admin" "$@"; }
admin_answers() {
  local who
  for who in "$owner" root; do
    if mariadb --no-defaults --protocol=socket --socket="$sock" -u"$who" -e "SELECT 1" >/dev/null 2>&1; then
      admin=$who
      return 0
    fi
  done
  return 1
}

running() { [ -f "$pidf" ] && kill -0 "$(cat "$pidf")" 2>/dev/null; }

case "$cmd" in
  start)
    chmod 700 "$dir"
    if running; then
      admin_answers || { echo "dbserver: the server in $dir does not let $owner in over its socket" >&2; exit 1; }
      # A server already running in this folder listens where it was started; saying it
      # runs on the port asked for now would send the caller to the wrong server.
      actual=$(client -N -e "SELECT @@port" 2>/dev/null || echo "?")
      if [ "$actual" != "$port" ]; then
        echo "dbserver: $dir already has a server on port $actual, not $port" >&2
        exit 1
      fi
      echo "dbserver: already running in $dir (pid $(cat "$pidf"))"
      # Started by an older version of this script: it keeps its symbolic links until it
      # starts again, which is not this script's to force on whoever works on it now.
      if [ "$(client -N -e "SELECT @@have_symlink" 2>/dev/null || true)" = YES ]; then
        echo "dbserver: warning: the server in $dir runs with symbolic links on; stop it and start it again to turn them off" >&2
      fi
      if [ "$(client -N -e "SELECT IFNULL(@@secure_file_priv, 'NULL')" 2>/dev/null || true)" != "$dir/files/" ]; then
        echo "dbserver: warning: the server in $dir reads and writes files outside $dir/files; stop it and start it again to keep it there" >&2
      fi
    else
      # A temporary folder of its own: a server deletes every "#sql*" file of its temporary
      # folder when it starts, so servers sharing /tmp (the tests start private ones beside the
      # suite's) would delete the temporary tables of queries running on another; the
      # installation's bootstrap server too.
      mkdir -p "$dir/tmp"
      (umask 077 && mkdir -p "$dir/files")
      if [ ! -d "$data/mysql" ]; then
        mkdir -p "$data"
        mariadb-install-db --no-defaults "${run_as[@]}" --datadir="$data" --tmpdir="$dir/tmp" \
          --auth-root-authentication-method=socket --auth-root-socket-user="$owner" --skip-test-db >"$dir/install.log" 2>&1 \
          || { cat "$dir/install.log" >&2; exit 1; }
      fi
      mariadbd --no-defaults "${run_as[@]}" --datadir="$data" --socket="$sock" --tmpdir="$dir/tmp" \
        --pid-file="$pidf" --log-error="$log" --port="$port" --bind-address=127.0.0.1 \
        --sql-mode="" --skip-name-resolve --skip-symbolic-links --secure-file-priv="$dir/files" \
        --innodb-buffer-pool-size=64M \
        --max-connections=300 ${VELMO_DB_SERVER_OPTIONS:-} \
        >/dev/null 2>&1 &
      for _ in $(seq 1 120); do
        if admin_answers; then break; fi
        sleep 0.25
      done
      admin_answers || { echo "dbserver: server did not start" >&2; tail -30 "$log" >&2; exit 1; }
    fi
    # The owner's administrator account first, then root closed to everyone else: a root
    # reachable without a password (the older script's) would let any user of the machine read
    # every firm's users and passwords.
    if [ "$owner" != root ]; then
      me=$(sql_text "$owner")
      client <<SQL
CREATE USER IF NOT EXISTS $me@'localhost' IDENTIFIED VIA unix_socket;
ALTER USER $me@'localhost' IDENTIFIED VIA unix_socket;
GRANT ALL PRIVILEGES ON *.* TO $me@'localhost' WITH GRANT OPTION;
SQL
    fi
    # The older script also made root and anonymous accounts for the machine's name.
    by_name=
    host=$(hostname 2>/dev/null || true)
    case "$host" in
      ""|localhost|127.0.0.1|::1) ;;
      *) by_name=", 'root'@$(sql_text "$host"), ''@$(sql_text "$host")" ;;
    esac
    client <<SQL
ALTER USER 'root'@'localhost' IDENTIFIED VIA unix_socket;
DROP USER IF EXISTS 'root'@'127.0.0.1', 'root'@'::1', ''@'localhost'$by_name;
SQL
    admin=$owner
    # Another account without a password, made by hand, could be used over TCP by anyone: it is
    # not this script's to drop, but it is said.
    open=$(client -N -e "SELECT GROUP_CONCAT(CONCAT(User, '@', Host) SEPARATOR ', ') FROM mysql.global_priv
      WHERE JSON_VALUE(Priv, '\$.plugin') IN ('mysql_native_password', 'mysql_old_password')
      AND JSON_VALUE(Priv, '\$.authentication_string') = '' AND JSON_QUERY(Priv, '\$.auth_or') IS NULL
      AND IFNULL(JSON_EXTRACT(Priv, '\$.account_locked'), 'false') <> 'true'")
    if [ "$open" != NULL ] && [ -n "$open" ]; then
      echo "dbserver: warning: accounts without a password on the server in $dir: $open" >&2
    fi
    pw=$(sql_text "$password")
    if [ "$account" = program ]; then
      rights=$(cat <<SQL
GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, ALTER ON \`kvrtd%\`.* TO '$user'@'127.0.0.1', '$user'@'localhost';
GRANT SELECT, INSERT, DELETE ON \`qlmz%\`.* TO '$user'@'127.0.0.1', '$user'@'localhost';
SQL
)
    else
      rights="GRANT ALL PRIVILEGES ON *.* TO '$user'@'127.0.0.1', '$user'@'localhost';
REVOKE FILE ON *.* FROM '$user'@'127.0.0.1', '$user'@'localhost';"
    fi
    client <<SQL
CREATE USER IF NOT EXISTS '$user'@'127.0.0.1' IDENTIFIED BY $pw;
CREATE USER IF NOT EXISTS '$user'@'localhost' IDENTIFIED BY $pw;
ALTER USER '$user'@'127.0.0.1' IDENTIFIED BY $pw;
ALTER USER '$user'@'localhost' IDENTIFIED BY $pw;
REVOKE ALL PRIVILEGES, GRANT OPTION FROM '$user'@'127.0.0.1', '$user'@'localhost';
$rights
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
