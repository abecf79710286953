// The program's side of the page: what web_backend.cpp calls. Each function
// hands over to the page's own object (Module.kltt, set up by kltt-page.js),
// which owns the canvas, the keys, the sound, the storage and the waits.
mergeInto(LibraryManager.library, {
  kltt_js_open: function () {
    Module.kltt.open();
  },

  kltt_js_present: function (pixels, width, height, x1, y1, x2, y2) {
    Module.kltt.present(HEAPU8, pixels, width, height, x1, y1, x2, y2);
  },

  kltt_js_picture: function (x, y, width, height) {
    Module.kltt.picture(x, y, width, height);
  },

  // The one wait: the program is unwound (Asyncify) and the browser runs
  // until the page wakes it.
  kltt_js_sleep: function (timeout_ms, for_key) {
    Asyncify.handleSleep(function (wakeUp) {
      Module.kltt.sleep(timeout_ms, for_key !== 0, wakeUp);
    });
  },

  kltt_js_monotonic_ms: function () {
    return performance.now();
  },

  kltt_js_local_now: function (year, month, day, ms_of_day) {
    var now = new Date();
    HEAP32[year >> 2] = now.getFullYear();
    HEAP32[month >> 2] = now.getMonth() + 1;
    HEAP32[day >> 2] = now.getDate();
    HEAPF64[ms_of_day >> 3] =
      ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 + now.getMilliseconds();
  },

  kltt_js_tone: function (freq_hz) {
    Module.kltt.tone(freq_hz);
  },

  kltt_js_quit_requested: function () {
    return Module.kltt.quit ? 1 : 0;
  },

  kltt_js_files_changed: function () {
    Module.kltt.filesChanged();
  },

  // fsync does not wait here: with Asyncify emscripten's own would store the
  // whole data folder in IndexedDB and sleep meanwhile, so that a file could
  // be left half replaced when the page goes away. The data folder is stored
  // after each completed change instead (kltt_js_files_changed).
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    SYSCALLS.getStreamFromFD(fd);
    return 0;
  },

  kltt_js_ended: function (code) {
    Module.kltt.ended(code);
  },
});
