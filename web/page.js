// The page around the game (oath.js, built by emscripten): the click that starts it (a page may
// play sound only after one), the saves kept in the browser's storage, the picture enlarged in
// whole steps, keys kept on the game, a note when the game ends, and the measures of its passes.
'use strict';

var Module = (function () {
  var canvas = document.getElementById('canvas');
  var startButton = document.getElementById('start');
  var endedNote = document.getElementById('ended');
  var stage = document.getElementById('stage');
  // The game reads the picture back often (its pixels and half-transparent panels): a canvas
  // kept in memory answers at once. The first request of a context decides its kind.
  canvas.getContext('2d', { willReadFrequently: true });
  var SAVE_FOLDER = '/save';
  // With ?record in the address the keys are recorded for a replay by the desktop game.
  var RECORDING = '/session.replay';
  var recording = /[?&]record\b/.test(location.search);

  // ---- The picture, in whole steps ----------------------------------------------------------
  function fitPicture() {
    var width = canvas.width || 640, height = canvas.height || 480;
    var scale = Math.max(1, Math.floor(Math.min(stage.clientWidth / width, stage.clientHeight / height)));
    document.documentElement.style.setProperty('--picture-width', width);
    document.documentElement.style.setProperty('--picture-height', height);
    document.documentElement.style.setProperty('--scale', scale);
  }
  window.addEventListener('resize', fitPicture);
  new MutationObserver(fitPicture).observe(canvas, { attributes: true, attributeFilter: ['width', 'height'] });
  fitPicture();

  // ---- Keys stay with the game -----------------------------------------------------------------
  // The keys the game reads would otherwise scroll the page or move the focus away from it.
  var GAME_KEYS = { ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1, ' ': 1, Spacebar: 1,
    Tab: 1, Backspace: 1, PageUp: 1, PageDown: 1, Home: 1, End: 1, F1: 1, F3: 1, F5: 1, F6: 1, F7: 1 };
  var playing = false;
  window.addEventListener('keydown', function (event) {
    if (playing && GAME_KEYS[event.key]) event.preventDefault();
  }, true);
  canvas.addEventListener('mousedown', function () { canvas.focus(); });
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // ---- Saves in the browser's storage ----------------------------------------------------------
  // save/ is the browser's IndexedDB, read back before the game starts; each change of the files
  // is written through, one write at a time (a change during a write is written after it).
  var sync = { running: false, again: false, done: 0, failed: 0 };
  function writeSaves() {
    if (sync.running) { sync.again = true; return; }
    sync.running = true;
    sync.again = false;
    FS.syncfs(false, function (error) {
      sync.running = false;
      if (error) { sync.failed++; console.error('The saves could not be kept: ' + error); } else sync.done++;
      if (sync.again) writeSaves();
    });
  }
  function mountSaves() {
    try { FS.mkdir(SAVE_FOLDER); } catch (e) { /* the game folder brought it */ }
    FS.mount(IDBFS, {}, SAVE_FOLDER);
    addRunDependency('vale-saves');
    FS.syncfs(true, function (error) {
      if (error) console.error('The saves could not be read: ' + error);
      removeRunDependency('vale-saves');
    });
  }
  window.addEventListener('pagehide', function () { if (playing) writeSaves(); });

  // ---- Passes and their work -------------------------------------------------------------------
  // Work is the time the game runs between two of its waits; a pass runs from one picture to the
  // next. measures() tells both since the last reset.
  var measure = { passes: 0, since: 0, awakeSince: 0, work: 0, works: [] };
  function now() { return performance.now(); }
  function resetMeasures() {
    measure.passes = 0; measure.since = now(); measure.awakeSince = now(); measure.work = 0; measure.works = [];
  }
  function measures() {
    var works = measure.works.slice().sort(function (a, b) { return a - b; });
    var seconds = (now() - measure.since) / 1000;
    return {
      passes: measure.passes,
      seconds: seconds,
      passesPerSecond: seconds > 0 ? measure.passes / seconds : 0,
      medianWorkMs: works.length ? works[Math.floor(works.length / 2)] : 0,
      p95WorkMs: works.length ? works[Math.floor(works.length * 0.95)] : 0
    };
  }

  var module = {
    canvas: canvas,
    noInitialRun: true,
    preRun: [mountSaves],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onRuntimeInitialized: function () {
      module.valeReady = true;
      startButton.textContent = 'Click to play';
      startButton.disabled = false;
      startButton.focus();
    },
    onAbort: function (what) { ended('The game stopped: ' + what); },
    valeReady: false,
    valeStarted: false,
    valeEndCode: null,
    valeFirstFrame: null,
    valeCaptureAt: -1,
    valeCaptured: null,
    valeSync: sync,
    valeMeasures: measures,
    // The recording so far, closed with the frame of now when the game still runs; null without ?record.
    valeRecording: function () {
      if (!recording) return null;
      var text;
      try { text = FS.readFile(RECORDING, { encoding: 'utf8' }); } catch (e) { return null; }
      if (!/\nend \d+\n$/.test(text)) text += 'end ' + module._valeState(5) + '\n';
      return text;
    },
    valeResetMeasures: resetMeasures,
    // From the game (web/main_web.cpp and src/platform/host.cpp):
    valePass: function (frame) {
      var t = now();
      measure.work += t - measure.awakeSince;
      measure.awakeSince = t;
      measure.works.push(measure.work);
      if (measure.works.length > 20000) measure.works.splice(0, 10000);
      measure.work = 0;
      measure.passes++;
      // The first picture as the game presented it, and one more when asked (valeCaptureAt), for
      // comparing with the desktop game's.
      if (frame === 1 || frame === module.valeCaptureAt) {
        var pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        if (frame === 1) module.valeFirstFrame = pixels;
        if (frame === module.valeCaptureAt) module.valeCaptured = pixels;
      }
    },
    valeWaits: function (starting) {
      var t = now();
      if (starting) measure.work += t - measure.awakeSince;
      else measure.awakeSince = t;
    },
    valeFilesChanged: writeSaves,
    valeEnded: function (code) {
      ended(code === 0 ? 'The game has ended. Reload the page to play again.'
                       : 'The game ended with an error (code ' + code + '). Reload the page to try again.');
      module.valeEndCode = code;
    }
  };

  function ended(text) {
    playing = false;
    endedNote.textContent = text;
    endedNote.hidden = false;
    canvas.classList.add('ended');
    writeSaves();
  }

  startButton.addEventListener('click', function () {
    if (!module.valeReady || module.valeStarted) return;
    module.valeStarted = true;
    playing = true;
    startButton.hidden = true;
    canvas.focus();
    resetMeasures();
    module.callMain(recording ? ['--record', RECORDING] : []);
  });
  return module;
})();
