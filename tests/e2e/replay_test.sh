#!/usr/bin/env bash
# A session recorded with --record in a real window, keys from xdotool: the hero walks right to
# the farm boy and talks to him, and the window is closed with SIGTERM. The recording then plays
# back headless with --replay: the autosave that the talk wrote is the same, byte for byte, and
# the final state is written as a save.
source "$(dirname "$0")/xvfb_session.sh"
start_display
TAP_HOLD=0.2
TAP_AFTER=0.8

game=$(fresh_game replay)
rm -f "$game"/save/*.sav
recording="$WORK/walk.rec"
GAME_ARGS=(--record "$recording")
start_game "$game"
win=$(game_window)
[ -n "$win" ] || fail "no window titled 'Oath of the Vale'"

# Entry 0's autosave comes before the title card; the village shows three seconds later.
for _ in $(seq 600); do
  [ -f "$game/save/save9.sav" ] && break
  alive
  sleep 0.1
done
sleep 5
xdotool windowfocus "$win" 2>/dev/null
xdotool keydown Right
sleep 1.5
xdotool keyup Right
for _ in $(seq 8); do
  alive
  tap space
done
kill -TERM "$GAME_PID"
wait "$GAME_PID"
code=$?
GAME_PID=""
[ "$code" = 0 ] || fail "the recording game ended with code $code"

head -n1 "$recording" | grep -qx 'oath replay 1' || fail "the recording has no header: $(head -n3 "$recording")"
grep -q '^seed -\?[0-9]*$' "$recording" || fail "the recording has no seed"
grep -q '^[0-9]* key down 275$' "$recording" || fail "the recording has no right arrow: $(cat "$recording")"
grep -q '^[0-9]* key down 32$' "$recording" || fail "the recording has no space"
grep -q '^end [0-9]*$' "$recording" || fail "the recording has no end line"
echo "ok: the session was recorded ($(grep -c key "$recording") key events, $(tail -n1 "$recording"))"

# The last autosave is the talk's: it shows the hero moved from his start at x = 560.
OBJECTS_AT=119121   # object rows -100 to 140, ten four-byte fields each; the hero is row 1
field() { od -An -t d4 -j $((OBJECTS_AT + 101 * 40 + ($1 - 1) * 4)) -N 4 "$game/save/save9.sav" | tr -d ' '; }
hero_x=$(( $(field 1) * 40 + $(field 4) ))
[ "$hero_x" -gt 560 ] || fail "the session's last autosave is not a talk's: the hero stands at x = $hero_x"
cp "$game/save/save9.sav" "$WORK/session9.sav"
rm -f "$game/save/save9.sav"
(cd "$game" && ASAN_OPTIONS=detect_leaks=0 "$GAME_EXE" --replay "$recording" --final "$WORK/final.sav" \
  </dev/null >"$game/.out" 2>"$game/.err") || fail "the replay ended with code $?"
cmp -s "$game/save/save9.sav" "$WORK/session9.sav" ||
  fail "the replay's last autosave differs from the session's"
[ "$(stat -c %s "$WORK/final.sav")" = 130942 ] || fail "the final state is no save file"
echo "ok: the replay made the session's last autosave again, byte for byte, and wrote the final state"
