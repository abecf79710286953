// The committed fonts are what tools/fontgen makes from the installed X11
// fonts, byte for byte (needs pcf2bdf, xfonts-thai-manop, xfonts-intl-asian
// and xfonts-base; skipped without them).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, with no error raised.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FontGenerator, RegeneratesTheCommittedFonts) {
  const fs::path fonts = "/usr/share/fonts/X11/misc";
  for (const char* f : {"thai8x20.pcf.gz", "8x13.pcf.gz", "8x13B.pcf.gz", "thai24.pcf.gz"})
    if (!fs::exists(fonts / f)) GTEST_SKIP() << "source font " << f << " not installed";
  if (std::system("command -v pcf2bdf > /dev/null 2>&1") != 0) GTEST_SKIP() << "no pcf2bdf";

  const fs::path source = KLTT_SOURCE_DIR;
  // The process id keeps runs going on at the same time out of each other's folder; ids get
  // reused, so leftovers are cleared first.
  const fs::path out = fs::path(KLTT_BINARY_DIR) / ("fontgen-test-" + std::to_string(::getpid()));
  fs::remove_all(out);
  // The single quotes keep a path with spaces one shell word.
  const std::string command = "'" + (source / "tools/fontgen/regenerate.sh").string() + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  for (const char* file : {"screen/font_tables.cpp", "data/Font1.Big", "data/Font2.Big"}) {
    const std::string made = ReadAll(out / file);
    // Without this, a file missing on both sides would compare equal, "" to "".
    EXPECT_FALSE(made.empty()) << file;
    EXPECT_TRUE(made == ReadAll(source / file)) << file << " differs from what the tool makes";
  }
  // After a mismatch the folder stays, so the made files can be compared with the committed ones.
  if (!::testing::Test::HasFailure()) fs::remove_all(out);
}

}  // namespace
