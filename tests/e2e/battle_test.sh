#!/usr/bin/env bash
# The real game in a real window, a battle fought with key presses. The game folder's script is
# replaced by one whose opening entry names the hero, loads the village, puts a slime beside him
# and starts a battle; after the battle it runs another entry, whose autosave
# (save/save9.sav) shows what the battle left: the hero's experience, the vanished slime.
source "$(dirname "$0")/xvfb_session.sh"
start_display

SAVE_SIZE=130942
OBJECTS_AT=119121   # object rows -100 to 140, ten four-byte fields each
HERO_EXPERIENCE_AT=23  # member 1's summary: name (7), hp, maxHp, mp, maxMp, experience (8 bytes)
SLIME_ROW=120
# The slime is worth (attack 6 + defence 2) >> 1 = 4 experience.
EXPERIENCE_AFTER=104

game=$(fresh_game battle)
autosave="$game/save/save9.sav"
rm -f "$game"/save/*.sav
cat > "$game/script1" <<'SCRIPT'
entry 0
setpeople 1 down 1 1
setpeople 1 down 2 2
setpeople 1 down 3 3
playersprite 1 1
player 1 hero
player 2 none
player 3 none
setexperience 1 100
pminx 0
pminy 40
pmaxx 560
pmaxy 520
chfile 1
objset 120 1 14
objset 120 2 11
objset 120 3 35
objset 120 7 0
enemy 1 Slime 120 30 6 2 1 0 240 0
enemy 2 none 0 0 0 0 0 0 0 0
enemy 3 none 0 0 0 0 0 0 0 0
battle
script 5
end
entry 5
end
The file goes on after the last entry.
SCRIPT

experience() {
  [ -f "$autosave" ] && [ "$(stat -c %s "$autosave")" = "$SAVE_SIZE" ] || return 0
  od -An -t f8 -j $HERO_EXPERIENCE_AT -N 8 "$autosave" | tr -d ' '
}
slime_sprite() {
  od -An -t d4 -j $((OBJECTS_AT + (SLIME_ROW + 100) * 40 + 8)) -N 4 "$autosave" | tr -d ' '
}
start_game "$game"
win=$(game_window)
[ -n "$win" ] || fail "no window titled 'Oath of the Vale'"
xdotool windowfocus "$win" 2>/dev/null
xdotool mousemove --window "$win" 320 240 2>/dev/null

# Space on the highlighted Attack opens the enemy picker; space again strikes the slime. The hero
# needs one to three blows; the slime's own blows cannot pass his defence. The autosave of entry 5
# is written only once the battle is won.
won=""
deadline=$((SECONDS + 120))
while [ "$SECONDS" -lt "$deadline" ]; do
  alive
  sleep 0.3
  tap space
  exp=$(experience)
  if [ -n "$exp" ] && [ "$(printf '%.0f' "$exp")" = "$EXPERIENCE_AFTER" ]; then
    won=$exp
    break
  fi
done
[ -n "$won" ] || fail "the battle was not won: hero experience in the autosave: $(experience)"
[ "$(slime_sprite)" = "0" ] || fail "the slime's figure is still shown after the victory: sprite $(slime_sprite)"
echo "ok: the battle was won with key presses; the hero has $won experience and the slime is gone"

# Back on the walking view the game goes on: it shows pictures and reads keys.
settle
alive
stop_game
echo "ok: the game still runs after the battle"
