/*
 * Gives tests a private working folder, a scripted headless tutor and ways to look at its screen.
 * A test usually makes a TempDir first, since fonts, replay files and screenshots are looked up in
 * the current folder; StartHeadless then installs a backend and opens the screen. RecordScreens
 * can wrap that backend, so that each wait stores a copy of the screen before passing the call on.
 * Stored copies go back on the screen through ShowPixels, after which the pixel probes and
 * MatchesGolden work on them as on a live screen. The recorder is one object shared by the whole
 * process.
 */
#include "tests/support/support.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "screen/big_text.h"
#include "screen/markup.h"
#include "shell/tutor.h"

namespace fs = std::filesystem;

namespace testsupport {

std::string CaseName(size_t index, std::string_view text) {
  std::string name = std::to_string(index);
  // Starts true so that the first word is also parted from the index. Only a space or line break
  // opens a gap; other signs just vanish, so "Alt+O" at index 15 gives "15_AltO", not "15_Alt_O".
  bool gap = true;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap) name += '_';
      name += c;
      gap = false;
    } else if (c == ' ' || c == '\n') {
      gap = true;
    }
  }
  return name;
}

// A script that does not parse marks the test as failed but does not stop it; the caller still
// gets whatever keys the config holds.
std::vector<plat::ScriptedKey> Keys(const std::string& script) {
  plat::HeadlessConfig config;
  std::string error;
  EXPECT_TRUE(plat::ParseKeyScript(script, config, error)) << error;
  return config.keys;
}

TempDir::TempDir(bool copy_data) {
  static int counter = 0;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // No test is current while a suite-wide fixture is set up, hence the fallback name.
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "fixture";
  // Names of parameterised tests hold '/', which would otherwise make nested folders.
  for (char& c : name)
    if (c == '/' || c == ' ') c = '_';
  const fs::path base = fs::path(KLTT_BINARY_DIR) / "test-work";
  // The process id keeps test processes running side by side apart, and the counter separates
  // several folders made within one test.
  path_ = (base / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter))).string();
  std::error_code stale;  // a folder a run left that the system cannot remove is reused
  fs::remove_all(path_, stale);
  fs::create_directories(path_);
  if (copy_data) {
    for (const auto& entry : fs::directory_iterator(KLTT_DATA_DIR)) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(path_) / entry.path().filename());
    }
  }
  // Each folder remembers the one it replaced, so nested TempDirs must end in reverse order of
  // their making.
  old_cwd_ = fs::current_path().string();
  fs::current_path(path_);
}

