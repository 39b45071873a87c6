#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need. Safe to run again: it installs only
# what is missing. Run as root it installs them; otherwise it prints the one line to run.
# With --web it also installs what the web page and its test need (scripts/web.sh and the test
# command pass it); the desktop game alone (scripts/play.sh) does without that large set. With
# CXX naming clang it also installs clang.
set -euo pipefail

web=false
case "${1:-}" in
  --web) web=true ;;
  "") ;;
  *) echo "usage: scripts/install-deps.sh [--web]" >&2; exit 2 ;;
esac

packages=(
  build-essential cmake pkg-config
  libsdl1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev timgm6mb-soundfont
  ttf-bitstream-vera googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool valgrind
)
# Built with clang (CXX=clang++, as the README's test command allows): the compiler and its
# sanitizers' run-time.
if [[ "${CXX:-}" == *clang* ]]; then
  packages+=(clang libclang-rt-14-dev)
fi
if $web; then
  # The web page and its test: the compiler, the tunes rendered to Ogg, and the browser driven
  # over its DevTools protocol.
  packages+=(emscripten nodejs fluidsynth vorbis-tools chromium python3-websockets)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
