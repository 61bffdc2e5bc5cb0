# Sourced by the measuring scripts: a throwaway server unless VELMO_TEST_DB_* are set.
#   throwaway_db_start PREFIX   start one in a new folder /tmp/PREFIX.XXXXXX and export its settings
#   throwaway_db_stop           stop and remove it (nothing when none was started)
throwaway_db_dir=

throwaway_db_start() {
  [ -z "${VELMO_TEST_DB_HOST:-}" ] || return 0
  throwaway_db_dir=$(mktemp -d "/tmp/$1.XXXXXX")
  local port=${VELMO_TEST_DB_PORT:-3307}
  bash "$root/scripts/dbserver.sh" start "$throwaway_db_dir" "$port" >/dev/null
  eval "$(bash "$root/scripts/dbserver.sh" env "$throwaway_db_dir" "$port")"
}

throwaway_db_stop() {
  [ -n "$throwaway_db_dir" ] || return 0
  bash "$root/scripts/dbserver.sh" stop "$throwaway_db_dir" >/dev/null 2>&1 || true
  rm -rf "$throwaway_db_dir"
  throwaway_db_dir=
}
