# Shared helpers of the end-to-end tests: a private Xvfb display, a copy of the game folder,
# the game started in it, and its window found by title. Sourced by the test scripts.

set -u
GAME_EXE=$(realpath "$1")
GAME_SOURCE=$(realpath "$2")
WORK=$(mktemp -d /tmp/vale_e2e_XXXXXX)
GAME_PID=""
GAME_FOLDER=""
GAME_ARGS=()  # command-line arguments of the next start_game
KEYS_FILE=""  # the recording of the running game's keys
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
  if [ -n "$GAME_PID" ] && grep -q libcaca "/proc/$GAME_PID/maps" 2>/dev/null; then
    echo "note: the game runs on SDL's text driver (libcaca is loaded), so it shows no window"
  fi
  for err in "$WORK"/*/.err; do
    [ -s "$err" ] && { echo "--- $err"; tail -n 20 "$err"; }
  done
  exit 1
}

start_display() {
  exec 5> "$WORK/display"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ -s "$WORK/display" ] && break
    sleep 0.1
  done
  [ -s "$WORK/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$WORK/display")"
}

# fresh_game NAME: a copy of the game folder at $WORK/NAME. These tests play the engine with keys
# from a place where the hero walks at once: entry 0 of the copy goes, after the title card,
# straight to the village with the hero below the well (the farm boy three cells to his right)
# instead of opening the title menu, whose own tests are the walkthroughs'.
fresh_game() {
  rm -rf "$WORK/$1"
  cp -r "$GAME_SOURCE" "$WORK/$1"
  awk 'BEGIN { done = 0 }
       !done && $0 == "startmenu menu.bmp" {
         print "pminx 0"; print "pminy 40"; print "pmaxx 560"; print "pmaxy 520"
         print "musicloop village.mid"; print "chfile 1"; print "objset 1 1 14"; print "objset 1 2 13"
         print "focus"; print "drawall"; done = 1; next }
       { print }' "$GAME_SOURCE/script1" > "$WORK/$1/script1"
  echo "$WORK/$1"
}

# start_game FOLDER: the game (with GAME_ARGS) in the background, its output in FOLDER/.out, once its window is
# up: up to 120 s, since a sanitizer build started for the first time on a busy machine is slow. A game
# that runs on without showing a window fails the test.
# The game always runs with --record (into FOLDER/.keys unless GAME_ARGS names a file): the
# recording shows each key as the game takes it, which tap waits on.
start_game() {
  GAME_FOLDER="$1"
  local args=("${GAME_ARGS[@]}")
  if [ "${args[0]:-}" = "--record" ]; then
    KEYS_FILE=${args[1]}
  else
    KEYS_FILE="$1/.keys"
    args=(--record "$KEYS_FILE" "${args[@]}")
  fi
  (cd "$1" && SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 exec "$GAME_EXE" "${args[@]}" </dev/null >"$1/.out" 2>"$1/.err") &
  GAME_PID=$!
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    xdotool search --name '^Oath of the Vale$' >/dev/null 2>&1 && return 0
    kill -0 "$GAME_PID" 2>/dev/null || return 0
    sleep 0.1
  done
  fail "the game has run for 120 s without showing a window"
}

# stop_game: the game killed, and its window gone from the display (up to 60 s), so that the next
# start_game finds the next game's window and not this one's
stop_game() {
  [ -n "$GAME_PID" ] && kill -KILL "$GAME_PID" 2>/dev/null
  wait "$GAME_PID" 2>/dev/null
  GAME_PID=""
  window_gone
}

window_gone() {
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    xdotool search --name '^Oath of the Vale$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "a stopped game's window stayed on the display for 60 s"
}

# wait_game_exit LIMIT: waits up to LIMIT seconds for the game to end on its own, and sets
# GAME_CODE to its exit code; the test fails when it is still running then
GAME_CODE=""
wait_game_exit() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$GAME_PID" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the game still runs $1 s later"
    sleep 0.1
  done
  wait "$GAME_PID"
  GAME_CODE=$?
  GAME_PID=""
}

# game_window: the id of the window titled "Oath of the Vale", waiting up to 120 s
game_window() {
  local id="" deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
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

# wait_for WHAT LIMIT COMMAND...: COMMAND, every POLL seconds (a tenth unless set) until it
# succeeds; the test fails with WHAT when LIMIT seconds pass first or when the game ends meanwhile.
wait_for() {
  local what=$1 limit=$2
  local deadline=$((SECONDS + limit))
  shift 2
  until "$@"; do
    alive
    [ "$SECONDS" -lt "$deadline" ] || fail "$what (waited $limit s)"
    sleep "${POLL:-0.1}"
  done
}

screenshot_written() {
  compgen -G "$GAME_FOLDER/screenshots/shot*.bmp" >/dev/null
}

# settle: F12, then up to 120 s for the screenshot it asks for. The game takes keys off its queue
# only when it reads them, in the order they came, and writes the screenshot with the next
# picture it shows: once the file is there, every key sent before F12 has been read, and a key
# still held then was seen held. F12 is the player's own key: the game's state never sees it.
settle() {
  rm -f "$GAME_FOLDER"/screenshots/shot*.bmp
  xdotool key F12
  wait_for "the game read no keys for 120 s (F12 wrote no screenshot)" 120 screenshot_written
}

# recorded_key KEY: the word the recording writes for an xdotool key name: the key's name, or the
# character it types
recorded_key() {
  case "$1" in
    Up) echo up ;; Down) echo down ;; Right) echo right ;; Left) echo left ;;
    space) echo space ;; Return) echo return ;; Escape) echo escape ;; grave) echo '`' ;;
    BackSpace) echo backspace ;; equal) echo '=' ;; minus) echo '-' ;;
    [a-z0-9]) echo "$1" ;;
    *) fail "tap knows no recorded word for the key $1" ;;
  esac
}

# taken UP_OR_DOWN WORD: how often the recording shows the key going that way
taken() {
  awk -v way="$1" -v word="$2" '$2 == "key" && $3 == way && $4 == word { n++ } END { print n + 0 }' \
    "$KEYS_FILE" 2>/dev/null
}

taken_more() {
  [ "$(taken "$1" "$2")" -gt "$3" ]
}

# tap KEY: the key goes down and comes up as soon as the recording shows that the game took it,
# a short hold, so that the 500 ms repeat of a held key does not come in however slow the game
# runs; then the game has taken the release too, and read keys once more (settle), before the
# next step. A press and release taken in one reading of the keys would not be seen held.
tap() {
  local code downs ups
  code=$(recorded_key "$1")
  downs=$(taken down "$code")
  ups=$(taken up "$code")
  xdotool keydown "$1"
  POLL=0.01 wait_for "the game did not take $1 going down" 120 taken_more down "$code" "$downs"
  xdotool keyup "$1"
  POLL=0.01 wait_for "the game did not take $1 coming up" 120 taken_more up "$code" "$ups"
  settle
}
