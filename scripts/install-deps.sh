#!/usr/bin/env bash
# Installs every Debian package Toskavelin needs to build, run and test.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
  g++ cmake ninja-build pkg-config ccache \
  libwxgtk3.2-dev libical-dev libcurl4-openssl-dev liblua5.4-dev libcivetweb-dev civetweb libossp-uuid-dev \
  zlib1g-dev libssl-dev libgtk-3-dev libcanberra-dev libcanberra-gtk3-dev libgtest-dev libgmock-dev libbenchmark-dev \
  nlohmann-json3-dev libpugixml-dev libpcre2-dev tzdata \
  xvfb xauth openbox xdotool xclip x11-utils imagemagick fonts-dejavu-core xcompmgr libx11-dev libxext-dev faketime \
  python3 python3-cairo trayer radicale vdirsyncer apache2 apache2-utils python3-pyftpdlib curl patch dos2unix \
  clang libclang-rt-14-dev locales openssl \
  libatk-bridge2.0-dev libatspi2.0-dev at-spi2-core dbus-daemon
# The CSV export test runs one case in a German locale.
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
