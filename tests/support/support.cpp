#include "tests/support/support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "screen/big_text.h"
#include "screen/markup.h"
#include "shell/tutor.h"

namespace fs = std::filesystem;

namespace testsupport {

std::vector<plat::ScriptedKey> Keys(const std::string& script) {
  plat::HeadlessConfig config;
  std::string error;
  EXPECT_TRUE(plat::ParseKeyScript(script, config, error)) << error;
  return config.keys;
}

TempDir::TempDir(bool copy_data) {
  static int counter = 0;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "fixture";
  for (char& c : name)
    if (c == '/' || c == ' ') c = '_';
  const fs::path base = fs::path(KLTT_BINARY_DIR) / "test-work";
  path_ = (base / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter))).string();
  fs::remove_all(path_);
  fs::create_directories(path_);
  if (copy_data) {
    for (const auto& entry : fs::directory_iterator(KLTT_DATA_DIR)) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(path_) / entry.path().filename());
    }
  }
  old_cwd_ = fs::current_path().string();
  fs::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::current_path(old_cwd_, ec);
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
  if (fs::exists("Font1.Big") && fs::exists("Font2.Big")) LoadBigFonts();
}

void StartHeadless(const std::string& script) { StartHeadless(Keys(script)); }

int RunReplay(const std::string& script, const std::string& extra_args) {
  {
    std::ofstream out("replay.script", std::ios::binary | std::ios::trunc);
    out << script;
  }
  const std::string command =
      std::string("'") + KLTT_REPLAY + "' " + extra_args + " replay.script > replay.out 2> replay.err";
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int Pixel(int x, int y) { return plat::GetPixel(x, y); }

int CountColour(int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += plat::GetPixel(x, y) == colour;
  return n;
}

std::string Dump(int x1, int y1, int x2, int y2) {
  std::string out;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) out.push_back("0123456789abcdef"[plat::GetPixel(x, y)]);
    out.push_back('\n');
  }
  return out;
}

::testing::AssertionResult MatchesGolden(const std::string& name) {
  const fs::path golden = fs::path(KLTT_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
  const char* update = std::getenv("KLTT_UPDATE_GOLDEN");
  if (!fs::exists(golden) || (update != nullptr && std::string(update) == "1")) {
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
      if (differing++ == 0) {
        first_x = static_cast<int>(i % plat::ScreenWidth);
        first_y = static_cast<int>(i / plat::ScreenWidth);
      }
      diff[i] = 12;
    } else {
      diff[i] = actual[i] == 0 ? 0 : 8;
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  const fs::path out_dir = fs::path(KLTT_BINARY_DIR) / "golden-actual";
  fs::create_directories(out_dir);
  plat::WritePng((out_dir / (name + "-ACTUAL.png")).string());
  plat::WritePng((out_dir / (name + "-DIFF.png")).string(), diff.data());
  return ::testing::AssertionFailure() << differing << " pixels differ from " << golden << ", first at (" << first_x
                                       << ", " << first_y << "); see " << out_dir / (name + "-ACTUAL.png")
                                       << " (renew with KLTT_UPDATE_GOLDEN=1)";
}

}  // namespace testsupport
