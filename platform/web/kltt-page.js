// The page around the tutor: one tab at a time on the data, the data folder
// kept in the browser (IndexedDB) between visits and a warning when it
// cannot be, the canvas and its scaling, the keys (the browser keeps its own
// shortcuts), the sound, full screen, the backup buttons with their checks,
// the offline worker and its "new version" notice, and the notice for a
// device with no keyboard. The program (kltt.js, kltt.wasm) calls in
// through Module.kltt.
'use strict';

(function () {
  const DataDir = '/data';
  const DeliveredDir = '/delivered';
  const JournalKey = 'kltt-journal';
  const BackupMagic = 'KLTT-BACKUP-1\n';
  // Files of the program itself: always the delivered ones, so that a new
  // course reaches the students. Everything else in the data folder (the
  // settings, the student files) is the students' own and is kept.
  const ProgramFiles = new Set(['Intro.thi', 'Exc.thi', 'Intro.ENG', 'Exc.ENG', 'TIP.DAT', 'Font1.Big', 'Font2.Big']);
  // The PC keyboard's repeat: after 500 ms, 10.9 keys a second.
  const RepeatDelayMs = 500;
  const RepeatPeriodMs = 92;
  const SpeakerIdleCloseMs = 3000;
  const SpeakerGain = 0.06;
  const Reload = 'โหลดหน้านี้ใหม่เพื่อเริ่มอีกครั้ง · Reload the page to start again.';
  // A failed store is tried again this often until one gets through.
  const StoreRetryMs = 5000;
  // The typed-line history.
  const HistoryFile = 'Student.his';
  // The files a backup may hold, each at most as large as the tutor ever
  // makes it: the settings (5 bytes), the index (121 buckets of 535 bytes),
  // the data file and its compaction copy (401 records of 64 bytes).
  const ClassFiles = new Map([
    ['KLtt.ini', {most: 5, needed: true}],
    ['Student.idx', {most: 121 * 535, needed: true}],
    ['Student.dtb', {most: 401 * 64, needed: true}],
    ['Student.bak', {most: 401 * 64, needed: false}],
    // The typed-line history: a row of about 100 bytes a line, a year of a
    // large class well under this.
    [HistoryFile, {most: 64 * 1024 * 1024, needed: false}],
  ]);
  // The largest backup: the magic line and each file with its two lines.
  const BackupMost = 64 + [...ClassFiles.values()].reduce((n, f) => n + 2 * 66 + f.most, 0);
  // This build's files under their names on the server (index.html).
  const Build = window.KlttSet || {set: '', files: {}};

  // KeyboardEvent.code (the physical key) to its USB HID usage.
  const UsbUsage = (function () {
    const map = {};
    for (let i = 0; i < 26; ++i) map['Key' + String.fromCharCode(65 + i)] = 4 + i;
    for (let i = 1; i <= 9; ++i) map['Digit' + i] = 29 + i;
    map.Digit0 = 39;
    const named = [
      ['Enter', 40], ['Escape', 41], ['Backspace', 42], ['Tab', 43], ['Space', 44], ['Minus', 45], ['Equal', 46],
      ['BracketLeft', 47], ['BracketRight', 48], ['Backslash', 49], ['IntlHash', 50], ['Semicolon', 51],
      ['Quote', 52], ['Backquote', 53], ['Comma', 54], ['Period', 55], ['Slash', 56], ['CapsLock', 57],
      ['PrintScreen', 70], ['ScrollLock', 71], ['Pause', 72], ['Insert', 73], ['Home', 74], ['PageUp', 75],
      ['Delete', 76], ['End', 77], ['PageDown', 78], ['ArrowRight', 79], ['ArrowLeft', 80], ['ArrowDown', 81],
      ['ArrowUp', 82], ['NumLock', 83], ['NumpadDivide', 84], ['NumpadMultiply', 85], ['NumpadSubtract', 86],
      ['NumpadAdd', 87], ['NumpadEnter', 88], ['Numpad0', 98], ['NumpadDecimal', 99], ['IntlBackslash', 100],
    ];
    for (const [code, usage] of named) map[code] = usage;
    for (let i = 1; i <= 9; ++i) map['Numpad' + i] = 88 + i;
    for (let i = 1; i <= 12; ++i) map['F' + i] = 57 + i;
    return map;
  })();

  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const notice = document.getElementById('notice');
  const statusLine = document.getElementById('status');
  const context = canvas.getContext('2d', {alpha: false});
  const warning = document.getElementById('warning');
  const reloadButton = document.getElementById('reload');

  // Everything the program and the tests see of the page.
  const K = {
    quit: false,           // the tutor is told to stop (the page is going away)
    started: false,        // the program was started (it may be showing its title before running)
    running: false,        // the program has started in its data folder and not ended
    hasEnded: false,
    exitCode: null,
    waitingForKey: false,  // asleep in a key wait (tests and the benchmark look)
    wakeAt: 0,             // performance.now() when the current sleep times out; 0: no timeout
    firstFrameMs: null,    // when the first screen was shown and the tutor first waited
    askedAt: null,         // when the tutor first waited for a key since the last one
    syncs: 0,              // completed stores of the data folder
    failedStores: 0,       // stores that failed (a full quota, say)
    sleeps: 0,             // waits so far (the benchmark counts wake-ups)
    syncing: false,
    stopMessage: '',
    wake: null,
    timer: 0,
    version: Build.set,    // this build's set of files
    place: {x: 0, y: 0, width: 640, height: 480},  // the screen's place in the canvas
    storage: null,         // why the students are not being kept, null while they are
    keyboardMissing: false,
    marks: {script: performance.now()},  // when each step of a start was done (bench/web shows them)
  };
  window.kltt = K;

  function setStatus(text) {
    statusLine.textContent = text;
  }

  // The notice over the picture; kind 'keyboard' is the one for a device
  // with no keyboard, which stays until a key comes.
  function showNotice(text, kind = '') {
    notice.textContent = text;
    notice.dataset.kind = kind;
    notice.hidden = false;
  }

  function hideNotice() {
    if (notice.dataset.kind !== 'keyboard') notice.hidden = true;
  }

  // ---------------------------------------------------------------------------
  // Screen
  // ---------------------------------------------------------------------------

  // The canvas is the whole picture area in the display's own pixels; the
  // program scales the screen into it (sharp, as on the desktop: the
  // largest 4:3 picture, one blended pixel at a straddled edge) and centres
  // it. An area smaller than 640x480 gets a 640x480 canvas shown smaller.
  function layout() {
    if (!K.runtimeReady) return;
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(stage.clientWidth * ratio));
    const height = Math.max(1, Math.round(stage.clientHeight * ratio));
    if (width === K.areaWidth && height === K.areaHeight) return;
    K.areaWidth = width;
    K.areaHeight = height;
    Module._kltt_web_resize(width, height);
    const shown = Math.min(1, width / canvas.width, height / canvas.height);
    canvas.style.width = canvas.width * shown / ratio + 'px';
    canvas.style.height = canvas.height * shown / ratio + 'px';
  }
  new ResizeObserver(layout).observe(stage);
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);

  K.open = function () {
    canvas.focus();
  };

  K.picture = function (x, y, width, height) {
    K.place = {x, y, width, height};
  };

  // The canvas's pixels live in the program's memory: one ImageData over
  // them, made again when the memory or the size changes.
  let image = null;
  K.present = function (heap, pixels, width, height, x1, y1, x2, y2) {
    if (!K.marks.present && x2 >= x1 && K.started) K.marks.present = performance.now();
    if (!image || image.data.buffer !== heap.buffer || image.data.byteOffset !== pixels ||
        image.width !== width || image.height !== height) {
      image = new ImageData(new Uint8ClampedArray(heap.buffer, pixels, width * height * 4), width, height);
    }
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (x2 < x1) return;
    context.putImageData(image, 0, 0, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
  };

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);

  // ---------------------------------------------------------------------------
  // Waits
  // ---------------------------------------------------------------------------

  K.sleep = function (timeoutMs, forKey, wakeUp) {
    if (K.quit) {
      wakeUp();
      return;
    }
    ++K.sleeps;
    K.wake = wakeUp;
    K.waitingForKey = forKey;
    if (K.firstFrameMs === null && forKey) {
      K.firstFrameMs = performance.now();
      K.afterFirstFrame();
    }
    if (forKey && K.askedAt === null) K.askedAt = performance.now();
    K.wakeAt = timeoutMs >= 0 ? performance.now() + timeoutMs : 0;
    if (timeoutMs >= 0) K.timer = setTimeout(wakeNow, timeoutMs);
  };

  // The data folder is laid out and the tutor works in it; until then a
  // wake is held (the tutor shows its title and reads no file of the class).
  let dataReady = false;
  let wakeHeld = false;

  // Runs the program on from its sleep, here and now.
  function wakeNow() {
    const wakeUp = K.wake;
    if (!wakeUp) return;
    if (!dataReady) {
      wakeHeld = true;
      return;
    }
    K.wake = null;
    K.waitingForKey = false;
    K.wakeAt = 0;
    clearTimeout(K.timer);
    K.timer = 0;
    try {
      wakeUp();
    } catch (e) {
      if (!(e && e.name === 'ExitStatus')) throw e;
      // exit() from the program: the file-error stop.
      programStopped(e.status);
    }
  }

  // ---------------------------------------------------------------------------
  // Keyboard
  // ---------------------------------------------------------------------------

  // Keys and clicks go to the program from its start (the title screen)
  // until it ends.
  function takesKeys() {
    return K.started && !K.hasEnded;
  }

  function modifierBits(event) {
    let bits = 0;
    if (event.shiftKey) bits |= 1;
    if (event.ctrlKey) bits |= 2;
    if (event.altKey || event.getModifierState('AltGraph')) bits |= 4;
    if (event.getModifierState('CapsLock')) bits |= 8;
    return bits;
  }

  // A key (or a click's keys) joined the tutor's buffer: its next wait for a
  // key is timed afresh (askedAt), and the program runs on at once.
  function keyArrived() {
    K.askedAt = null;
    wakeNow();
  }

  const repeat = {code: '', usage: 0, mods: 0, timer: 0};

  function stopRepeat() {
    clearTimeout(repeat.timer);
    repeat.timer = 0;
    repeat.code = '';
  }

  function repeatKey() {
    if (!takesKeys() || K.quit) return stopRepeat();
    Module._kltt_web_key(repeat.usage, repeat.mods);
    repeat.timer = setTimeout(repeatKey, RepeatPeriodMs);
    keyArrived();
  }

  // A left click or a tap on the picture: the canvas pixel under it, in the
  // tutor's 640x480, goes to the click map (menus, buttons, the window's box).
  canvas.addEventListener('pointerdown', (event) => {
    if (!takesKeys() || K.quit || event.button !== 0) return;
    event.preventDefault();
    canvas.focus();
    startSound();
    const rect = canvas.getBoundingClientRect();
    const p = K.place;
    const x = Math.floor(((event.clientX - rect.left) * canvas.width / rect.width - p.x) * 640 / p.width);
    const y = Math.floor(((event.clientY - rect.top) * canvas.height / rect.height - p.y) * 480 / p.height);
    if (x < 0 || y < 0 || x >= 640 || y >= 480) return;
    Module._kltt_web_click(x, y);
    keyArrived();
  });

  // The browser's own shortcuts, which the tutor never reads: reload (F5,
  // Ctrl+R), new tab or window, close tab or window, the address bar, zoom,
  // full screen (F11), the developer tools (F12, Ctrl+Shift+I/J/C), the
  // next tab, and anything with the system key (Cmd). The tutor reads the
  // other F-keys, Tab, Backspace, Alt+letter, Ctrl+letter, so those stay.
  const CtrlShortcuts = new Set(['KeyR', 'KeyT', 'KeyW', 'KeyN', 'KeyL', 'Equal', 'Minus', 'Digit0', 'NumpadAdd',
    'NumpadSubtract', 'Numpad0', 'Tab', 'PageUp', 'PageDown', 'F4']);
  const CtrlShiftShortcuts = new Set(['KeyI', 'KeyJ', 'KeyC']);
  function browserShortcut(event) {
    const code = event.code;
    if (event.metaKey || code === 'F5' || code === 'F11' || code === 'F12') return true;
    if (event.altKey && code === 'F4') return true;
    if (!event.ctrlKey || event.altKey) return false;
    return CtrlShortcuts.has(code) || (event.shiftKey && CtrlShiftShortcuts.has(code));
  }

  window.addEventListener('keydown', (event) => {
    if (K.keyboardMissing) keyboardFound();
    if (!takesKeys() || K.quit || browserShortcut(event)) return;
    startSound();
    const usage = UsbUsage[event.code];
    const mods = modifierBits(event);
    if (repeat.code) repeat.mods = mods;  // a held key repeats with the modifiers held now
    if (usage === undefined) {
      // Alt is the tutor's (its menus): not the browser's menu bar.
      if (event.key === 'Alt' || event.key === 'AltGraph') event.preventDefault();
      return;
    }
    if ((usage === 40 || usage === 88) && (mods & 4)) {
      event.preventDefault();
      stopRepeat();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (event.repeat) {
      // The browser's own repeat; ours is the PC's. Still kept from the page
      // when the tutor reads the key.
      if (repeat.code === event.code) event.preventDefault();
      return;
    }
    if (!Module._kltt_web_key(usage, mods)) return;
    event.preventDefault();
    stopRepeat();
    repeat.code = event.code;
    repeat.usage = usage;
    repeat.mods = mods;
    repeat.timer = setTimeout(repeatKey, RepeatDelayMs);
    keyArrived();
  }, true);

  window.addEventListener('keyup', (event) => {
    if (takesKeys() && (event.key === 'Alt' || event.key === 'AltGraph')) event.preventDefault();
    if (event.code === repeat.code) stopRepeat();
    else if (repeat.code) repeat.mods = modifierBits(event);
  }, true);
  window.addEventListener('blur', stopRepeat);

  // ---------------------------------------------------------------------------
  // Sound
  // ---------------------------------------------------------------------------

  // Browsers allow sound once the page has had a key: the speaker is made
  // with the first tone after that, and suspended after a few seconds of
  // silence so that a waiting tutor keeps no audio running.
  const speaker = {allowed: false, context: null, gain: null, oscillator: null, idleTimer: 0};

  function startSound() {
    speaker.allowed = true;
  }

  function makeSpeaker() {
    if (speaker.context || !speaker.allowed || !window.AudioContext) return speaker.context;
    try {
      const ctx = new AudioContext();
      const oscillator = ctx.createOscillator();
      const gain = ctx.createGain();
      oscillator.type = 'square';
      gain.gain.value = 0;
      oscillator.connect(gain).connect(ctx.destination);
      oscillator.start();
      speaker.context = ctx;
      speaker.gain = gain;
      speaker.oscillator = oscillator;
    } catch (e) {
      speaker.context = null;
      speaker.allowed = false;  // no audio here: silent
    }
    return speaker.context;
  }

  K.tone = function (freqHz) {
    const ctx = freqHz > 0 ? makeSpeaker() : speaker.context;
    if (!ctx) return;
    clearTimeout(speaker.idleTimer);
    if (freqHz > 0) {
      if (ctx.state !== 'running') ctx.resume();
      speaker.oscillator.frequency.setValueAtTime(freqHz, ctx.currentTime);
      speaker.gain.gain.setValueAtTime(SpeakerGain, ctx.currentTime);
    } else {
      speaker.gain.gain.setValueAtTime(0, ctx.currentTime);
      speaker.idleTimer = setTimeout(() => ctx.suspend(), SpeakerIdleCloseMs);
    }
  };

  // ---------------------------------------------------------------------------
  // The data folder
  // ---------------------------------------------------------------------------

  function fs() {
    return Module.FS;
  }

  function exists(path) {
    try {
      fs().stat(path);
      return true;
    } catch (e) {
      return false;
    }
  }

  function dataFiles() {
    return fs().readdir(DataDir).filter((n) => n !== '.' && n !== '..' && fs().isFile(fs().stat(DataDir + '/' + n).mode));
  }

  // Four bytes at a time where both start on a word (readFile's arrays do):
  // this runs over the courses at every start, before the program is warm.
  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    let i = 0;
    if (a.byteOffset % 4 === 0 && b.byteOffset % 4 === 0) {
      const words = a.length >> 2;
      const wa = new Uint32Array(a.buffer, a.byteOffset, words);
      const wb = new Uint32Array(b.buffer, b.byteOffset, words);
      for (; i < words; ++i) {
        if (wa[i] !== wb[i]) return false;
      }
      i = words << 2;
    }
    for (; i < a.length; ++i) {
      if (a[i] !== b[i]) return false;
    }
    return true;
  }

  // What IndexedDB holds, as far as this page knows: name -> {bytes, mtime}.
  // IndexedDB takes a file again only when its time differs from the stored
  // one, so a file changed within the same millisecond as its last store is
  // given a later time here.
  let stored = new Map();
  // The program's own files are left out: only the page writes them (as
  // delivered, with a new time).
  function snapshotData(bumpChanged) {
    const snapshot = new Map();
    for (const name of dataFiles()) {
      if (ProgramFiles.has(name)) continue;
      const file = DataDir + '/' + name;
      const bytes = fs().readFile(file);
      let mtime = fs().stat(file).mtime.getTime();
      const old = stored.get(name);
      if (bumpChanged && old && mtime <= old.mtime && !sameBytes(old.bytes, bytes)) {
        mtime = old.mtime + 1;
        fs().utime(file, mtime, mtime);
      }
      snapshot.set(name, {bytes, mtime});
    }
    return snapshot;
  }

  // ---------------------------------------------------------------------------
  // Storage that fails
  // ---------------------------------------------------------------------------

  // While the browser keeps nothing (IndexedDB missing, refused or full, or
  // localStorage refused), the tutor goes on in memory and the pupil is told
  // so, with what to do. A failed store is tried again until one gets
  // through; then the warning goes.
  function storageWarning(why) {
    return 'ความก้าวหน้าของนักเรียนไม่ได้ถูกเก็บไว้ในเบราว์เซอร์นี้ (' + why + ') ใช้โปรแกรมต่อไปได้ ' +
      'แต่ก่อนปิดหน้านี้ให้กด "สำรองข้อมูล" แล้วเก็บไฟล์ที่ได้ไว้\n' +
      'Progress is not being kept in this browser (' + why + '). You can go on working, but before you close ' +
      'this page press "Save backup" and keep the file it gives.';
  }

  function storageFailed(why) {
    K.storage = why;
    warning.textContent = storageWarning(why);
    warning.hidden = false;
  }

  function storageBack() {
    K.storage = null;
    warning.hidden = true;
  }

  function reasonOf(err) {
    if (!err) return 'unknown';
    return err.name && err.message ? err.name + ': ' + err.message : String(err.name || err.message || err);
  }

  // localStorage holds the journal written as the page goes; a browser may
  // refuse it altogether.
  function journalGet() {
    try {
      return localStorage.getItem(JournalKey);
    } catch (e) {
      return null;
    }
  }
  function journalSet(text) {
    try {
      localStorage.setItem(JournalKey, text);
      return true;
    } catch (e) {
      return false;
    }
  }
  function journalClear() {
    try {
      localStorage.removeItem(JournalKey);
    } catch (e) {
      // Nothing was kept there.
    }
  }
  function journalRefused() {
    try {
      localStorage.setItem(JournalKey + '-probe', '1');
      localStorage.removeItem(JournalKey + '-probe');
      return null;
    } catch (e) {
      return 'localStorage ' + reasonOf(e);
    }
  }

  // Stores the data folder in IndexedDB; changes made while a store runs are
  // stored by another one after it. A store that fails is tried again a
  // little later, and at every change. Nothing is stored when the students
  // kept here could not be read at the start (storing would put this
  // visit's files over them).
  let syncAgain = false;
  let afterSync = [];
  let retryTimer = 0;
  let storeNever = false;
  function storeData(then) {
    if (storeNever) {
      if (then) then(false);
      return;
    }
    if (then) afterSync.push(then);
    if (K.syncing) {
      syncAgain = true;
      return;
    }
    clearTimeout(retryTimer);
    retryTimer = 0;
    K.syncing = true;
    const waiting = afterSync;
    afterSync = [];
    const snapshot = snapshotData(true);
    let answered = false;
    const done = (err) => {
      if (answered) return;
      answered = true;
      K.syncing = false;
      if (err) {
        ++K.failedStores;
        storageFailed(reasonOf(err));
        if (!K.leaving) retryTimer = setTimeout(() => storeData(), StoreRetryMs);
      } else {
        stored = snapshot;
        ++K.syncs;
        if (K.storage !== null && !K.journalRefused) storageBack();
        // Students are kept here now: the browser is asked not to clear them
        // when it runs short of room.
        if (K.syncs === 1 && navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
      }
      for (const f of waiting) f(!err);
      if (syncAgain || afterSync.length) {
        syncAgain = false;
        storeData();
      }
    };
    try {
      fs().syncfs(false, done);
    } catch (e) {
      done(e);
    }
  }

  // The students' own files, as base64, kept in localStorage when the page
  // goes away: a store to IndexedDB started then may not finish.
  function bytesToBase64(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  function base64ToBytes(text) {
    const s = atob(text);
    const bytes = new Uint8Array(s.length);
    for (let i = 0; i < s.length; ++i) bytes[i] = s.charCodeAt(i);
    return bytes;
  }

  // Only the files that differ from what the last completed store left in
  // IndexedDB go in (none, mostly: the page goes sooner).
  // Never when the students kept here could not be read: this visit's files
  // must not go over them.
  function writeJournal() {
    if (storeNever) return;
    const files = {};
    let count = 0;
    for (const name of dataFiles()) {
      if (ProgramFiles.has(name)) continue;
      const bytes = fs().readFile(DataDir + '/' + name);
      const old = stored.get(name);
      if (old && sameBytes(old.bytes, bytes)) continue;
      files[name] = bytesToBase64(bytes);
      ++count;
    }
    if (count === 0) {
      journalClear();
      return;
    }
    if (journalSet(JSON.stringify({files}))) return;
    // The history grows with every line typed and a year of it fills far
    // more than localStorage holds: the students and the settings are kept
    // without it (the rows the store did not take are all that is lost).
    // No room even then, or refused: the store to IndexedDB is all there is.
    delete files[HistoryFile];
    if (Object.keys(files).length > 0) journalSet(JSON.stringify({files}));
  }

  // A journal left by the last visit is newer than (or the same as) what
  // IndexedDB holds.
  function applyJournal() {
    const text = journalGet();
    if (!text) return false;
    try {
      const files = JSON.parse(text).files || {};
      for (const name of Object.keys(files)) {
        if (name.includes('/') || ProgramFiles.has(name)) continue;
        fs().writeFile(DataDir + '/' + name, base64ToBytes(files[name]));
      }
    } catch (e) {
      // A damaged journal is dropped; IndexedDB's copy stands.
    }
    return true;
  }

  // Fills the data folder: the program's files from the package every time,
  // the settings and the empty student files only when there are none yet.
  // True when a file was written.
  function layOutData() {
    let wrote = false;
    for (const name of fs().readdir(DeliveredDir)) {
      if (name === '.' || name === '..') continue;
      const to = DataDir + '/' + name;
      const from = DeliveredDir + '/' + name;
      const there = exists(to);
      if (there && !ProgramFiles.has(name)) continue;
      const bytes = fs().readFile(from);
      if (!there || !sameBytes(bytes, fs().readFile(to))) {
        fs().writeFile(to, bytes);
        wrote = true;
      }
    }
    return wrote;
  }

  K.filesChanged = function () {
    if (K.quit || !dataReady) return;  // the page is going away: the journal keeps them
    storeData();
  };

  // ---------------------------------------------------------------------------
  // Start and end
  // ---------------------------------------------------------------------------

  function programStopped(code) {
    K.running = false;
    K.hasEnded = true;
    K.exitCode = code;
    stopRepeat();
    if (speaker.context) speaker.context.suspend();
    if (K.quit) return;
    if (code !== 0) {
      showNotice('โปรแกรมต้องหยุดทำงาน · The tutor had to stop:\n' + (K.stopMessage || 'error ' + code) + '\n\n' + Reload);
    } else {
      showNotice('โปรแกรมจบการทำงานแล้ว · The tutor has ended.\n\n' + Reload);
    }
    // A stop on the title screen, before the data folder was laid out, is
    // stored once it is.
    if (dataReady) storeData();
  }

  K.ended = function (code) {
    programStopped(code);
  };

  // The class kept here is in the data folder, and the tutor has started in
  // it (the buttons that read or replace the class wait for this).
  function classHere() {
    return dataReady && (K.running || K.hasEnded);
  }

  // Ends the tutor the way closing its window does: the open screens leave
  // as Esc leaves them, a lesson keeps its page, the settings are written.
  // All of it runs here and now, before the page goes.
  function endTutor() {
    if (!K.running) return;
    K.quit = true;
    stopRepeat();
    wakeNow();
  }

  function onPageGoing() {
    if (K.leaving) return;
    K.leaving = true;
    // The canvas's store goes now, in the page's last moments, rather than
    // in the teardown that a reload's next page waits for (and no last
    // frame of it is sent).
    canvas.width = 0;
    canvas.height = 0;
    // Nothing of the class was touched here yet.
    if (!dataReady || (!K.running && !K.hasEnded)) return;
    endTutor();
    writeJournal();
    storeData();
  }
  window.addEventListener('pagehide', onPageGoing);
  window.addEventListener('beforeunload', onPageGoing);
  // Back from the browser's page cache, the tutor it held has ended: a fresh
  // start reads what that one stored.
  window.addEventListener('pageshow', (event) => {
    if (event.persisted && K.leaving) location.reload();
  });

  // Emscripten's in-memory rename over an existing file leaves the old file
  // behind in its name table, where it comes back once the new one is
  // removed (a backup loaded after the settings were rewritten would then be
  // written into a file nobody sees). The old file goes first here; nothing
  // runs in between, so the replacement is still all or nothing.
  function mendRename(FS) {
    const rename = FS.rename;
    FS.rename = function (oldPath, newPath) {
      let target = null;
      let source = null;
      try {
        target = FS.lookupPath(newPath).node;
        source = FS.lookupPath(oldPath).node;
      } catch (e) {
        // No old file (or no new one: rename reports that itself).
      }
      if (target && source && target !== source && FS.isFile(target.mode) && FS.isFile(source.mode)) {
        FS.unlink(newPath);
      }
      return rename.call(FS, oldPath, newPath);
    };
  }

  // Emscripten's IndexedDB store loses the error of its transaction (and
  // then waits for ever, or reports a success), and does not hear a
  // transaction that the browser aborts (a full quota, found as it
  // commits). Each store answers here once: the first error or abort of its
  // transaction, or what the store itself says.
  function mendStore(IDBFS) {
    const reconcile = IDBFS.reconcile;
    IDBFS.reconcile = (src, dst, callback) => {
      let answered = false;
      const once = (err) => {
        if (answered) return;
        answered = true;
        callback(err);
      };
      const db = src.type === 'remote' ? src.db : dst.db;
      const transaction = db.transaction;
      db.transaction = function (...args) {
        const t = transaction.apply(this, args);
        t.addEventListener('error', (e) => once((e.target && e.target.error) || t.error || new Error('store failed')));
        t.addEventListener('abort', () => once(t.error || new DOMException('The store was stopped.', 'AbortError')));
        return t;
      };
      try {
        reconcile.call(IDBFS, src, dst, once);
      } finally {
        db.transaction = transaction;
      }
    };
  }

  // What IndexedDB holds of the data folder, in the form Emscripten's IDBFS
  // keeps it (a database named after the folder, one record a path), as
  // index.html read it once the lock was held: {db, keys, values}, or
  // {error} with a reason for the pupil.
  function readStored() {
    const start = window.KlttStart;
    if (!start) return Promise.resolve({error: 'IndexedDB was not opened'});
    return start.stored.then((read) => {
      K.marks.store = performance.now();
      if (!read.error) return read;
      const why = read.error;
      return {error: typeof why === 'string' ? why : 'IndexedDB: ' + reasonOf(why)};
    });
  }

  // Starts the tutor, then lays out the data folder from what IndexedDB
  // holds. The title screen reads nothing of the class (only the big fonts,
  // which are always the delivered ones), so the tutor starts in the
  // delivered folder and shows it while the store is still being read; it
  // is woken for nothing (a key, a timeout) until the data folder is there
  // and is its folder. Without IndexedDB, or when it refuses, the tutor goes
  // on all the same, in memory, with the warning.
  function startProgram() {
    const FS = fs();
    const IDBFS = FS.filesystems.IDBFS;
    mendRename(FS);
    mendStore(IDBFS);
    FS.mkdir(DataDir);
    const dataRead = (readWhy) => {
      // localStorage is first asked here, once the title is up: the title
      // needs nothing of it.
      const journalWhy = journalRefused();
      K.journalRefused = journalWhy !== null;
      if (readWhy !== null) {
        storeNever = true;
        storageFailed(readWhy);
      } else if (journalWhy !== null) {
        storageFailed(journalWhy);
      }
      stored = snapshotData(false);
      const laidOut = layOutData();
      const journal = readWhy === null && applyJournal();
      FS.chdir(DataDir);
      dataReady = true;
      K.marks.data = performance.now();
      if (K.started && !K.hasEnded) K.running = true;
      if (laidOut || journal || K.hasEnded) {
        storeData((ok) => {
          if (ok && journal) journalClear();
        });
      }
      // What came while the folder was being laid out (a key, a timeout).
      if (wakeHeld) {
        wakeHeld = false;
        wakeNow();
      }
    };
    hideNotice();
    setStatus('');
    FS.chdir(DeliveredDir);
    K.started = true;
    K.marks.start = performance.now();
    const code = Module.callMain([]);
    // A stop before the first wait (a damaged font, say) comes back here.
    if (!K.wake && !K.hasEnded) programStopped(code);
    readStored().then((read) => {
      if (read.error) {
        dataRead(read.error);
        return;
      }
      FS.mount(IDBFS, {}, DataDir);
      // IDBFS stores through this same connection from now on, and finds
      // the folder as it would have laid it out itself (paths in order,
      // folders before their files, each with its mode and time).
      IDBFS.dbs[DataDir] = read.db;
      const order = read.keys.map((key, i) => [String(key), read.values[i]]).sort((x, y) => (x[0] < y[0] ? -1 : 1));
      let failure = null;
      for (const [path, entry] of order) {
        if (path !== DataDir && !path.startsWith(DataDir + '/')) continue;
        IDBFS.storeLocalEntry(path, entry, (err) => {
          if (err && !failure) failure = err;
        });
      }
      dataRead(failure ? 'IndexedDB: ' + reasonOf(failure) : null);
    });
  }

  window.Module = {
    kltt: K,
    noInitialRun: true,
    // The program's files under this build's names.
    locateFile: (name, prefix) => (prefix || '') + (Build.files[name] || name),
    // The program compiled as it comes, or from its bytes where that cannot
    // be (a server that sends it under another type); a program that cannot
    // be had at all (the network gone, say) stops the start with the page's
    // message, as a missing script does.
    instantiateWasm: (imports, receive) => {
      const url = Build.files['kltt.wasm'] || 'kltt.wasm';
      const fetched = () => fetch(url, {credentials: 'same-origin'});
      const fromBytes = () => fetched()
        .then((response) => {
          if (!response.ok) throw new Error('kltt.wasm: ' + response.status);
          return response.arrayBuffer();
        })
        .then((bytes) => WebAssembly.instantiate(bytes, imports));
      const streamed = WebAssembly.instantiateStreaming ? WebAssembly.instantiateStreaming(fetched(), imports)
                                                        : Promise.reject(new Error('no streaming compile'));
      streamed.catch(fromBytes).then((made) => receive(made.instance), (why) => window.Module.onAbort(String(why)));
      return {};
    },
    print: (text) => console.log(text),
    onAbort: (what) => {
      const started = K.started;
      K.running = false;
      K.hasEnded = true;
      // Before the start: the program's files could not all be had.
      if (!started) window.klttLoadFailed();
      else showNotice('โปรแกรมหยุดทำงานโดยไม่คาดคิด · The tutor stopped unexpectedly (' + what + ').\n\n' + Reload);
    },
    printErr: (text) => {
      console.warn(text);
      // The program's own lines: the file-error stop says what failed.
      if (text.startsWith('kltt:') || text.includes('I/O error')) K.stopMessage = text.replace(/^kltt: /, '');
    },
  };

  // ---------------------------------------------------------------------------
  // Backup
  // ---------------------------------------------------------------------------

  // One file: a line naming the format, then for each file its name, a
  // newline, its length in bytes, a newline and the bytes. It holds the
  // class files (the settings and the student files) and nothing else.
  function makeBackup() {
    const parts = [new TextEncoder().encode(BackupMagic)];
    for (const name of dataFiles()) {
      if (!ClassFiles.has(name)) continue;
      const bytes = fs().readFile(DataDir + '/' + name);
      parts.push(new TextEncoder().encode(name + '\n' + bytes.length + '\n'));
      parts.push(bytes);
    }
    return new Blob(parts, {type: 'application/octet-stream'});
  }

  // A name or a line as read, with any byte that is not printable ASCII
  // shown by its number.
  function shown(bytes) {
    let text = '';
    for (const b of bytes.subarray(0, 40)) text += b >= 0x20 && b < 0x7f ? String.fromCharCode(b) : '\\x' + b.toString(16).padStart(2, '0');
    return '"' + text + (bytes.length > 40 ? '…' : '') + '"';
  }

  // The backup's files, checked as a whole before anything is used: the
  // format, each name one of the class files, once, each size within what
  // the tutor ever writes for it (a larger entry is refused at its size
  // line, before its bytes), nothing after the last file, and every file
  // the class needs. `bytes` is the start of the file (at most BackupMost
  // and one more byte), `size` its whole size. Gives {files} or {error}.
  function readBackup(bytes, size) {
    const magic = new TextEncoder().encode(BackupMagic);
    for (let i = 0; i < magic.length; ++i) {
      if (bytes[i] !== magic[i]) return {error: 'it does not start as a backup does'};
    }
    const files = [];
    let at = magic.length;
    const line = () => {
      const end = bytes.subarray(at, at + 66).indexOf(10);
      if (end < 0) return null;
      const text = bytes.subarray(at, at + end);
      at += end + 1;
      return text;
    };
    while (at < bytes.length) {
      const nameBytes = line();
      if (nameBytes === null) return {error: 'an entry\'s name is cut short or too long'};
      const name = String.fromCharCode(...nameBytes);
      const kind = ClassFiles.get(name);
      if (!kind) return {error: 'it holds ' + shown(nameBytes) + ', which is no file of a class (a damaged name?)'};
      if (files.some((f) => f.name === name)) return {error: 'it holds ' + name + ' twice'};
      const sizeBytes = line();
      const sizeText = sizeBytes === null ? '' : String.fromCharCode(...sizeBytes);
      if (!/^[0-9]{1,10}$/.test(sizeText)) return {error: 'the size of ' + name + ' is damaged'};
      const n = Number(sizeText);
      if (n > kind.most) return {error: name + ' is ' + n + ' bytes, more than the tutor ever writes (' + kind.most + ')'};
      if (at + n > size) return {error: name + ' is cut short'};
      files.push({name, bytes: bytes.slice(at, at + n)});
      at += n;
    }
    if (size > at) return {error: 'there is more after its last file'};
    for (const [name, kind] of ClassFiles) {
      if (kind.needed && !files.some((f) => f.name === name)) return {error: 'it has no ' + name};
    }
    return {files};
  }

  // The tutor's own program reads the backup's files as it reads a class
  // folder, in a worker (kltt-check.js): {code, message}, code 0 when sound.
  function checkWithTutor(files) {
    return new Promise((resolve) => {
      let worker;
      try {
        worker = new Worker(Build.files['kltt-check.js'] || 'kltt-check.js');
      } catch (e) {
        resolve({code: -1, message: reasonOf(e)});
        return;
      }
      worker.onmessage = (event) => {
        worker.terminate();
        resolve(event.data);
      };
      worker.onerror = (event) => {
        worker.terminate();
        resolve({code: -1, message: event.message || 'the checker could not run'});
      };
      worker.postMessage({program: Build.files['kltt.js'] || 'kltt.js', files: Build.files, entries: files});
    });
  }

  function refuseBackup(fileName, why) {
    window.alert('ไม่ได้ใช้ไฟล์ "' + fileName + '": ไฟล์นี้ไม่ใช่ข้อมูลสำรองของโปรแกรม หรือเสียหาย ' +
      'ข้อมูลนักเรียนในเบราว์เซอร์นี้ยังเหมือนเดิม\n' +
      'The file "' + fileName + '" was not used: it is not a backup of the Kelvarind Typing Tutor, or it is ' +
      'damaged (' + why + '). The class in this browser is as it was.');
    setStatus('');
    canvas.focus();
  }

  document.getElementById('backup-save').addEventListener('click', () => {
    if (!classHere()) return;
    const link = document.createElement('a');
    const stamp = new Date().toISOString().slice(0, 10);
    link.href = URL.createObjectURL(makeBackup());
    link.download = 'kltt-' + stamp + '.kltt';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    canvas.focus();
  });

  const backupInput = document.getElementById('backup-file');
  document.getElementById('backup-load').addEventListener('click', () => {
    if (classHere()) backupInput.click();
  });
  backupInput.addEventListener('change', async () => {
    const file = backupInput.files[0];
    backupInput.value = '';
    if (!file) return;
    if (storeNever || K.storage !== null) {
      window.alert('ตอนนี้เบราว์เซอร์นี้เก็บข้อมูลไม่ได้ จึงใช้ข้อมูลสำรองไม่ได้ ข้อมูลนักเรียนยังเหมือนเดิม\n' +
        'This browser cannot keep anything now, so a backup cannot be loaded. The class is as it was.');
      canvas.focus();
      return;
    }
    // Only the start of a file larger than any backup is read.
    const start = new Uint8Array(await file.slice(0, BackupMost + 1).arrayBuffer());
    const read = readBackup(start, file.size);
    if (read.error) {
      refuseBackup(file.name, read.error);
      return;
    }
    setStatus('กำลังตรวจข้อมูลสำรอง · Checking the backup…');
    const checked = await checkWithTutor(read.files);
    if (checked.code !== 0) {
      refuseBackup(file.name, checked.message || 'error ' + checked.code);
      return;
    }
    setStatus('');
    const files = read.files;
    const question = 'ใช้ข้อมูลสำรอง "' + file.name + '" แทนนักเรียนทุกคนและการตั้งค่าในเบราว์เซอร์นี้?\n' +
      'นักเรียนที่เก็บไว้ที่นี่ตอนนี้จะหายไป\n\n' +
      'Replace every student and the settings in this browser with the backup "' + file.name + '"?\n' +
      'The students kept here now are lost.';
    if (!window.confirm(question)) {
      canvas.focus();
      return;
    }
    // The tutor ends first (writing what it holds), then the backup's files
    // take the place of the students' files, and the page starts afresh.
    endTutor();
    for (const name of dataFiles()) {
      if (!ProgramFiles.has(name)) fs().unlink(DataDir + '/' + name);
    }
    for (const f of files) fs().writeFile(DataDir + '/' + f.name, f.bytes);
    journalClear();
    K.leaving = true;
    storeData((ok) => {
      if (!ok) {
        window.alert('เก็บข้อมูลสำรองในเบราว์เซอร์นี้ไม่ได้ ข้อมูลนักเรียนยังเหมือนเดิม\n' +
          'The backup could not be stored in this browser. The class is as it was.');
      }
      location.reload();
    });
  });

  // The class report, made by the tutor's own code from the students and
  // the typed-line history kept here, offered as one HTML file.
  document.getElementById('class-report').addEventListener('click', () => {
    if (!classHere()) return;
    const at = Module._kltt_class_report();
    const html = Module.HEAPU8.slice(at, at + Module._kltt_class_report_size());
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([html], {type: 'text/html'}));
    link.download = 'class-report-' + new Date().toISOString().slice(0, 10) + '.html';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    canvas.focus();
  });

  // ---------------------------------------------------------------------------
  // One tab at a time, then start
  // ---------------------------------------------------------------------------

  // The program loads at once, and index.html has asked for the lock; the
  // tutor shows its title as soon as it can (the title reads nothing of the
  // class), and the data folder is touched only once this tab holds the
  // lock. A tab that just reloaded may find the old page's hold for a
  // moment; the message comes only when the wait goes on.
  (window.KlttStart ? window.KlttStart.held : Promise.resolve()).then(() => {
    K.marks.lock = performance.now();
    clearTimeout(otherTab);
    if (K.otherTab) {
      hideNotice();
      setStatus('');
    }
    K.otherTab = false;
  });
  const otherTab = setTimeout(() => {
    showNotice('โปรแกรมเปิดอยู่แล้วในแท็บหรือหน้าต่างอื่นของเบราว์เซอร์นี้ ใช้แท็บนั้น หรือปิดแท็บนั้น ' +
      'แล้วแท็บนี้จะเริ่มโปรแกรมเอง\n\n' +
      'The Kelvarind Typing Tutor is already open in another tab or window of this browser. ' +
      'Use that one, or close it: this tab starts the tutor when the other one is closed.');
    setStatus('รอแท็บอื่น · Waiting for the other tab');
    K.otherTab = true;
  }, 1000);

  window.Module.onRuntimeInitialized = () => {
    K.marks.program = performance.now();
    K.runtimeReady = true;
    layout();
    startProgram();
  };
  // A start from the browser's store is over before this would show; the
  // words (and the font they need) wait until the load has taken a while,
  // and are not said over a start that has already failed or another tab's
  // notice.
  setTimeout(() => {
    const saying = !notice.hidden && notice.dataset.kind !== 'keyboard';
    if (!K.started && !K.hasEnded && !saying) setStatus('กำลังโหลด · Loading…');
  }, 300);

  // ---------------------------------------------------------------------------
  // Updates
  // ---------------------------------------------------------------------------

  // The offline store is filled once the tutor runs, not while it starts.
  // The page asks the worker in charge which set it keeps, when the tutor
  // first waits and whenever another worker takes charge; a set other than
  // the page's own is a newer build, complete and in use: the page says so,
  // and a reload brings it (the tutor keeps what closing it keeps).
  function askWorkerSet() {
    const worker = navigator.serviceWorker.controller;
    if (!worker) return;
    const channel = new MessageChannel();
    channel.port1.onmessage = (event) => {
      if (typeof event.data !== 'string' || event.data === Build.set || K.newVersion) return;
      K.newVersion = true;
      setStatus('มีโปรแกรมรุ่นใหม่แล้ว · A new version is ready');
      reloadButton.hidden = false;
    };
    worker.postMessage('kltt-set', [channel.port2]);
  }
  if ('serviceWorker' in navigator) navigator.serviceWorker.addEventListener('controllerchange', askWorkerSet);
  K.afterFirstFrame = () => {
    document.body.classList.remove('starting');
    if (!('serviceWorker' in navigator)) return;
    askWorkerSet();
    navigator.serviceWorker.register('sw.js').catch(() => {});
  };
  reloadButton.addEventListener('click', () => location.reload());

  // ---------------------------------------------------------------------------
  // A device with no keyboard
  // ---------------------------------------------------------------------------

  // A phone or a tablet (touch only, no fine pointer) most likely has no
  // keyboard: the page says the tutor needs one. The first key pressed
  // shows that one is there, and the notice goes.
  const KeyboardNeeded = 'โปรแกรมฝึกพิมพ์นี้ต้องใช้แป้นพิมพ์ ต่อแป้นพิมพ์เข้ากับเครื่องนี้ แล้วกดแป้นใดก็ได้เพื่อเริ่ม\n\n' +
    'This typing tutor needs a keyboard. Attach a keyboard to this device, then press any key to start.';
  function keyboardFound() {
    K.keyboardMissing = false;
    if (notice.dataset.kind === 'keyboard') {
      notice.dataset.kind = '';
      notice.hidden = true;
    }
  }
  if (window.matchMedia && matchMedia('(pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches) {
    K.keyboardMissing = true;
    showNotice(KeyboardNeeded, 'keyboard');
  }
})();
