// The page around the tutor: one tab at a time on the data, the data folder
// kept in the browser (IndexedDB) between visits, the canvas and its scaling,
// the keys, the sound, full screen, the backup buttons and the offline worker.
// The program (kltt.js, kltt.wasm) calls in through Module.kltt.
'use strict';

(function () {
  const DataDir = '/data';
  const DeliveredDir = '/delivered';
  const LockName = 'kltt-data';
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

  // Everything the program and the tests see of the page.
  const K = {
    quit: false,           // the tutor is told to stop (the page is going away)
    running: false,        // the program has started and not ended
    hasEnded: false,
    exitCode: null,
    waitingForKey: false,  // asleep in a key wait (tests and the benchmark look)
    wakeAt: 0,             // performance.now() when the current sleep times out; 0: no timeout
    firstFrameMs: null,    // when the first screen was shown and the tutor first waited
    askedAt: null,         // when the tutor first waited for a key since the last one
    syncs: 0,              // completed stores of the data folder
    sleeps: 0,             // waits so far (the benchmark counts wake-ups)
    syncing: false,
    stopMessage: '',
    wake: null,
    timer: 0,
    palette: new Uint32Array(16),
  };
  window.kltt = K;

  function setStatus(text) {
    statusLine.textContent = text;
  }

  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  // ---------------------------------------------------------------------------
  // Screen
  // ---------------------------------------------------------------------------

  // The largest whole factor of the display's own pixels that fits; a
  // fraction only when even 1 does not.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const fit = Math.min(stage.clientWidth * ratio / 640, stage.clientHeight * ratio / 480);
    const scale = fit >= 1 ? Math.floor(fit) : fit;
    canvas.style.width = 640 * scale / ratio + 'px';
    canvas.style.height = 480 * scale / ratio + 'px';
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  layout();

  K.open = function (palette) {
    for (let i = 0; i < 16; ++i) {
      const rgb = palette[i];
      K.palette[i] = (0xff000000 | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff)) >>> 0;
    }
    canvas.focus();
  };

  K.present = function (heap, pixels, x1, y1, x2, y2) {
    const w = x2 - x1 + 1;
    const h = y2 - y1 + 1;
    const image = context.createImageData(w, h);
    const out = new Uint32Array(image.data.buffer);
    const palette = K.palette;
    let i = 0;
    for (let y = y1; y <= y2; ++y) {
      let p = pixels + y * 640 + x1;
      for (let x = 0; x < w; ++x) out[i++] = palette[heap[p++] & 15];
    }
    context.putImageData(image, x1, y1);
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

  // Runs the program on from its sleep, here and now.
  function wakeNow() {
    const wakeUp = K.wake;
    if (!wakeUp) return;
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
    if (!K.running || K.quit) return stopRepeat();
    Module._kltt_web_key(repeat.usage, repeat.mods);
    repeat.timer = setTimeout(repeatKey, RepeatPeriodMs);
    keyArrived();
  }

  // A left click or a tap on the picture: the canvas pixel under it, in the
  // tutor's 640x480, goes to the click map (menus, buttons, the window's box).
  canvas.addEventListener('pointerdown', (event) => {
    if (!K.running || K.quit || event.button !== 0) return;
    event.preventDefault();
    canvas.focus();
    startSound();
    const rect = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - rect.left) * 640 / rect.width);
    const y = Math.floor((event.clientY - rect.top) * 480 / rect.height);
    if (x < 0 || y < 0 || x >= 640 || y >= 480) return;
    Module._kltt_web_click(x, y);
    keyArrived();
  });

  window.addEventListener('keydown', (event) => {
    if (!K.running || K.quit) return;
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
    if (K.running && (event.key === 'Alt' || event.key === 'AltGraph')) event.preventDefault();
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

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) {
      if (a[i] !== b[i]) return false;
    }
    return true;
  }

  // What IndexedDB holds, as far as this page knows: name -> {bytes, mtime}.
  // IndexedDB takes a file again only when its time differs from the stored
  // one, so a file changed within the same millisecond as its last store is
  // given a later time here.
  let stored = new Map();
  function snapshotData(bumpChanged) {
    const snapshot = new Map();
    for (const name of dataFiles()) {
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

  // Stores the data folder in IndexedDB; changes made while a store runs are
  // stored by another one after it.
  let syncAgain = false;
  let afterSync = [];
  function storeData(then) {
    if (then) afterSync.push(then);
    if (K.syncing) {
      syncAgain = true;
      return;
    }
    K.syncing = true;
    const waiting = afterSync;
    afterSync = [];
    const snapshot = snapshotData(true);
    fs().syncfs(false, (err) => {
      K.syncing = false;
      if (err) {
        showNotice('เก็บข้อมูลนักเรียนในเบราว์เซอร์นี้ไม่ได้ · The students could not be stored in this browser (' + err + ').');
      } else {
        stored = snapshot;
        ++K.syncs;
        // Students are kept here now: the browser is asked not to clear them
        // when it runs short of room.
        if (K.syncs === 1 && navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
        for (const f of waiting) f();
      }
      if (syncAgain || afterSync.length) {
        syncAgain = false;
        storeData();
      }
    });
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

  function writeJournal() {
    const files = {};
    for (const name of dataFiles()) {
      if (!ProgramFiles.has(name)) files[name] = bytesToBase64(fs().readFile(DataDir + '/' + name));
    }
    try {
      localStorage.setItem(JournalKey, JSON.stringify({files}));
    } catch (e) {
      // No room: the store to IndexedDB is all there is.
    }
  }

  // A journal left by the last visit is newer than (or the same as) what
  // IndexedDB holds.
  function applyJournal() {
    const text = localStorage.getItem(JournalKey);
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
      const bytes = fs().readFile(DeliveredDir + '/' + name);
      if (!exists(to) || (ProgramFiles.has(name) && !sameBytes(bytes, fs().readFile(to)))) {
        fs().writeFile(to, bytes);
        wrote = true;
      }
    }
    return wrote;
  }

  K.filesChanged = function () {
    if (K.quit) return;  // the page is going away: the journal keeps them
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
    storeData();
  }

  K.ended = function (code) {
    programStopped(code);
  };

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
    if (!K.running && !K.hasEnded) return;  // nothing was started here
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

  function startProgram() {
    const FS = fs();
    mendRename(FS);
    FS.mkdir(DataDir);
    FS.mount(FS.filesystems.IDBFS, {}, DataDir);
    FS.syncfs(true, (err) => {
      if (err) {
        showNotice('เบราว์เซอร์นี้เก็บข้อมูลนักเรียนไม่ได้ · This browser does not keep the students here (' + err + ').');
        return;
      }
      stored = snapshotData(false);
      const laidOut = layOutData();
      const journal = applyJournal();
      FS.chdir(DataDir);
      if (laidOut || journal) {
        storeData(() => {
          if (journal) localStorage.removeItem(JournalKey);
        });
      }
      notice.hidden = true;
      setStatus('');
      K.running = true;
      const code = Module.callMain([]);
      // A stop before the first wait (a damaged font, say) comes back here.
      if (!K.wake && !K.hasEnded) programStopped(code);
    });
  }

  window.Module = {
    kltt: K,
    noInitialRun: true,
    print: (text) => console.log(text),
    onAbort: (what) => {
      K.running = false;
      K.hasEnded = true;
      showNotice('โปรแกรมหยุดทำงานโดยไม่คาดคิด · The tutor stopped unexpectedly (' + what + ').\n\n' + Reload);
    },
    printErr: (text) => {
      console.warn(text);
      // The program's own lines: the file-error stop says what failed.
      if (text.startsWith('kltt:') || text.includes('I/O error')) K.stopMessage = text.replace(/^kltt: /, '');
    },
  };

  // The program (kltt.js, after this script) could not be had.
  K.loadFailed = () => showNotice('โหลดโปรแกรมไม่ได้ · The tutor could not be loaded.\n\n' + Reload);

  // ---------------------------------------------------------------------------
  // Backup
  // ---------------------------------------------------------------------------

  // One file: a line naming the format, then for each file its name, a
  // newline, its length in bytes, a newline and the bytes.
  function makeBackup() {
    const parts = [new TextEncoder().encode(BackupMagic)];
    for (const name of dataFiles()) {
      if (ProgramFiles.has(name)) continue;
      const bytes = fs().readFile(DataDir + '/' + name);
      parts.push(new TextEncoder().encode(name + '\n' + bytes.length + '\n'));
      parts.push(bytes);
    }
    return new Blob(parts, {type: 'application/octet-stream'});
  }

  function readBackup(bytes) {
    const magic = new TextEncoder().encode(BackupMagic);
    for (let i = 0; i < magic.length; ++i) {
      if (bytes[i] !== magic[i]) return null;
    }
    const files = [];
    let at = magic.length;
    const line = () => {
      const end = bytes.indexOf(10, at);
      if (end < 0 || end - at > 64) return null;
      const text = new TextDecoder().decode(bytes.subarray(at, end));
      at = end + 1;
      return text;
    };
    while (at < bytes.length) {
      const name = line();
      const size = line();
      // A plain file name: no folder, not the folder itself or its parent.
      const plain = name !== null && /^[A-Za-z0-9_-][A-Za-z0-9._-]*$/.test(name);
      if (!plain || size === null || !/^[0-9]+$/.test(size)) return null;
      const n = Number(size);
      if (at + n > bytes.length || ProgramFiles.has(name)) return null;
      files.push({name, bytes: bytes.slice(at, at + n)});
      at += n;
    }
    return files.some((f) => f.name === 'KLtt.ini') ? files : null;
  }

  document.getElementById('backup-save').addEventListener('click', () => {
    if (!K.running && !K.hasEnded) return;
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
    if (K.running || K.hasEnded) backupInput.click();
  });
  backupInput.addEventListener('change', async () => {
    const file = backupInput.files[0];
    backupInput.value = '';
    if (!file) return;
    const files = readBackup(new Uint8Array(await file.arrayBuffer()));
    if (!files) {
      window.alert('ไฟล์นี้ไม่ใช่ข้อมูลสำรองของโปรแกรม\nThis file is not a backup of the Kelvarind Typing Tutor.');
      return;
    }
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
    localStorage.removeItem(JournalKey);
    K.leaving = true;
    storeData(() => location.reload());
  });

  // The class report, made by the tutor's own code from the students and
  // the typed-line history kept here, offered as one HTML file.
  document.getElementById('class-report').addEventListener('click', () => {
    if (!K.running && !K.hasEnded) return;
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

  // The program loads at once (index.html); the data folder is touched only
  // once this tab holds the lock. A tab that just reloaded may find the old page's hold
  // for a moment; the message comes only when the wait goes on.
  const lockHeld = new Promise((resolve) => {
    if (!navigator.locks) {
      resolve();
      return;
    }
    const otherTab = setTimeout(() => {
      showNotice('โปรแกรมเปิดอยู่แล้วในแท็บหรือหน้าต่างอื่นของเบราว์เซอร์นี้ ใช้แท็บนั้น หรือปิดแท็บนั้น ' +
        'แล้วแท็บนี้จะเริ่มโปรแกรมเอง\n\n' +
        'The Kelvarind Typing Tutor is already open in another tab or window of this browser. ' +
        'Use that one, or close it: this tab starts the tutor when the other one is closed.');
      setStatus('รอแท็บอื่น · Waiting for the other tab');
      K.otherTab = true;
    }, 1000);
    navigator.locks.request(LockName, () => {
      clearTimeout(otherTab);
      notice.hidden = true;
      K.otherTab = false;
      resolve();
      // Held until the page goes.
      return new Promise(() => {});
    });
  });

  window.Module.onRuntimeInitialized = () => lockHeld.then(startProgram);
  setStatus('กำลังโหลด · Loading…');

  // The offline store is filled once the tutor runs, not while it starts.
  K.afterFirstFrame = () => {
    if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
  };
})();
