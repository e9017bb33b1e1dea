#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Quiet when everything is already there.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  flex bison
  libsqlite3-dev sqlite3
  libmariadb-dev mariadb-server mariadb-client
  libmotif-dev libxt-dev libx11-dev xvfb xauth xfonts-base xdotool x11-utils imagemagick
  clang libclang-rt-14-dev valgrind
  python3 python3-dbfread gdal-bin strace
  at nodejs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# npm installs the PVL parser the label tests read the products with; a Node.js that brings its
# own npm needs no Debian npm (which would conflict with it).
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
