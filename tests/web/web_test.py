#!/usr/bin/python3
"""The game's web page in headless Chromium, driven over the DevTools protocol.

Builds the page with scripts/web.sh from the game folder of a native build, serves it on
127.0.0.1 and plays it with key presses, judging from the canvas's pixels, the saved files and
the values the page reads from the game's state tables:
  - the first picture equals the desktop game's first picture (its replay) pixel for pixel;
  - from the title menu a new game starts, and holding the right arrow walks the hero;
  - a battle, started at the developer console, is fought and won with key presses;
  - a slot saved at the console is in the browser's storage after the page is loaded again;
  - the title tune plays and Exit ends the game with a note on the page;
  - the keys the page recorded (?record) replay on the desktop game to their end.
Every wait is on something the page shows, with generous limits; the times and the page's
passes per second and work per pass in the battle are printed.

usage: web_test.py SOURCE_DIR NATIVE_BUILD_DIR WORK_DIR
"""
import asyncio
import base64
import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websockets

SAVE_SIZE = 130942
HERO_EXPERIENCE_AT = 23          # member 1's experience, a little-endian double
STATE_MAP, STATE_X, STATE_Y, STATE_BATTLES, STATE_EXPERIENCE, STATE_FRAMES, STATE_TITLE_MENUS = range(7)
TITLE_MENU_SETTLED = 30        # pictures after the title menu opens: it stands still by then
LIMIT = 240                      # seconds for any one wait; a loaded machine is slow, never this slow
STEP_PASSES = 240               # pictures a held arrow is given to move the hero one cell
MEASURED_PASSES = 600           # passes of the battle measured: about six seconds
SLIME_EXPERIENCE = 4             # (attack 6 + defence 2) >> 1

KEYS = {  # DOM key code, code, key
    'right': (39, 'ArrowRight', 'ArrowRight'), 'left': (37, 'ArrowLeft', 'ArrowLeft'),
    'up': (38, 'ArrowUp', 'ArrowUp'), 'down': (40, 'ArrowDown', 'ArrowDown'),
    'space': (32, 'Space', ' '), 'return': (13, 'Enter', 'Enter'), 'escape': (27, 'Escape', 'Escape'),
    'backquote': (192, 'Backquote', '`'),
}


class Failure(Exception):
    pass


def fail(text):
    raise Failure(text)


def read_bmp_rgb(path):
    """The pixels of a 24- or 32-bit BMP as rows of (r, g, b), top row first."""
    data = open(path, 'rb').read()
    if data[:2] != b'BM':
        fail(f'{path} is no BMP')
    offset = struct.unpack_from('<I', data, 10)[0]
    width, height = struct.unpack_from('<ii', data, 18)
    bits = struct.unpack_from('<H', data, 28)[0]
    if bits not in (24, 32):
        fail(f'{path}: {bits} bits a pixel')
    step = bits // 8
    pitch = (width * step + 3) & ~3
    rows = []
    for y in range(abs(height)):
        source = y if height < 0 else abs(height) - 1 - y
        start = offset + source * pitch
        row = data[start:start + width * step]
        rows.append(bytes(b for x in range(width) for b in (row[x * step + 2], row[x * step + 1], row[x * step])))
    return width, abs(height), rows


def native_pictures(oath, game, work):
    """The desktop game's first picture and its title menu, from a replay of no keys."""
    replay = os.path.join(work, 'title.replay')
    first = os.path.join(work, 'native-first.bmp')
    menu = os.path.join(work, 'native-title-menu.bmp')
    # A recording's shot names a picture inside the game folder; it is moved out once written.
    shot = f'web-test-title-menu-{os.getpid()}.bmp'
    with open(replay, 'w') as f:
        f.write(f'oath replay 2\nseed 1\nwait until title within 3000\nwait {TITLE_MENU_SETTLED}\nshot {shot}\n')
    env = dict(os.environ, ASAN_OPTIONS='detect_leaks=0')
    run = subprocess.run([oath, '--replay', replay, '--shot', '1', first], cwd=game, env=env,
                         capture_output=True, text=True, timeout=LIMIT)
    if os.path.exists(os.path.join(game, shot)):
        shutil.move(os.path.join(game, shot), menu)
    if run.returncode != 0 or not os.path.exists(first) or not os.path.exists(menu):
        fail(f'the native replay failed ({run.returncode}): {run.stderr.strip()}')
    return read_bmp_rgb(first), read_bmp_rgb(menu)


