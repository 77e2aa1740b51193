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
# upgrades at boot): apt-get waits for it for up to APT_LOCK_WAIT seconds before it gives up with
# its own error, and setup says so once, as the wait begins.
lock_wait=${APT_LOCK_WAIT:-600}
lock_notice="setup: another package run holds the package manager's lock; waiting up to ${lock_wait}s"
# apt-get's output line by line, its repeated waiting notices turned into one line of ours.
announce_lock_wait() {
  local said_mark=$1 line
  while IFS= read -r line || [[ -n $line ]]; do
    if [[ $line == *"Could not get lock"* ]]; then
      [[ -e $said_mark ]] || { echo "$lock_notice"; : >"$said_mark"; }
    else
      printf '%s\n' "$line"
    fi
  done
}
apt_get() {
  local deadline=$((SECONDS + lock_wait)) status errors said_mark
  errors=$(mktemp)
  said_mark=$(mktemp -u)
  while :; do
    status=0
    # The dpkg lock apt-get waits for itself, saying so on its output (not with -qq); the package
    # lists' lock it does not wait for: its error, kept for a failure, has the call tried again.
    as_root apt-get -q -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>"$errors" | announce_lock_wait "$said_mark" ||
      status=$?
    if ((status != 0)) && grep -q "Could not get lock" "$errors" && ((SECONDS < deadline)); then
      [[ -e $said_mark ]] || { echo "$lock_notice"; : >"$said_mark"; }
      sleep 5
      continue
    fi
    cat "$errors" >&2
    rm -f "$errors" "$said_mark"
    return "$status"
  done
}

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt_get update
  apt_get install -y --no-install-recommends "${missing[@]}"
fi

# A comma-decimal locale: the tests prove number texts ignore the C locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating de_DE.UTF-8"
  as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi
