#!/usr/bin/env bash
# Private MariaDB servers for the tests. Each instance ("local": the catalogue the MySQL back end
# opens; "remote": the catalogue the mirror copies from; "partial": a catalogue server that
# lacks compare_times, which the MySQL back end must refuse) has its own data directory under
# the build tree, its own socket and its own port on 127.0.0.1 (nothing beyond loopback), the
# database "zolk" with the catalogue tables (scripts/mariadb_catalogue.sql) and the catalogue's
# SQL functions between_times and compare_times (only between_times on "partial") loaded from
# the project's build.
#
#   scripts/mariadb.sh start [instance...]  start the servers (a running one is reused) and
#                                           print their environment
#   scripts/mariadb.sh stop  [instance...]  stop them
#   scripts/mariadb.sh env   [instance...]  print the environment of running servers
# The instances default to "local remote partial". The environment is printed as shell "export"
# lines:
#   local:  ZOLK_MYSQL_SOCKET, ZOLK_MYSQL_HOST, ZOLK_MYSQL_PORT, ZOLK_MYSQL_USER, and
#           MYSQL_UNIX_PORT, which makes the client library's default socket this server's;
#   remote: ZOLK_MYSQL_REMOTE_SOCKET, _HOST, _PORT, _USER, and MYSQL_TCP_PORT, which makes
#           the client library's default port this server's;
#   other:  ZOLK_MYSQL_<NAME>_SOCKET, _HOST, _PORT, _USER.
#
# Settings (environment):
#   ZOLK_BUILD_DIR   build tree that holds the function module (default: build/test)
#   ZOLK_MARIADB_DIR where the instances live (default: $ZOLK_BUILD_DIR/mariadb)
#   ZOLK_MYSQL_USER, ZOLK_MYSQL_PASSWORD  the login the local server accepts; by default the
#       current system user through the socket without a password (what a client that names no
#       user sends). A named user gets all privileges, over the socket and over TCP.
#   ZOLK_MYSQL_<NAME>_USER, ZOLK_MYSQL_<NAME>_PASSWORD  the login of another instance, with
#       read access to "zolk" (default: "nobody" with an empty password, the mirror's login).
# Passwords go to the server on the client's standard input only; they are never printed.
# Administration (and test fixtures) use the current system user over an instance's socket.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOLK_BUILD_DIR:-$root/build/test}
base=${ZOLK_MARIADB_DIR:-$build/mariadb}
module_name=zolk_mysql_functions.so
module=$build/catalogue/db/mysql_functions/$module_name
schema=$root/scripts/mariadb_catalogue.sql
os_user=$(id -un)

die() { echo "mariadb.sh: $*" >&2; exit 1; }

# --- names of one instance ------------------------------------------------------------------

instance_dir() { echo "$base/$1"; }

