#!/usr/bin/env bash
# Installs what the build, the tests and the demo need, only what is missing.
# A fresh Debian 12 machine needs nothing else; runs as root (or through sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libminizip-dev libpng-dev libfreetype-dev libagg-dev
  libcpp-httplib-dev libssl-dev libkissfft-dev libx11-dev libxext-dev
  xvfb xauth xdotool fonts-liberation2 libsndfile1-dev locales
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

as_root() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }

# Another package run may hold the package manager's locks (a fresh machine runs its unattended
# upgrades at boot): apt-get waits for it, saying so, for up to APT_LOCK_WAIT seconds before it
# gives up with its own error.
lock_wait=${APT_LOCK_WAIT:-600}
apt_get() {
  local deadline=$((SECONDS + lock_wait)) said=0 status errors
  errors=$(mktemp)
  while :; do
    status=0
    # The dpkg lock apt-get waits for itself; the package lists' lock it does not.
    as_root apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>"$errors" || status=$?
    if ((status != 0)) && grep -q "Could not get lock" "$errors" && ((SECONDS < deadline)); then
      if ((said == 0)); then
        echo "setup: another package run holds the package manager's lock; waiting up to ${lock_wait}s"
        said=1
      fi
      sleep 5
      continue
    fi
    cat "$errors" >&2
    rm -f "$errors"
    return "$status"
  done
}

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A comma-decimal locale: the tests prove number texts ignore the C locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating de_DE.UTF-8"
  as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi
