#!/usr/bin/env bash
# The game in a web browser. Installs what is missing, builds the content natively (its tools run
# here), renders the tunes to Ogg (a browser plays no MIDI), builds the game with emscripten and
# writes build-web/site/, a folder any static web server can serve:
#   ./scripts/web.sh            build build-web/site/
#   ./scripts/web.sh --serve    build it, then serve it on 127.0.0.1 (port $VALE_WEB_PORT, 8000
#                               unless set) and print the address
# VALE_NATIVE_BUILD names the native build folder whose game folder is used (build/ unless set),
# VALE_WEB_BUILD the folder the web build is made in (build-web/ unless set).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
serve=0
case "${1:-}" in
  --serve) serve=1 ;;
  "") ;;
  *) echo "usage: scripts/web.sh [--serve]" >&2; exit 2 ;;
esac

"$root/scripts/install-deps.sh" --web
started=$SECONDS

# The native content: the game folder that the page packs.
native=${VALE_NATIVE_BUILD:-$root/build}
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVALE_TESTS=OFF >/dev/null
fi
cmake --build "$native" --target game_content -j"$(nproc)"

web=${VALE_WEB_BUILD:-$root/build-web}
game="$web/game"
tunes="$web/tunes"
mkdir -p "$tunes"

# The tunes, rendered with the soundfont the desktop game plays them with, each once: a tune is
# rendered again only when its MIDI file changed. FluidSynth renders past the end of the track,
# until the last notes have died away and two seconds more: NAME.ogg keeps that ring-out for a
# tune played once, NAME.loop.ogg (what "musicloop" plays) ends exactly where the track ends, as
# the tune tool measures it, so that a loop has no hole.
soundfont=/usr/share/sounds/sf2/TimGM6mb.sf2
for mid in "$native"/game/music/*.mid; do
  [ -e "$mid" ] || continue
  name=$(basename "$mid" .mid)
  if [ ! -f "$tunes/$name.loop.ogg" ] || [ "$mid" -nt "$tunes/$name.loop.ogg" ]; then
    raw="$tunes/$name.raw"
    fluidsynth -q -n -i -T raw -O s16 -F "$raw" -r 44100 -g 0.6 "$soundfont" "$mid" >/dev/null
    oggenc -Q -q 3 -r -R 44100 -C 2 -B 16 -o "$tunes/$name.ogg.new" "$raw"
    source="$root/content/music/$name.tune"
    if [ -f "$source" ]; then
      seconds=$("$native/tools/make_tunes" "$source" "$tunes/$name.mid" | sed -n 's/.*, \([0-9.]*\) s$/\1/p')
      rm -f "$tunes/$name.mid"
      frames=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 44100 + 0.5 }')
      head -c $((frames * 4)) "$raw" >"$raw.loop"
      mv "$raw.loop" "$raw"
    fi
    oggenc -Q -q 3 -r -R 44100 -C 2 -B 16 -o "$tunes/$name.loop.ogg.new" "$raw"
    rm -f "$raw"
    mv "$tunes/$name.ogg.new" "$tunes/$name.ogg"
    mv "$tunes/$name.loop.ogg.new" "$tunes/$name.loop.ogg"
  fi
done

# The game folder as it ships: the player's own files of the native folder (saves, screenshots,
# recordings) stay out; the page's save/ is the browser's storage.
rm -rf "$game.new"
cp -r "$native/game" "$game.new"
rm -rf "$game.new/save" "$game.new/screenshots"
find "$game.new" -name '.*' -prune -exec rm -rf {} +
mkdir -p "$game.new/save" "$game.new/music"
cp "$tunes"/*.ogg "$game.new/music/" 2>/dev/null || true
# Only a changed folder is packed again.
if [ -d "$game" ] && diff -r -q "$game" "$game.new" >/dev/null 2>&1; then
  rm -rf "$game.new"
else
  rm -rf "$game"
  mv "$game.new" "$game"
fi

# Debian's emscripten runs on Debian's node modules, also where another node comes first on PATH;
# its cache is its own where the system's cannot be written.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ ! -w /usr/share/emscripten/cache ]; then export EM_CACHE="$web/em-cache"; fi
if [ ! -f "$web/obj/CMakeCache.txt" ]; then
  emcmake cmake -S "$root/web" -B "$web/obj" -DCMAKE_BUILD_TYPE=Release -DVALE_GAME_FOLDER="$game" >/dev/null
fi
nice cmake --build "$web/obj" --target oath -j"$(nproc)"

site="$web/site"
mkdir -p "$site"
for f in oath.js oath.wasm oath.data; do cp "$web/obj/$f" "$site/$f"; done
for f in index.html page.js page.css; do cp "$root/web/$f" "$site/$f"; done
echo "The page is in $site ($((SECONDS - started)) s)"
du -k "$site"/oath.* | while read -r size file; do
  echo "  $(basename "$file"): $size KB, $(gzip -c "$file" | wc -c | awk '{printf "%d", $1 / 1024}') KB gzipped"
done

if [ "$serve" = 1 ]; then
  port=${VALE_WEB_PORT:-8000}
  echo "Serving the game at http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
fi