# Unix socket paths are limited to about 100 bytes; a long build path moves the socket to a
# short directory of its own under the temporary directory.
instance_socket() {
  local sock
  sock="$(instance_dir "$1")/mariadbd.sock"
  if [ ${#sock} -gt 100 ]; then
    local short
    short="${TMPDIR:-/tmp}/zolk-mariadb-$(printf '%s' "$base" | md5sum | cut -c1-12)"
    mkdir -p "$short" && chmod 700 "$short"
    [ -O "$short" ] || die "$short belongs to another user"
    sock="$short/$1.sock"
  fi
  echo "$sock"
}

# Prefix of the instance's variables: ZOLK_MYSQL for "local", ZOLK_MYSQL_<NAME> otherwise.
variable_prefix() {
  if [ "$1" = local ]; then echo ZOLK_MYSQL; else echo "ZOLK_MYSQL_${1^^}"; fi
}

# The login the instance accepts; an empty user means the system user through the socket.
login_user() {
  local var
  var="$(variable_prefix "$1")_USER"
  if [ "$1" = local ]; then echo "${!var:-}"; else echo "${!var-nobody}"; fi
}
login_password() {
  local var
  var="$(variable_prefix "$1")_PASSWORD"
  echo "${!var:-}"
}

# --- the server process ---------------------------------------------------------------------

server_pid() { cat "$(instance_dir "$1")/mariadbd.pid" 2>/dev/null || true; }

# True when the pid file names a live server started with this instance's option file.
server_running() {
  local pid
  pid=$(server_pid "$1")
  [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] &&
    tr '\0' '\n' <"/proc/$pid/cmdline" | grep -qxF -- "--defaults-file=$(instance_dir "$1")/my.cnf"
}

admin_sql() {
  mariadb --no-defaults --socket="$(instance_socket "$1")" --user="$os_user" \
    --batch --skip-column-names
}

server_answers() {
  mariadb-admin --no-defaults --socket="$(instance_socket "$1")" --user="$os_user" \
    --connect-timeout=2 ping >/dev/null 2>&1
}

# A random port below the usual range of ephemeral ports that nothing answers on; the caller
# retries when the server finds it taken after all.
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 12000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
  done
  echo "$port"
}

# The option file of the server whose files live in dir.
write_options() {
  local dir=$1 socket=$2 port=$3
  {
    echo "[mariadbd]"
    if [ "$(id -u)" -eq 0 ]; then echo "user=root"; fi
    echo "datadir=$dir/data"
    echo "socket=$socket"
    echo "port=$port"
    echo "bind-address=127.0.0.1"
    echo "skip-name-resolve"
    echo "pid-file=$dir/mariadbd.pid"
    echo "log-error=$dir/error.log"
    echo "tmpdir=$dir/tmp"
    echo "plugin-dir=$dir/plugin"
    echo "disable-log-bin"
    echo "performance-schema=OFF"
    echo "innodb-buffer-pool-size=32M"
    echo "innodb-log-file-size=16M"
    echo "innodb-flush-log-at-trx-commit=0"
    echo "innodb-doublewrite=0"
    echo "innodb-buffer-pool-dump-at-shutdown=OFF"
    echo "innodb-buffer-pool-load-at-startup=OFF"
  } >"$dir/my.cnf"
}

# A freshly installed data directory that every start copies (installing takes seconds, a copy
# does not); made again when the server version or the system user changes.
template=$base/.template
ensure_template() {
  local stamp
  stamp="$(mariadbd --version) user=$os_user"
  [ -d "$template/data" ] && [ "$(cat "$template/stamp" 2>/dev/null)" = "$stamp" ] && return 0
  rm -rf "$template" "$template.new"
  mkdir -p "$template.new/tmp"
  write_options "$template.new" "$template.new/unused.sock" 0
  local install_as=()
  [ "$(id -u)" -eq 0 ] && install_as=(--user=root)
  mariadb-install-db --defaults-file="$template.new/my.cnf" "${install_as[@]}" \
    --auth-root-socket-user="$os_user" --skip-test-db >"$template.new/install.log" 2>&1 ||
    die "mariadb-install-db failed, see $template.new/install.log"
  echo "$stamp" >"$template.new/stamp"
  mv "$template.new" "$template"
}

# Waits until the server answers; false when it ended or did not answer within 60 seconds.
wait_for_server() {
  local name=$1 pid=$2
  for _ in $(seq 600); do
    [ -S "$(instance_socket "$name")" ] && server_answers "$name" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# A fresh data directory and a server on a free port; a port taken in between is retried.
launch() {
  local name=$1 dir socket port pid
  dir=$(instance_dir "$name")
  socket=$(instance_socket "$name")
  rm -rf "$dir"
  mkdir -p "$dir/plugin" "$dir/tmp"
  cp "$module" "$dir/plugin/$module_name"
  cp -a "$template/data" "$dir/data"
  for _ in 1 2 3 4 5; do
    port=$(free_port)
    write_options "$dir" "$socket" "$port"
    rm -f "$socket"
    mariadbd --defaults-file="$dir/my.cnf" </dev/null >/dev/null 2>&1 &
    pid=$!
    if wait_for_server "$name" "$pid"; then
      echo "$port" >"$dir/port"
      return 0
    fi
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid" 2>/dev/null || true
      break
    fi
    grep -q "Address already in use" "$dir/error.log" 2>/dev/null || break
    echo "mariadb.sh: $name: port $port was taken, trying another" >&2
  done
  tail -n 20 "$dir/error.log" >&2 2>/dev/null || true
  die "$name: the server did not start, see $dir/error.log"
}

# SQL text literal: quotes and backslashes escaped.
sql_literal() {
  local text=${1//\\/\\\\}
  printf "'%s'" "${text//\'/\'\'}"
}

# The SQL functions an instance offers: "partial" lacks compare_times.
instance_functions() {
  if [ "$1" = partial ]; then echo between_times; else echo between_times compare_times; fi
}

# Database, tables, functions and login; every step may run again on a prepared server.
prepare() {
  local name=$1 user password function
  user=$(login_user "$name")
  password=$(login_password "$name")
  {
    cat "$schema"
    for function in $(instance_functions "$name"); do
      echo "CREATE FUNCTION IF NOT EXISTS $function RETURNS INTEGER SONAME '$module_name';"
    done
    if [ -n "$user" ] && [ "$user" != "$os_user" ]; then
      local grant="SELECT ON zolk.*"
      [ "$name" = local ] && grant="ALL PRIVILEGES ON *.*"
      for host in localhost 127.0.0.1; do
        local account
        account="$(sql_literal "$user")@'$host'"
        echo "CREATE OR REPLACE USER $account IDENTIFIED BY $(sql_literal "$password");"
        echo "GRANT $grant TO $account;"
      done
    fi
  } | admin_sql "$name" >/dev/null || die "$name: preparing the server failed"
  echo "$user" >"$(instance_dir "$name")/login_user"
}

print_env() {
  local name=$1 prefix
  prefix=$(variable_prefix "$name")
  server_running "$name" || die "$name: not running"
  printf 'export %s_SOCKET=%q\n' "$prefix" "$(instance_socket "$name")"
  printf 'export %s_HOST=127.0.0.1\n' "$prefix"
  printf 'export %s_PORT=%q\n' "$prefix" "$(cat "$(instance_dir "$name")/port")"
  printf 'export %s_USER=%q\n' "$prefix" "$(cat "$(instance_dir "$name")/login_user")"
  case $name in
    local) printf 'export MYSQL_UNIX_PORT=%q\n' "$(instance_socket "$name")" ;;
    remote) printf 'export MYSQL_TCP_PORT=%q\n' "$(cat "$(instance_dir "$name")/port")" ;;
  esac
}

# --- commands -------------------------------------------------------------------------------

start() {
  local name=$1
  if server_running "$name" && ! cmp -s "$module" "$(instance_dir "$name")/plugin/$module_name"; then
    stop "$name"   # the loaded functions are out of date
  fi
  if ! server_running "$name" || ! server_answers "$name"; then
    stop "$name"
    launch "$name"
  fi
  prepare "$name"
  print_env "$name"
}

stop() {
  local name=$1 pid socket
  server_running "$name" || return 0
  pid=$(server_pid "$name")
  # The data directory is made afresh on every start, so the server may skip a clean shutdown.
  echo "SET GLOBAL innodb_fast_shutdown=2;" | admin_sql "$name" >/dev/null 2>&1 || true
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
  # A socket moved out of the instance's directory leaves an empty directory behind.
  socket=$(instance_socket "$name")
  rm -f "$socket"
  [ "$(dirname "$socket")" = "$(instance_dir "$name")" ] || rmdir "$(dirname "$socket")" 2>/dev/null
  return 0
}

command=${1:-}
[ $# -gt 0 ] && shift
instances=("$@")
[ ${#instances[@]} -eq 0 ] && instances=(local remote partial)
for name in "${instances[@]}"; do
  [[ $name =~ ^[a-z]+$ ]] || die "instance names are lower-case letters: '$name'"
done

# Runs command for every instance at once; prints their outputs in order, fails if one failed.
for_each_instance() {
  local command=$1 outputs pids=() failed=0 i
  outputs=$(mktemp -d)
  for i in "${!instances[@]}"; do
    "$command" "${instances[$i]}" >"$outputs/$i" &
    pids+=($!)
  done
  for i in "${!instances[@]}"; do
    wait "${pids[$i]}" || failed=1
    cat "$outputs/$i"
  done
  rm -rf "$outputs"
  return "$failed"
}

case $command in
  start)
    [ -f "$module" ] || die "$module is missing: build the project first"
    ensure_template
    for_each_instance start
    ;;
  stop) for_each_instance stop ;;
  env) for name in "${instances[@]}"; do print_env "$name"; done ;;
  *) die "usage: mariadb.sh start|stop|env [instance...]" ;;
esac
