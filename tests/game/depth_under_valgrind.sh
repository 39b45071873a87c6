#!/usr/bin/env bash
# The real executable under valgrind, in a build without sanitizers: a preview and a replay at
# screen sizes and depths that once made SDL write past its own screen (a fault inside the
# library, which the sanitizers do not see). Every run must end with its own code and no error.
# Usage: depth_under_valgrind.sh VALGRIND SUPPRESSIONS OATH GAME_FOLDER
set -euo pipefail
valgrind=$1 suppressions=$(realpath "$2") oath=$(realpath "$3") shipped=$(realpath "$4")
work=$(mktemp -d "${TMPDIR:-/tmp}/oath-valgrind-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$shipped" "$work/game"
cd "$work/game"
printf 'oath replay 2\nseed 1\n30 key down space\n32 key up space\nend 60\n' > "$work/short.rec"

failures=0
check() {  # what, command...
  local what=$1 log="$work/log"
  shift
  local code=0
  "$valgrind" -q --error-exitcode=99 --suppressions="$suppressions" "$@" >"$log" 2>&1 || code=$?
  if [ "$code" -ne 0 ]; then
    echo "FAILED: $what (exit $code; 99 is valgrind's)"
    cat "$log"
    failures=$((failures + 1))
  fi
}

preview() {  # width height depth scale
  printf 'xres, %s\nyres, %s\ndepth, %s\nscale, %s\n' "$@" > config.cfg
  rm -f "$work/map.bmp"
  check "--preview at $1 x $2 x $3, scale $4" "$oath" --preview 1 "$work/map.bmp"
  [ -s "$work/map.bmp" ] || { echo "FAILED: no picture at $1 x $2 x $3, scale $4"; failures=$((failures + 1)); }
}

# Depth 15 (and 24, three bytes a pixel) at each size, the picture enlarged too; the other depths
# at an odd width.
for size in "320 240" "325 240" "101 80" "640 480" "1 1"; do
  read -r width height <<<"$size"
  preview "$width" "$height" 15 1
  preview "$width" "$height" 15 2
  preview "$width" "$height" 24 1
  printf 'xres, %s\nyres, %s\ndepth, 15\n' "$width" "$height" > config.cfg
  check "--replay at $width x $height x 15" "$oath" --replay "$work/short.rec"
done
for depth in 0 8 16 32; do preview 325 240 "$depth" 2; done
[ "$failures" -eq 0 ] || { echo "$failures runs failed"; exit 1; }
echo "every preview and replay ran clean under valgrind"
