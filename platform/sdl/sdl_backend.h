// What the SDL backend offers beyond plat::UseSdlBackend (platform.h); no SDL
// types here.
#pragma once

namespace plat {

// True when SDL's video driver starts, so that opening the screen will not
// stop the program (benchmarks skip without one).
bool SdlVideoAvailable();

}  // namespace plat
