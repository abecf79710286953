// What the browser backend offers: the tutor drawn to the page's canvas, keys
// from the page, Web Audio tones and the browser's clock. No Emscripten types
// here.
#pragma once

namespace plat {

// Makes the page's canvas the screen and sends every file change to the
// browser's storage.
void UseWebBackend();
// Tells the page that the tutor has ended with this exit code.
void WebProgramEnded(int code);

}  // namespace plat
