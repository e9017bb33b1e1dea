#!/usr/bin/env bash
# A private X server (Xvfb) for the window tests, on a free display number that the server
# picks itself (-displayfd), reachable only through its local socket.
#
#   scripts/xvfb.sh run COMMAND...  run COMMAND with DISPLAY naming a server of its own, started
#                                   for it and stopped when it ends; exits with COMMAND's status
#   scripts/xvfb.sh start   start the server (a running one is reused) and print its environment
#   scripts/xvfb.sh stop    stop it
#   scripts/xvfb.sh env     print the environment of the running server
# The environment is printed as a shell "export" line of DISPLAY.
#
# Every window test runs through "run" (tests/CMakeLists.txt): the pointer, the input focus and
# the stacking of windows are the server's, so tests sharing one would move each other's.
# "start" serves a window test program run by hand.
#
# Settings (environment):
#   ZOLK_BUILD_DIR  build tree whose xvfb/ folder holds the server's pid, display and log for
#                   "start" (default: build/test); "run" keeps them in a temporary folder
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZOLK_BUILD_DIR:-$root/build/test}
dir=$build/xvfb

die() { echo "xvfb.sh: $*" >&2; exit 1; }

server_pid() { cat "$dir/pid" 2>/dev/null || true; }

# True when the pid file names a live Xvfb.
server_running() {
  local pid
  pid=$(server_pid)
  [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] && tr '\0' '\n' <"/proc/$pid/cmdline" | head -n 1 |
    grep -q 'Xvfb$'
}

print_env() {
  server_running || die "not running"
  printf 'export DISPLAY=:%s\n' "$(cat "$dir/display")"
}

# Starts the server; it writes its display number to fd 3 once it accepts clients.
start() {
  if server_running && [ -s "$dir/display" ]; then
    print_env
    return
  fi
  stop
  mkdir -p "$dir"
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$dir/display" </dev/null >"$dir/log" 2>&1 &
  local pid=$!
  echo "$pid" >"$dir/pid"
  for _ in $(seq 300); do
    grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { tail -n 20 "$dir/log" >&2; die "Xvfb did not start"; }
    sleep 0.1
  done
  grep -q '^[0-9][0-9]*$' "$dir/display" || { stop; die "Xvfb gave no display number"; }
  print_env
}

stop() {
  local pid
  server_running || { rm -f "$dir/pid" "$dir/display"; return 0; }
  pid=$(server_pid)
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
  rm -f "$dir/pid" "$dir/display"
  return 0
}

# Runs "$@" on a server started for it in a new temporary folder; the server and the folder go
# when the command ends. A TERM or INT for this script alone takes effect then too (the shell
# waits for its command), so it never leaves the server behind.
run() {
  [ $# -gt 0 ] || die "usage: xvfb.sh run COMMAND..."
  dir=$(mktemp -d "${TMPDIR:-/tmp}/zolk-xvfb.XXXXXX")
  trap 'stop; rm -rf "$dir"' EXIT
  trap 'exit 143' TERM
  trap 'exit 130' INT
  start >/dev/null
  export DISPLAY=":$(cat "$dir/display")"
  local status=0
  "$@" || status=$?
  exit "$status"
}

case ${1:-} in
  run) shift; run "$@" ;;
  start) start ;;
  stop) stop ;;
  env) print_env ;;
  *) die "usage: xvfb.sh run COMMAND...|start|stop|env" ;;
esac