TempDir::~TempDir() {
  // With an error code the calls here report failure without throwing, which a destructor must not
  // do. The working directory is changed back first because Windows does not remove a folder that
  // is in use as one.
  std::error_code ec;
  fs::current_path(old_cwd_, ec);
  // After a failure the folder stays, so its files can be looked at.
  if (!::testing::Test::HasFailure()) fs::remove_all(path_, ec);
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(fs::path(path_) / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(fs::path(path_) / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool TempDir::Exists(const std::string& name) const { return fs::exists(fs::path(path_) / name); }

void StartHeadless(const std::vector<plat::ScriptedKey>& keys) {
  plat::HeadlessConfig config;
  config.keys = keys;
  plat::UseHeadlessBackend(config);
  ResetRunState();
  plat::OpenScreen();
  PrepareFonts();
  // A TempDir made without the data has no big fonts, and tests that need none can still start.
  if (fs::exists("Font1.Big") && fs::exists("Font2.Big")) LoadBigFonts();
}

void StartHeadless(const std::string& script) { StartHeadless(Keys(script)); }

int RunReplay(const std::string& script, const std::string& extra_args) {
  {
    // The inner block closes the stream, so the whole script is on disk before the replay opens
    // it.
    std::ofstream out("replay.script", std::ios::binary | std::ios::trunc);
    out << script;
  }
#ifdef _WIN32
  // cmd.exe takes the outer quotes away.
  const std::string command =
      std::string("\"\"") + KLTT_REPLAY + "\" " + extra_args + " replay.script > replay.out 2> replay.err\"";
  // -1: the shell itself did not start; 9009: the shell did not find the
  // program (both seen under Wine under load, now and then). The replay never
  // ran, so it is started again.
  constexpr int NotFoundByShell = 9009;
  int status = -1;
  for (int attempt = 0; attempt < 3 && (status == -1 || status == NotFoundByShell); ++attempt)
    status = std::system(command.c_str());
  return status;
#else
  const std::string command =
      std::string("'") + KLTT_REPLAY + "' " + extra_args + " replay.script > replay.out 2> replay.err";
  const int status = std::system(command.c_str());
  // The status from system() is packed, so the exit code has to be taken out of it; -1 stands for
  // a shell that did not start or did not exit normally.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
#endif
}

int Pixel(int x, int y) { return plat::GetPixel(x, y); }

// Both corners belong to the rectangle: 0,0 to 1,1 looks at four pixels.
int CountColour(int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += plat::GetPixel(x, y) == colour;
  return n;
}

std::string Dump(int x1, int y1, int x2, int y2) {
  std::string out;
  for (int y = y1; y <= y2; ++y) {
    // The colour is the index into the digits, so it must be 0 to 15; colour 12 prints as "c".
    for (int x = x1; x <= x2; ++x) out.push_back("0123456789abcdef"[plat::GetPixel(x, y)]);
    out.push_back('\n');
  }
  return out;
}

std::vector<uint8_t> ScreenNow() {
  const uint8_t* p = plat::ScreenPixels();
  return std::vector<uint8_t>(p, p + plat::ScreenWidth * plat::ScreenHeight);
}

void ShowPixels(const std::vector<uint8_t>& pixels) {
  plat::SavedImage image;
  image.width = plat::ScreenWidth;
  image.height = plat::ScreenHeight;
  image.pixels = pixels;
  plat::PutImage(0, 0, image);
}

int PixelOf(const std::vector<uint8_t>& pixels, int x, int y) {
  return pixels[static_cast<size_t>(y) * plat::ScreenWidth + x];
}

bool SameArea(const std::vector<uint8_t>& pixels, int x1, int y1, int x2, int y2) {
  const uint8_t* screen = plat::ScreenPixels();
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const size_t at = static_cast<size_t>(y) * plat::ScreenWidth + x;
      if (pixels[at] != screen[at]) return false;
    }
  return true;
}

std::vector<uint8_t> LoadPng(const std::string& name) {
  std::vector<uint8_t> pixels;
  EXPECT_TRUE(plat::ReadPng(name + ".png", pixels)) << name;
  // Callers index the result by screen position without checking, so an unread picture or one of
  // another size is replaced by a full screen of a value no 16-colour pixel has.
  if (pixels.size() != static_cast<size_t>(plat::ScreenWidth * plat::ScreenHeight))
    pixels.assign(static_cast<size_t>(plat::ScreenWidth * plat::ScreenHeight), 0xFF);
  return pixels;
}

namespace {

// What the wrapping functions share: the real backend, the copy with replaced waits, and what was
// seen so far.
struct Recorder {
  const plat::Backend* inner = nullptr;
  plat::Backend wrapped{};
  std::vector<RecordedScreen> screens;
  int keys_taken = 0;
  // A key wait polls once a clock tick: only the first poll of a wait counts.
  bool poll_recorded = false;
  std::function<void(int)> on_key;
};

Recorder& TheRecorder() {
  // Static, because the platform is handed the address of the wrapped backend and RecordScreens
  // later compares against it.
  static Recorder recorder;
  return recorder;
}

void Record(char kind, int value) { TheRecorder().screens.push_back({kind, value, ScreenNow()}); }

}  // namespace

void RecordScreens() {
  Recorder& r = TheRecorder();
  // Wrapping the wrapper would make it call itself.
  if (plat::CurrentBackend() != &r.wrapped) r.inner = plat::CurrentBackend();
  // Copying the whole backend first leaves everything but the three functions replaced below going
  // straight to the real one.
  r.wrapped = *r.inner;
  ClearRecorded();
  r.poll_recorded = false;
  r.on_key = nullptr;
  r.wrapped.wait_key = [](int timeout_ms) {
    Recorder& rec = TheRecorder();
    // Three polls with timeout 0 in a row record one 'w' screen; a wait with another timeout is
    // recorded each time and lets the next poll count again. Taking a key or a delay also ends the
    // run of polls.
    if (timeout_ms != 0 || !rec.poll_recorded) Record('w', timeout_ms);
    rec.poll_recorded = timeout_ms == 0;
    return rec.inner->wait_key(timeout_ms);
  };
  r.wrapped.take_key = [] {
    Recorder& rec = TheRecorder();
    // The index is taken before the count rises, so the first key is 0. The screen is stored
    // before the hook runs, so marks the hook draws show up only in later records.
    const int index = rec.keys_taken++;
    Record('k', index);
    if (rec.on_key) rec.on_key(index);
    rec.poll_recorded = false;
    return rec.inner->take_key();
  };
  r.wrapped.delay = [](int duration_ms) {
    Recorder& rec = TheRecorder();
    Record('d', duration_ms);
    rec.poll_recorded = false;
    rec.inner->delay(duration_ms);
  };
  plat::UseBackend(&r.wrapped);
}

// Leaves the poll flag and the key hook alone: a run of polls already recorded is not recorded
// again after clearing.
void ClearRecorded() {
  Recorder& r = TheRecorder();
  r.screens.clear();
  r.keys_taken = 0;
}

const std::vector<RecordedScreen>& RecordedScreens() { return TheRecorder().screens; }

// The pointers lead into the recorder's own list, so they hold only until the next recorded wait
// or clearing.
std::vector<const RecordedScreen*> Recorded(std::string_view kinds) {
  std::vector<const RecordedScreen*> out;
  for (const RecordedScreen& s : TheRecorder().screens)
    if (kinds.find(s.kind) != std::string_view::npos) out.push_back(&s);
  return out;
}

void ShowRecorded(const RecordedScreen& screen) { ShowPixels(screen.pixels); }

void OnKeyRecorded(std::function<void(int key_index)> hook) { TheRecorder().on_key = std::move(hook); }

::testing::AssertionResult NoClicksIn(int x1, int y1, int x2, int y2) {
  // Probing starts at the given corner and takes every second row and column: from x1 = 5 it asks
  // at 5, 7, 9.
  for (int y = y1; y <= y2; y += 2) {
    for (int x = x1; x <= x2; x += 2) {
      if (plat::ClickAt(x, y).count != 0) return ::testing::AssertionFailure() << "a click at " << x << "," << y;
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult MatchesGolden(const std::string& name) {
  const fs::path golden = fs::path(KLTT_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
  const char* update = std::getenv("KLTT_UPDATE_GOLDEN");
  if (!fs::exists(golden) || (update != nullptr && std::string(update) == "1")) {
    // Asked before writing, since afterwards the file exists either way and a first golden could
    // not be told from a renewed one.
    const bool had = fs::exists(golden);
    if (!plat::WritePng(golden.string())) return ::testing::AssertionFailure() << "cannot write " << golden;
    if (!had) return ::testing::AssertionFailure() << "no golden yet; wrote " << golden << " (look at it)";
    return ::testing::AssertionSuccess();
  }
  std::vector<uint8_t> expected;
  if (!plat::ReadPng(golden.string(), expected)) return ::testing::AssertionFailure() << "cannot read " << golden;
  const uint8_t* actual = plat::ScreenPixels();
  int differing = 0, first_x = -1, first_y = -1;
  std::vector<uint8_t> diff(expected.size(), 0);
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] != actual[i]) {
      // Only the first difference sets the position. Pixels run row by row, so index 2 *
      // ScreenWidth + 5 is x 5, y 2.
      if (differing++ == 0) {
        first_x = static_cast<int>(i % plat::ScreenWidth);
        first_y = static_cast<int>(i / plat::ScreenWidth);
      }
      diff[i] = 12;
    } else {
      // In the difference picture, matching pixels keep 0 where the screen has 0 and become 8
      // elsewhere, so the shapes stay visible around the differing pixels, which are 12.
      diff[i] = actual[i] == 0 ? 0 : 8;
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  const fs::path out_dir = fs::path(KLTT_BINARY_DIR) / "golden-actual";
  fs::create_directories(out_dir);
  // Without a pixel argument the current screen is written; the next call passes the difference
  // picture instead.
  plat::WritePng((out_dir / (name + "-ACTUAL.png")).string());
  plat::WritePng((out_dir / (name + "-DIFF.png")).string(), diff.data());
  return ::testing::AssertionFailure() << differing << " pixels differ from " << golden << ", first at (" << first_x
                                       << ", " << first_y << "); see " << out_dir / (name + "-ACTUAL.png")
                                       << " (renew with KLTT_UPDATE_GOLDEN=1)";
}

}  // namespace testsupport
