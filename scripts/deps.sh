#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages Vantorel needs to build, run and test,
# asking apt-get only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtkmm-4.0-dev libvte-2.91-gtk4-dev libglibmm-2.68-dev libsigc++-3.0-dev
  nlohmann-json3-dev libsimdjson-dev libsqlite3-dev libcurl4-openssl-dev
  libicu-dev libfontconfig-dev libpango1.0-dev libgdk-pixbuf-2.0-dev
  fonts-dejavu-core fonts-noto-color-emoji locales
)
if [ "${1:-}" = "--test" ]; then
  packages+=(googletest libgtest-dev libgmock-dev xvfb xauth dbus dbus-x11
             imagemagick python3 nodejs npm x11-utils xdotool xdg-utils
             fish zsh openbox)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
# A machine with its own Node.js (not Debian's package) already has npm.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do
    case "$p" in nodejs|npm) ;; *) filtered+=("$p") ;; esac
  done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
