#!/usr/bin/env bash
# Installs every build dependency from Debian packages and builds the project into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    build-essential cmake pkg-config \
    libgtest-dev libgmock-dev libbenchmark-dev \
    libsdl2-dev libsdl2-mixer-dev libopenmpt-dev libcdio-dev \
    libvorbis-dev libogg-dev libmp3lame-dev libflac-dev \
    libgtk-3-dev \
    clang libclang-rt-14-dev clang-format xvfb x11-xserver-utils libxrandr-dev desktop-file-utils \
    xdotool x11-utils imagemagick xfonts-base openbox libc-l10n strace \
    exfat-fuse exfatprogs ntfs-3g fusefat dosfstools dex bindfs libblkid-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
