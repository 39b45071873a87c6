#!/usr/bin/env bash
# The real game in a real window, its menus played with keys. First run: the game folder's script
# is replaced by one whose opening entry names the hero, gives him a potion and loads the village;
# escape opens the in-game menu, "Save 2" is chosen and saved (save/save1.sav), escape closes the
# menu and the hero walks to the farm boy and talks to him, whose autosave (save/save9.sav) shows
# the walking view taking keys again. Second run: the opening entry names the hero otherwise and
# opens the title menu with "startmenu"; "Load" and "Game 1" bring the first run's save back, and
# the autosave of the entry run after the menu shows the loaded hero and map.
source "$(dirname "$0")/xvfb_session.sh"
start_display

SAVE_SIZE=130942
MAP_AT=105          # the map grid, 171 x 171 four-byte cells
MAP_SIZE=116964
OBJECTS_AT=119121   # object rows -100 to 140, ten four-byte fields each
HERO_ROW=1
# The hero starts at cell (14, 13) and walks right until the farm boy at cell 17 stops him: his
# left edge then stands one cell (40 pixels) short of the boy's.
HERO_STOPS_AT_X=640

game=$(fresh_game menu)
slot="$game/save/save1.sav"
autosave="$game/save/save9.sav"
rm -f "$game"/save/*.sav
cat > "$game/script1" <<'SCRIPT'
entry 0
setpeople 1 down 1 1
setpeople 1 down 2 2
setpeople 1 down 3 3
setpeople 1 right 1 7
setpeople 1 right 2 9
setpeople 1 right 3 7
playersprite 1 1
player 1 Rowan
player 2 none
player 3 none
setexperience 1 4770
giveitem potion 1
pminx 0
pminy 40
pmaxx 560
pmaxy 520
chfile 1
objset 1 1 14
objset 1 2 13
focus
end
entry 16
end
The file goes on after the last entry.
SCRIPT

size_of() {
  stat -c %s "$1" 2>/dev/null
}
# name_in FILE: member 1's name, the first 7 bytes, NULs dropped
name_in() {
  head -c 7 "$1" 2>/dev/null | tr -d '\0'
}
# hero_x FILE: the hero's x in pixels (cell x 40 + offset)
hero_x() {
  local at=$((OBJECTS_AT + (HERO_ROW + 100) * 40))
  local cell offset
  cell=$(od -An -t d4 -j "$at" -N 4 "$1" | tr -d ' ')
  offset=$(od -An -t d4 -j $((at + 12)) -N 4 "$1" | tr -d ' ')
  echo $((cell * 40 + offset))
}
focus() {
  xdotool windowfocus "$1" 2>/dev/null
  xdotool mousemove --window "$1" 320 240 2>/dev/null
}

# --- First run: save from the in-game menu -----------------------------------------------------
whole() { [ "$(size_of "$1")" = "$SAVE_SIZE" ]; }
start_game "$game"
win=$(game_window)
[ -n "$win" ] || fail "no window titled 'Oath of the Vale'"
focus "$win"

# Escape opens the menu once the walking view reads it; the menu's first 30 passes take no
# escape. Right three times reaches "Save"; down chooses "Save 2", which space writes to slot 1.
tap Escape
for key in Right Right Right Down; do
  alive
  tap "$key"
done
# Browsing only reads the slots: neither gets a file before it is saved.
if [ -e "$game/save/save0.sav" ] || [ -e "$slot" ]; then fail "browsing \"Save 1\" or \"Save 2\" made a slot file"; fi
tap space
wait_for "\"Save 2\" did not write a whole $slot" 120 whole "$slot"
[ "$(head -c 7 "$slot" | od -An -c | tr -s ' ')" = " R o w a n \0 \0" ] ||
  fail "the save does not start with the hero's name: $(head -c 7 "$slot" | od -An -c)"
if [ -e "$game/save/save0.sav" ]; then fail "\"Save 1\" was written though only browsed"; fi
echo "ok: \"Save 2\" in the in-game menu wrote save/save1.sav ($SAVE_SIZE bytes, hero Rowan)"

# Escape closes the menu once its first 30 passes are over: each settle is read in a later pass
# than the one before, so 30 of them outlast the guard. The hero then walks right to the farm
# boy, and space talks to him, which autosaves with the hero where the boy stopped him.
for _ in $(seq 30); do
  settle
done
tap Escape
alive
xdotool keydown Right
talked=""
deadline=$((SECONDS + 120))
while [ "$SECONDS" -lt "$deadline" ]; do
  alive
  sleep 0.3
  rm -f "$autosave"
  tap space
  if whole "$autosave" && [ "$(hero_x "$autosave")" = "$HERO_STOPS_AT_X" ]; then
    talked=yes
    break
  fi
done
xdotool keyup Right
[ -n "$talked" ] || fail "after the menu closed the hero did not walk to the boy and talk to him"
settle
alive
stop_game
echo "ok: escape closed the menu; the hero walked to the boy and the game still runs"

# --- Second run: the title menu loads the slot -------------------------------------------------
cat > "$game/script1" <<'SCRIPT'
entry 0
playersprite 1 1
player 1 Nobody
startmenu
script 5
end
entry 5
end
The file goes on after the last entry.
SCRIPT
rm -f "$autosave"
start_game "$game"
win=$(game_window)
[ -n "$win" ] || fail "no window titled 'Oath of the Vale' on the second start"
wait_for "no autosave from entry 0 of the second start" 120 whole "$autosave"
focus "$win"

# Down chooses "Load", space opens the list, down chooses "Game 1", space loads it. The entry
# goes on with "script 5", whose autosave holds what was loaded.
for key in Down space Down space; do
  alive
  tap "$key"
done
loaded() { whole "$autosave" && [ "$(name_in "$autosave")" = "Rowan" ]; }
wait_for "\"Game 1\" was not loaded: no autosave names Rowan" 120 loaded
map_of() {
  tail -c +$((MAP_AT + 1)) "$1" | head -c $MAP_SIZE
}
cmp -s <(map_of "$slot") <(map_of "$autosave") ||
  fail "the map after loading \"Game 1\" is not the saved one"
settle
alive
stop_game
echo "ok: startmenu's \"Load\" and \"Game 1\" brought back the saved hero and map; the game still runs"