def same_picture(rgba, native, what):
    """Fails unless the page's RGBA pixels show the native picture exactly."""
    width, height, rows = native
    differ = 0
    first_difference = None
    for y in range(height):
        web_row = rgba[y * width * 4:(y + 1) * width * 4]
        for x in range(width):
            if web_row[x * 4:x * 4 + 3] != rows[y][x * 3:x * 3 + 3]:
                differ += 1
                if first_difference is None:
                    first_difference = (x, y, tuple(web_row[x * 4:x * 4 + 3]), tuple(rows[y][x * 3:x * 3 + 3]))
    if differ:
        fail(f'{what} differs from the desktop game\'s in {differ} pixels; the first at (x, y, page, desktop) = {first_difference}')
    print(f'ok: {what} equals the desktop game\'s ({width} x {height}), pixel for pixel')


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{'.wasm': 'application/wasm', '.js': 'text/javascript', '.data': 'application/octet-stream'})

    def log_message(self, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f'http://127.0.0.1:{server.server_address[1]}/'


def start_chromium(profile):
    browser = shutil.which('chromium') or fail('chromium is not installed')
    process = subprocess.Popen([
        browser, '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--autoplay-policy=no-user-gesture-required', '--disable-renderer-backgrounding',
        '--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows',
        '--window-size=1300,1000', f'--user-data-dir={profile}', '--remote-debugging-port=0', 'about:blank'],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = os.path.join(profile, 'DevToolsActivePort')
    deadline = time.monotonic() + LIMIT
    while time.monotonic() < deadline:
        if process.poll() is not None:
            fail(f'chromium ended with {process.returncode}')
        try:
            lines = open(port_file).read().split('\n')
            if len(lines) >= 2 and lines[0].strip():
                return process, int(lines[0])
        except OSError:
            pass
        time.sleep(0.1)  # the file appears once chromium listens; nothing else to wait on
    fail('chromium did not open its DevTools port')


class Page:
    """One tab, spoken to over the DevTools protocol."""

    def __init__(self, socket):
        self.socket = socket
        self.next_id = 0
        self.console = []

    async def call(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        await self.socket.send(json.dumps({'id': mine, 'method': method, 'params': params}))
        while True:
            message = json.loads(await asyncio.wait_for(self.socket.recv(), LIMIT))
            if message.get('method') == 'Runtime.consoleAPICalled':
                args = message['params'].get('args', [])
                self.console.append(' '.join(str(a.get('value', a.get('description', ''))) for a in args))
            if message.get('id') == mine:
                if 'error' in message:
                    fail(f'{method}: {message["error"]}')
                return message.get('result', {})

    async def js(self, expression):
        result = await self.call('Runtime.evaluate', expression=expression, returnByValue=True, awaitPromise=True)
        if 'exceptionDetails' in result:
            fail(f'{expression}: {result["exceptionDetails"].get("exception", {}).get("description", result["exceptionDetails"])}')
        return result['result'].get('value')

    async def wait(self, what, expression, limit=LIMIT):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            value = await self.js(expression)
            if value:
                return value
            await asyncio.sleep(0.05)  # between two looks at the page
        fail(f'waited {limit} s for {what} ({expression}); page said: {self.console[-5:]}')

    async def state(self, what):
        return await self.js(f'Module._valeState({what})')

    async def frames_pass(self, count):
        start = await self.state(STATE_FRAMES)
        await self.wait(f'{count} more pictures', f'Module._valeState({STATE_FRAMES}) >= {start + count}')

    async def key(self, name, down):
        code, dom_code, key = KEYS[name] if name in KEYS else (ord(name.upper()), 'Key' + name.upper() if name.isalpha() else 'Digit' + name, name)
        await self.call('Input.dispatchKeyEvent', type='rawKeyDown' if down else 'keyUp',
                        windowsVirtualKeyCode=code, nativeVirtualKeyCode=code, code=dom_code, key=key)

    async def tap(self, name):
        # Held over a few pictures: screens that read held keys see it, as a player's press.
        await self.key(name, True)
        await self.frames_pass(3)
        await self.key(name, False)
        await self.frames_pass(3)

    async def type_line(self, text):
        for ch in text:
            await self.tap('space' if ch == ' ' else ch)
        await self.tap('return')

    async def open_and_start(self, url):
        await self.call('Page.navigate', url=url)
        await self.wait('the page to load the game', 'typeof Module === "object" && Module.valeReady === true')
        box = await self.js('JSON.stringify(document.getElementById("start").getBoundingClientRect())')
        box = json.loads(box)
        x, y = box['x'] + box['width'] / 2, box['y'] + box['height'] / 2
        for kind in ('mousePressed', 'mouseReleased'):
            await self.call('Input.dispatchMouseEvent', type=kind, x=x, y=y, button='left', clickCount=1)
        await self.wait('the game to start', 'Module.valeStarted === true')
        await self.wait('the first picture', f'Module._valeState({STATE_FRAMES}) >= 1')

    async def save_file(self, slot):
        return await self.js(f'''(function () {{
            try {{ var b = FS.readFile("/save/save{slot}.sav"); }} catch (e) {{ return null; }}
            var s = ""; for (var i = 0; i < b.length; i += 8192) s += String.fromCharCode.apply(null, b.subarray(i, i + 8192));
            return btoa(s); }})()''')


# The RGBA bytes of a picture the page kept, in base64.
PIXELS = '''(function (d) {
    var s = "";
    for (var i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
    return btoa(s); })(%s)'''


async def play(url, devtools_port, native):
    times = {}
    targets = json.load(urllib.request.urlopen(f'http://127.0.0.1:{devtools_port}/json/list', timeout=LIMIT))
    target = next(t for t in targets if t.get('type') == 'page')
    async with websockets.connect(target['webSocketDebuggerUrl'], max_size=256 * 1024 * 1024) as socket:
        page = Page(socket)
        await page.call('Runtime.enable')
        await page.call('Page.enable')

        began = time.monotonic()
        await page.open_and_start(url + '?record')
        times['load and first picture'] = time.monotonic() - began

        # The first picture and the title menu, pixel for pixel.
        native_first, native_menu = native
        width, height = native_first[0], native_first[1]
        size = await page.wait('the first picture kept by the page', 'Module.valeFirstFrame && [Module.canvas.width, Module.canvas.height]')
        if size != [width, height]:
            fail(f'the page shows {size[0]} x {size[1]}, the desktop game {width} x {height}')
        same_picture(base64.b64decode(await page.js(PIXELS % 'Module.valeFirstFrame')), native_first, 'the first picture')
        await page.wait('the title menu', f'Module._valeState({STATE_TITLE_MENUS}) > 0')
        await page.js(f'Module.valeCaptureAt = Module._valeState({STATE_FRAMES}) + {TITLE_MENU_SETTLED}')
        await page.wait('the title menu\'s picture', 'Module.valeCaptured !== null')
        same_picture(base64.b64decode(await page.js(PIXELS % 'Module.valeCaptured')), native_menu, 'the title menu')

        # From the title card and menu into a new game: space until the hero walks at home, then
        # the right arrow held walks him.
        began = time.monotonic()
        deadline = time.monotonic() + LIMIT
        moved = False
        while not moved:
            if time.monotonic() > deadline:
                fail(f'the hero never walked right: map {await page.state(STATE_MAP)}, cell {await page.state(STATE_X)}')
            if await page.state(STATE_MAP) != 3:
                await page.tap('space')
                continue
            x = await page.state(STATE_X)
            frames = await page.state(STATE_FRAMES)
            await page.key('right', True)
            # A step takes a few dozen pictures; words still on the screen keep him standing.
            await page.wait('the hero to step right or a while to pass',
                            f'Module._valeState({STATE_X}) > {x} || Module._valeState({STATE_FRAMES}) > {frames + STEP_PASSES}')
            moved = await page.state(STATE_X) > x
            await page.key('right', False)
            if not moved:
                await page.tap('space')  # words still on the screen
        times['title menu to walking'] = time.monotonic() - began
        print(f'ok: a new game from the title menu; holding right walked the hero to cell {await page.state(STATE_X)}')

        # A battle from the console, fought with space: Attack, then the slime.
        began = time.monotonic()
        hx, hy = await page.state(STATE_X), await page.state(STATE_Y)
        experience = await page.state(STATE_EXPERIENCE)
        await page.tap('backquote')
        for line in (f'objset 120 1 {int(hx) + 1}', f'objset 120 2 {int(hy)}', 'objset 120 3 35', 'objset 120 7 0',
                     'enemy 1 slime 120 30 6 2 1 0 240 0', 'enemy 2 none 0 0 0 0 0 0 0 0',
                     'enemy 3 none 0 0 0 0 0 0 0 0'):
            await page.type_line(line)
        for ch in 'battle':
            await page.tap(ch)
        await page.key('return', True)
        await page.wait('the battle to begin', f'Module._valeState({STATE_BATTLES}) > 0')
        await page.key('return', False)
        # The page's measures over a stretch of the battle with no key down: the gauges fill, the
        # slime strikes, the hero's menu waits.
        await page.js('Module.valeResetMeasures()')
        await page.frames_pass(MEASURED_PASSES)
        measures = await page.js('Module.valeMeasures()')
        deadline = time.monotonic() + LIMIT
        while await page.state(STATE_BATTLES) > 0:
            if time.monotonic() > deadline:
                fail('the battle did not end')
            await page.tap('space')
        gained = await page.state(STATE_EXPERIENCE) - experience
        if gained != SLIME_EXPERIENCE:
            fail(f'the battle ended with {gained} experience gained, not {SLIME_EXPERIENCE}: not won')
        times['battle'] = time.monotonic() - began
        print(f'ok: the battle was won with key presses (+{gained:g} experience)')

        # A save at the console, kept over a reload of the page.
        began = time.monotonic()
        syncs = await page.js('Module.valeSync.done')
        await page.type_line('savegame 3')
        saved = await page.wait('slot 3 in the page\'s files', f'''(function () {{
            try {{ return FS.stat("/save/save3.sav").size === {SAVE_SIZE}; }} catch (e) {{ return false; }} }})()''')
        await page.wait('the saves written to the browser\'s storage',
                        f'Module.valeSync.done > {syncs} && !Module.valeSync.running')
        before = base64.b64decode(await page.save_file(3))
        recording = await page.js('Module.valeRecording()')
        if not recording:
            fail('the page kept no recording of its keys')
        saved_experience = struct.unpack_from('<d', before, HERO_EXPERIENCE_AT)[0]
        if saved_experience != experience + SLIME_EXPERIENCE:
            fail(f'slot 3 holds {saved_experience} experience, not the {experience + SLIME_EXPERIENCE} after the battle')
        await page.open_and_start(url)
        after = await page.save_file(3)
        if after is None:
            fail('slot 3 is gone after the page was loaded again')
        if base64.b64decode(after) != before:
            fail('slot 3 changed when the page was loaded again')
        times['save and reload'] = time.monotonic() - began
        print(f'ok: slot 3 ({len(before)} bytes, {saved_experience:g} experience) survived a reload of the page')

        # The title tune plays (as an Ogg recording); Exit on the title menu ends the game, and
        # the page says so.
        await page.wait('the title menu', f'Module._valeState({STATE_TITLE_MENUS}) > 0')
        await page.wait('the title tune', 'typeof SDL === "object" && SDL.music.audio && SDL.music.audio.paused === false')
        for _ in range(3):
            await page.tap('down')
        await page.key('space', True)  # no picture follows Exit: the key goes up after the end
        await page.wait('the game to end', 'Module.valeEndCode === 0')
        await page.key('space', False)
        await page.wait('the note that the game has ended', '!document.getElementById("ended").hidden')
        print('ok: the title tune played; Exit on the title menu ended the game and the page said so')
        return times, measures, recording, saved_experience


def replay_natively(oath, game, work, recording, experience):
    """The page's recording replayed by the desktop game reaches its end; whether it also reaches
    the page's state depends on the page having kept the game's pace, so that is only told."""
    path = os.path.join(work, 'page-session.replay')
    final = os.path.join(work, 'page-session-final.sav')
    with open(path, 'w') as f:
        f.write(recording)
    env = dict(os.environ, ASAN_OPTIONS='detect_leaks=0')
    run = subprocess.run([oath, '--replay', path, '--final', final], cwd=game, env=env,
                         capture_output=True, text=True, timeout=LIMIT)
    if run.returncode != 0:
        fail(f'the page\'s recording did not replay on the desktop ({run.returncode}): {run.stderr.strip()}')
    with open(final, 'rb') as f:
        replayed = struct.unpack_from('<d', f.read(), HERO_EXPERIENCE_AT)[0]
    same = 'the same' if replayed == experience else f'not the same ({replayed:g} against {experience:g}: the page lost pace)'
    print(f'ok: the page\'s recording ({path}) replays on the desktop to its end; the hero\'s experience is {same}')


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    source, native_build, work = sys.argv[1:]
    os.makedirs(work, exist_ok=True)
    oath = os.path.join(native_build, 'oath')
    game = os.path.join(native_build, 'game')
    web = os.path.join(work, 'web')

    began = time.monotonic()
    env = dict(os.environ, VALE_NATIVE_BUILD=native_build, VALE_WEB_BUILD=web)
    build = subprocess.run([os.path.join(source, 'scripts', 'web.sh')], env=env)
    if build.returncode != 0:
        print(f'FAIL: scripts/web.sh ended with {build.returncode}')
        return 1
    build_seconds = time.monotonic() - began

    profile = tempfile.mkdtemp(prefix='vale-chromium-')
    server = browser = None
    try:
        native = native_pictures(oath, game, work)
        server, url = serve(os.path.join(web, 'site'))
        browser, port = start_chromium(profile)
        began = time.monotonic()
        times, measures, recording, experience = asyncio.run(play(url, port, native))
        replay_natively(oath, game, work, recording, experience)
        print(f'web build: {build_seconds:.0f} s; browser part: {time.monotonic() - began:.0f} s')
        for name, seconds in times.items():
            print(f'  {name}: {seconds:.1f} s')
        print(f'in the battle: {measures["passesPerSecond"]:.1f} passes a second over {measures["seconds"]:.1f} s, '
              f'work a pass: median {measures["medianWorkMs"]:.2f} ms, 95th percentile {measures["p95WorkMs"]:.2f} ms')
        return 0
    except Failure as failure:
        print(f'FAIL: {failure}')
        return 1
    finally:
        if browser:
            browser.terminate()
            try:
                browser.wait(timeout=30)
            except subprocess.TimeoutExpired:
                browser.kill()
        if server:
            server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
