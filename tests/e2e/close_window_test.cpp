// Closing the window from any screen ends the tutor in order: the screen
// leaves the way Esc (or Cancel) leaves it, a lesson keeps its progress and
// KLtt.ini is written. On the headless backend a script that runs out is a
// closed window.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/support.h"

namespace {

// Past the title screen and the tip, with one student registered ("ab"
// typed in English mode after Esc switches the editor) and selected.
const char* const WithStudent =
    "key Space Esc\n"
    "key Alt+F Enter\nkey Esc\ntype ab\nkey Enter\n";

struct Case {
  const char* screen;
  std::string keys;
};

TEST(CloseWindowTest, EveryScreenEndsInOrder) {
  const std::string s = WithStudent;
  const Case cases[] = {
      {"title screen", ""},
      {"tip of the day", "key Space\n"},
      {"main screen", "key Space Esc\n"},
      {"open menu", "key Space Esc Alt+R\n"},
      {"exit confirmation", "key Space Esc Alt+X\n"},
      {"line editor", "key Space Esc\nkey Alt+F Enter\ntype dih\n"},
      {"select window", s + "key Alt+F Down Enter\n"},
      {"delete confirmation", s + "key Alt+F Down Down Enter\n"},
      {"rename window", s + "key Alt+F Down Down Down Enter\ntype xy\n"},
      {"lesson page", s + "key Alt+L Enter\n"},
      {"one-student report", s + "key Alt+R Enter\n"},
      {"overall report", s + "key Alt+R Down Enter\n"},
      {"minimum speed", s + "key Alt+O Down Enter Up Up\n"},
      {"menu colour", s + "key Alt+O Down Down Down Enter Right\n"},
      {"erase confirmation", s + "key Alt+O Down Down Enter\n"},
      {"about box", s + "key Alt+T Enter\n"},
      {"tip from the menu", s + "key Alt+T Down Enter\n"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    const std::string before = dir.Read("Student.dtb");
    EXPECT_EQ(testsupport::RunReplay(c.keys), 0) << c.screen << "\n" << dir.Read("replay.err");
    EXPECT_EQ(dir.Read("KLtt.ini").size(), 5u) << c.screen;
    EXPECT_FALSE(dir.Exists("KLtt.ini.new")) << c.screen;
    if (c.keys.rfind(s, 0) == 0) {
      // The student registered before is still there, whatever was open.
      EXPECT_NE(dir.Read("Student.dtb"), before) << c.screen;
      EXPECT_NE(dir.Read("Student.dtb").find("\002ab"), std::string::npos) << c.screen;
    } else {
      EXPECT_EQ(dir.Read("Student.dtb"), before) << "nothing half-typed is registered: " << c.screen;
    }
  }
}

}  // namespace
