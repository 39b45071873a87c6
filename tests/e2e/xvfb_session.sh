# Shared helpers of the end-to-end tests: a private Xvfb display, a copy of the game folder,
# the game started in it, and its window found by title. Sourced by the test scripts.

set -u
GAME_EXE=$(realpath "$1")
GAME_SOURCE=$(realpath "$2")
WORK=$(mktemp -d /tmp/vale_e2e_XXXXXX)
GAME_PID=""
GAME_FOLDER=""
GAME_ARGS=()  # command-line arguments of the next start_game
XVFB_PID=""

# SIGKILL, so that a game stuck in any state is gone at the end of a test.
cleanup() {
  [ -n "$GAME_PID" ] && kill -KILL "$GAME_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for err in "$WORK"/*/.err; do
    [ -s "$err" ] && { echo "--- $err"; tail -n 20 "$err"; }
  done
  exit 1
}

start_display() {
  exec 5> "$WORK/display"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
  done
  [ -s "$WORK/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$WORK/display")"
}

# fresh_game NAME: a copy of the game folder at $WORK/NAME
fresh_game() {
  rm -rf "$WORK/$1"
  cp -r "$GAME_SOURCE" "$WORK/$1"
  echo "$WORK/$1"
}

# start_game FOLDER: the game (with GAME_ARGS) in the background, its output in FOLDER/.out, once its window is
# up. Now and then SDL 1.2 opens no window on the fresh X display and the game runs on without one
# (the server lists no window at all): such a start is stopped and made again, up to three times.
start_game() {
  GAME_FOLDER="$1"
  local attempt
  for attempt in 1 2 3; do
    (cd "$1" && SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 exec "$GAME_EXE" "${GAME_ARGS[@]}" </dev/null >"$1/.out" 2>"$1/.err") &
    GAME_PID=$!
    for _ in $(seq 300); do
      xdotool search --name '^Oath of the Vale$' >/dev/null 2>&1 && return 0
      kill -0 "$GAME_PID" 2>/dev/null || return 0
      sleep 0.1
    done
    echo "note: the game showed no window on start $attempt" >&2
    stop_game
  done
}

stop_game() {
  [ -n "$GAME_PID" ] && kill -KILL "$GAME_PID" 2>/dev/null
  wait "$GAME_PID" 2>/dev/null
  GAME_PID=""
}

# game_window: the id of the window titled "Oath of the Vale", waiting up to 90 s (a sanitizer
# build started for the first time on a busy machine can be slow to open its window)
game_window() {
  local id=""
  for _ in $(seq 900); do
    id=$(xdotool search --name '^Oath of the Vale$' 2>/dev/null | head -n1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

window_size() {
  xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*x[0-9]*\).*/\1/p'
}

# alive: fails the test when the game has ended
alive() {
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended: $(cat "$GAME_FOLDER/.out" 2>/dev/null)"
}

# tap KEY: the key held for TAP_HOLD seconds, then TAP_AFTER seconds of rest (a press and release
# between two frames of the game is never seen)
tap() {
  xdotool keydown "$1"
  sleep "${TAP_HOLD:-0.15}"
  xdotool keyup "$1"
  sleep "${TAP_AFTER:-0}"
}
