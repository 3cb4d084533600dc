#!/usr/bin/env bash
# Installs the Debian packages the build needs, once. As root it runs apt-get;
# otherwise it prints the apt-get line to run and stops.
# Usage: scripts/deps.sh [extra packages...]
set -euo pipefail
# Fonts: the Chinese faces' stand-ins (bitmap Song strikes, Ming with half-width
# Latin, Hei) and the Latin ones. xvfb: the virtual X server the desktop pointer's
# tests open their windows on.
pkgs=(cmake ninja-build g++ pkg-config libsdl2-dev libfreetype-dev libfontconfig-dev
      libavformat-dev libavcodec-dev libswscale-dev fonts-wqy-microhei fonts-dejavu-core
      xfonts-wqy fonts-wqy-zenhei fonts-arphic-uming
      libgtest-dev libgmock-dev libbenchmark-dev python3 xvfb "$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Run as root:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi
