#!/usr/bin/env bash
# Installs what building, running and testing Emblaro needs on Debian 12, as root.
# Does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
  libharfbuzz-dev libdeflate-dev libfontconfig-dev libicu-dev libcups2-dev libzip-dev
  cups-daemon cups-client cups-core-drivers cups-filters cups-filters-core-drivers cups-ipp-utils
  dbus-daemon
  fonts-ipafont-mincho fonts-ipafont-gothic fonts-ipaexfont-mincho fonts-ipamj-mincho fontconfig
  poppler-utils libpoppler-qt6-dev qpdf mupdf-tools ghostscript
  libbenchmark-dev
  skkdic-extra
  clang clang-format libclang-rt-14-dev
  xvfb xauth openbox x11-utils imagemagick
  desktop-file-utils appstream dpkg-dev lintian man-db gzip
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages: ${missing[*]}" >&2
    echo "setup: run this script as root (or with sudo) to install them" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
