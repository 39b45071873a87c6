#!/usr/bin/env bash
# The real executable in a real window: title and size, the configured size, and the exit of a
# game folder whose sprite sheet is missing.
source "$(dirname "$0")/xvfb_session.sh"
start_display

game=$(fresh_game default)
rm -f "$game/config.cfg"
start_game "$game"
win=$(game_window)
[ -n "$win" ] || fail "no window titled 'Oath of the Vale'"
size=$(window_size "$win")
[ "$size" = "640x480" ] || fail "default window is $size, not 640x480"
# The game runs on, showing pictures and reading keys.
xdotool windowfocus "$win" 2>/dev/null
settle
alive
stop_game
echo "ok: default window 640x480"

game=$(fresh_game configured)
printf 'xres, 800\nyres, 600\n' > "$game/config.cfg"
start_game "$game"
win=$(game_window)
[ -n "$win" ] || fail "no window with config.cfg"
size=$(window_size "$win")
[ "$size" = "800x600" ] || fail "configured window is $size, not 800x600"
stop_game
echo "ok: configured window 800x600"

game=$(fresh_game nosheet)
rm -f "$game/data/spr2x.bmp"
(cd "$game" && SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout -s KILL 120 "$GAME_EXE" </dev/null >"$game/.out" 2>/dev/null)
code=$?
[ "$code" = "0" ] || fail "missing sheet exit code $code"
[ "$(cat "$game/.out")" = "data/spr2x.bmp.bmp failed to load!" ] || fail "missing sheet printed: $(cat "$game/.out")"
echo "ok: missing sheet line and exit 0"
