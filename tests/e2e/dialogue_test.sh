#!/usr/bin/env bash
# The real game in a real window, played with keys: the hero walks from his start to the farm
# boy, talks to him with space, reads the talk through, and talks to him again. The autosave
# that every script run writes first (save/save9.sav) shows where the hero stood, the story flag
# that the first talk set and the entry that the boy runs since.
source "$(dirname "$0")/xvfb_session.sh"
start_display

SAVE_SIZE=130942
FLAGS_AT=117069     # flag words 0 to 512, four bytes each
OBJECTS_AT=119121   # object rows -100 to 140, ten four-byte fields each
HERO_ROW=1
BOY_ROW=14          # content/maps/village.objects: the farm boy, three cells right of the hero
BOY_FIRST_ENTRY=16
BOY_LATER_ENTRY=27  # the boy's first talk points him here with chgme
TOLD_FLAG=1         # set by the boy's first talk: word 0, bit 1
# The hero starts at cell (14, 13) and walks right until the boy at cell 17 stops him: his left
# edge then stands one cell (40 pixels) short of the boy's.
HERO_STOPS_AT_X=640
HERO_Y=520

# word AT: the little-endian int32 at byte AT of the autosave
word() {
  od -An -t d4 -j "$1" -N 4 "$autosave" 2>/dev/null | tr -d ' '
}

# object_field ROW FIELD (1 cellX, 2 cellY, 3 sprite, 4 offsetX, 5 offsetY, 6 scriptEntry)
object_field() {
  word $((OBJECTS_AT + ($1 + 100) * 40 + ($2 - 1) * 4))
}

hero_x() { echo $(( $(object_field $HERO_ROW 1) * 40 + $(object_field $HERO_ROW 4) )); }
hero_y() { echo $(( $(object_field $HERO_ROW 2) * 40 + $(object_field $HERO_ROW 5) )); }

flag_set() {
  local n=$1
  local w=$(( (2 * n + 15) / 30 ))   # n / 15 rounded to the nearest word
  local b=$(( n % 15 ))
  (( ($(word $((FLAGS_AT + 4 * w))) >> b) & 1 ))
}

# snapshot: the values the checks read, as one line; empty while the file is missing or short
snapshot() {
  [ -f "$autosave" ] && [ "$(stat -c %s "$autosave")" = "$SAVE_SIZE" ] || return 0
  local told=0
  flag_set $TOLD_FLAG && told=1
  echo "$(hero_x) $(hero_y) $told $(object_field $BOY_ROW 6)"
}

# stable_snapshot: a snapshot that reads the same twice, so that a save being written is not taken
stable_snapshot() {
  local a b
  a=$(snapshot)
  sleep 0.3
  b=$(snapshot)
  [ "$a" = "$b" ] && echo "$a"
}

game=$(fresh_game dialogue)
autosave="$game/save/save9.sav"
rm -f "$game"/save/*.sav
start_game "$game"
win=$(game_window)
[ -n "$win" ] || fail "no window titled 'Oath of the Vale'"

# Entry 0 saves before it runs (no map is loaded yet), shows the title card for three seconds
# and loads the village.
whole_autosave() { [ -n "$(snapshot)" ]; }
wait_for "no autosave from entry 0" 120 whole_autosave

# Right stays held from before the village shows: keys are read only once the main loop runs,
# and the hero walks until the boy stops him, however long that takes. Space is tapped now and
# then; it does nothing until the hero touches the boy, and then it starts the talk, whose
# autosave shows the hero where the boy stopped him.
xdotool windowfocus "$win" 2>/dev/null
xdotool mousemove --window "$win" 320 240 2>/dev/null
xdotool keydown Right
first=""
deadline=$((SECONDS + 120))
while [ "$SECONDS" -lt "$deadline" ]; do
  alive
  sleep 0.5
  tap space
  now=$(stable_snapshot)
  if [ -n "$now" ] && [ "${now%% *}" = "$HERO_STOPS_AT_X" ]; then
    first=$now
    break
  fi
done
xdotool keyup Right
[ -n "$first" ] || fail "the hero never talked to the boy; last autosave: $(snapshot)"
[ "$first" = "$HERO_STOPS_AT_X $HERO_Y 0 $BOY_FIRST_ENTRY" ] ||
  fail "first talk: expected hero at $HERO_STOPS_AT_X,$HERO_Y with the flag clear and entry $BOY_FIRST_ENTRY, got: $first"
echo "ok: the hero walked to the boy and the talk began (x y flag entry: $first)"

# Read the talk through: every space turns a page; once the talk is over the next space talks
# to the boy again, and that run's autosave holds what the first talk left behind. A space that
# falls while a page is still being typed is not seen; the next one is.
second=""
deadline=$((SECONDS + 120))
while [ "$SECONDS" -lt "$deadline" ]; do
  alive
  sleep 0.5
  tap space
  now=$(stable_snapshot)
  if [ -n "$now" ] && [ "$(echo "$now" | cut -d' ' -f3)" = "1" ]; then
    second=$now
    break
  fi
done
[ -n "$second" ] || fail "no autosave with flag $TOLD_FLAG set after the talk; last: $(snapshot)"
[ "$second" = "$HERO_STOPS_AT_X $HERO_Y 1 $BOY_LATER_ENTRY" ] ||
  fail "second talk: expected hero at $HERO_STOPS_AT_X,$HERO_Y with the flag set and entry $BOY_LATER_ENTRY, got: $second"
echo "ok: the second talk's autosave holds flag $TOLD_FLAG and the boy's next entry $BOY_LATER_ENTRY"

# The game goes on: the later talk is read through, and the next space talks to the boy again,
# which autosaves once more.
rm -f "$autosave"
deadline=$((SECONDS + 120))
until [ -n "$(stable_snapshot)" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the later talk was not read through to another talk within 120 s"
  alive
  tap space
done
alive
stop_game
echo "ok: the game still runs after the talks"
