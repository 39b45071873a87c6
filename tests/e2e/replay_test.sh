#!/usr/bin/env bash
# A session recorded with --record in a real window, keys from xdotool: the hero walks right to
# the farm boy and talks to him, and the window is closed with SIGTERM. The recording then plays
# back headless with --replay, on a private copy of the slots: it writes none of the player's, and
# its final state has the hero where the session's talk had him.
source "$(dirname "$0")/xvfb_session.sh"
start_display

OBJECTS_AT=119121   # object rows -100 to 140, ten four-byte fields each; the hero is row 1
SAVE_SIZE=130942
game=$(fresh_game replay)
autosave="$game/save/save9.sav"
rm -f "$game"/save/*.sav
recording="$WORK/walk.rec"

field() { od -An -t d4 -j $((OBJECTS_AT + 101 * 40 + ($1 - 1) * 4)) -N 4 "$autosave" | tr -d ' '; }
# the hero's x in the last autosave, once it is whole; empty before
autosaved_hero_x() {
  [ -f "$autosave" ] && [ "$(stat -c %s "$autosave")" = "$SAVE_SIZE" ] || return 0
  echo $(( $(field 1) * 40 + $(field 4) ))
}
whole_autosave() { [ -n "$(autosaved_hero_x)" ]; }

GAME_ARGS=(--record "$recording")
start_game "$game"
win=$(game_window)
[ -n "$win" ] || fail "no window titled 'Oath of the Vale'"

# Entry 0's autosave comes before the title card; the village shows three seconds later. Right
# goes down now and stays down: the game reads it once the village is there, and the hero walks
# until the farm boy stops him, however long that takes. Space is tapped until the talk's autosave
# shows the hero moved from his start at x = 560; the next spaces read the talk on.
wait_for "no autosave from entry 0" 120 whole_autosave
xdotool windowfocus "$win" 2>/dev/null
xdotool mousemove --window "$win" 320 240 2>/dev/null
xdotool keydown Right
deadline=$((SECONDS + 120))
until [ "$(autosaved_hero_x)" -gt 560 ] 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the hero never talked to the boy: the last autosave has him at x = $(autosaved_hero_x)"
  tap space
done
xdotool keyup Right
for _ in $(seq 4); do
  tap space
done
kill -TERM "$GAME_PID"
wait_game_exit 120
[ "$GAME_CODE" = 0 ] || fail "the recording game ended with code $GAME_CODE"

head -n1 "$recording" | grep -qx 'oath replay 2' || fail "the recording has no header: $(head -n3 "$recording")"
grep -q '^seed -\?[0-9]*$' "$recording" || fail "the recording has no seed"
grep -q '^[0-9]* key down right$' "$recording" || fail "the recording has no right arrow: $(cat "$recording")"
grep -q '^[0-9]* key down space$' "$recording" || fail "the recording has no space"
grep -q '^end [0-9]*$' "$recording" || fail "the recording has no end line"
echo "ok: the session was recorded ($(grep -c key "$recording") key events, $(tail -n1 "$recording"))"

# The last autosave is the talk's: it shows the hero moved from his start at x = 560.
hero_x=$(autosaved_hero_x)
[ "${hero_x:-0}" -gt 560 ] || fail "the session's last autosave is not a talk's: the hero stands at x = $hero_x"
# The replay plays on a private copy of the slots: the player's folder gets no autosave back, and
# the final state shows the hero where the session's talk left him.
mv "$game/save/save9.sav" "$WORK/session9.sav"
(cd "$game" && ASAN_OPTIONS=detect_leaks=0 "$GAME_EXE" --replay "$recording" --final "$WORK/final.sav" \
  </dev/null >"$game/.out" 2>"$game/.err") || fail "the replay ended with code $?: $(cat "$game/.err")"
[ -e "$game/save/save9.sav" ] && fail "the replay wrote the player's autosave"
[ "$(stat -c %s "$WORK/final.sav")" = "$SAVE_SIZE" ] || fail "the final state is no save file"
final_field() { od -An -t d4 -j $((OBJECTS_AT + 101 * 40 + ($1 - 1) * 4)) -N 4 "$WORK/final.sav" | tr -d ' '; }
final_x=$(( $(final_field 1) * 40 + $(final_field 4) ))
[ "$final_x" = "$hero_x" ] || fail "the replay's hero stands at x = $final_x, the session's talk at x = $hero_x"
echo "ok: the replay left the player's slots alone and ended with the hero where the session's talk had him"
