#!/usr/bin/env bash
# The real game in a real window, driven through the developer console: backquote opens it, lines
# typed at a typist's speed (several keys between two frames) save the game to slots 3 and 4 (the
# files show the console's flag and camera limit), and quit ends the game with exit code 0. The game folder's script is replaced by one
# whose opening entry loads the village and then runs another entry, whose autosave
# (save/save9.sav, flag 30 set) marks the moment the walking view takes the keys.
source "$(dirname "$0")/xvfb_session.sh"
start_display

SAVE_SIZE=130942
FLAGS_AT=117069     # flag words 0 to 512, four bytes each
SCALARS_AT=128761   # 29 scalar words, numbered from 1
MINIMUMPX_WORD=14
READY_FLAG=30       # set by entry 0 just before it hands over to the walking view
CONSOLE_FLAG=40     # set at the console

game=$(fresh_game console)
autosave="$game/save/save9.sav"
rm -f "$game"/save/*.sav
cat > "$game/script1" <<'SCRIPT'
entry 0
setpeople 1 down 1 1
setpeople 1 up 1 4
playersprite 1 1
player 1 hero
player 2 none
player 3 none
pminx 0
pminy 40
pmaxx 560
pmaxy 520
chfile 1
bool 30 = 1
script 5
end
entry 5
end
The file goes on after the last entry.
SCRIPT

# word FILE AT: the little-endian int32 at byte AT of the file
word() {
  od -An -t d4 -j "$2" -N 4 "$1" 2>/dev/null | tr -d ' '
}

# flag_set FILE N: flag N is set in the save file
flag_set() {
  local n=$2
  local w=$(( (2 * n + 15) / 30 ))   # n / 15 rounded to the nearest word
  local b=$(( n % 15 ))
  (( ($(word "$1" $((FLAGS_AT + 4 * w))) >> b) & 1 ))
}

complete() {
  [ -f "$1" ] && [ "$(stat -c %s "$1")" = "$SAVE_SIZE" ]
}

# wait_for_save FILE: up to 120 s for the file to be whole
wait_for_save() {
  wait_for "no whole $1 of $SAVE_SIZE bytes" 120 complete "$1"
}

# type_text TEXT: typed as a typist types, a key every 12 ms, quicker than the game's frames, so
# that keys overlap and several go down and up between two readings of the keys; then every key
# has been read
type_text() {
  xdotool type --delay 12 -- "$1"
  settle
}

# type_line TEXT: the text, then return
type_line() {
  type_text "$1"
  tap Return
}

start_game "$game"
win=$(game_window)
[ -n "$win" ] || fail "no window titled 'Oath of the Vale'"
xdotool windowfocus "$win" 2>/dev/null
xdotool mousemove --window "$win" 320 240 2>/dev/null

ready() { complete "$autosave" && flag_set "$autosave" $READY_FLAG; }
wait_for "entry 0 did not hand over to the walking view" 120 ready

tap grave
type_line "savegame 3"
wait_for_save "$game/save/save3.sav"
flag_set "$game/save/save3.sav" $CONSOLE_FLAG && fail "flag $CONSOLE_FLAG is set in save3.sav before the console set it"
echo "ok: the console opened with backquote and savegame 3 wrote save/save3.sav ($SAVE_SIZE bytes)"

# A camera query changes nothing; a limit typed at the console is stored as typed (a script's
# pminx 5 would store -5).
type_line "pvpx 0"
type_line "pminx 5"
type_line "bool 40 = 1"
type_line "savegame 4"
wait_for_save "$game/save/save4.sav"
flag_set "$game/save/save4.sav" $CONSOLE_FLAG || fail "flag $CONSOLE_FLAG is clear in save4.sav"
minimumpx=$(word "$game/save/save4.sav" $((SCALARS_AT + 4 * (MINIMUMPX_WORD - 1))))
[ "$minimumpx" = "5" ] || fail "minimumpx in save4.sav is $minimumpx, expected 5"
echo "ok: bool 40 = 1 and pminx 5 typed at the console show in save/save4.sav"

# Return runs quit at once: the game ends without reading another key.
type_text "quit"
xdotool keydown Return
wait_game_exit 120
xdotool keyup Return
[ "$GAME_CODE" = "0" ] || fail "the game ended with exit code $GAME_CODE after quit"
echo "ok: quit at the console ended the game with exit code 0"
