// Every page of both delivered courses, drawn as the lesson shows it, stays
// inside the green page area and leaves the renderer in its usual state.
// With KLTT_PAGE_SHOTS=DIR each page is also written there as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lessons/lesson_files.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "screen/markup.h"
#include "tests/support/support.h"

namespace {

struct CourseCase {
  Course course;
  int pages;
  const char* shot_prefix;
};

TEST(CoursePagesTest, EveryPageStaysInsideThePageArea) {
  testsupport::TempDir dir;
  const char* shots = std::getenv("KLTT_PAGE_SHOTS");
  for (const CourseCase& c : {CourseCase{Course::Thai, 90, "thai"}, CourseCase{Course::English, 73, "english"}}) {
    plat::TextFile file;
    plat::OpenTextFile(file, IntroFileName(c.course));
    for (int16_t page = 1; page <= c.pages; ++page) {
      testsupport::StartHeadless("");
      plat::RewindTextFile(file);
      int16_t before = 0;
      ASSERT_TRUE(FindPage(file, page, before)) << "page " << page;
      std::string line;
      int row = 6;
      while (ReadLessonLine(file, line) && !IsPageMarker(line)) {
        if (!IsExerciseMarker(line) && !IsHomeRowMarker(line)) DrawMarkup(10, row, "\0036\x03" + line, true);
        ++row;
        EXPECT_EQ(CurrentFont, 0) << "page " << page << " row " << row - 1 << " leaves the bold font on";
        EXPECT_FALSE(DoubleWidth) << "page " << page << " row " << row - 1 << " leaves double width on";
      }
      EXPECT_LE(row, 18) << "page " << page << " has more than 12 lines";
      // Ink anywhere outside (33, 103)-(602, 380) left the page.
      const int inside = testsupport::CountColour(33, 103, 602, 380, 0);
      const int everywhere = testsupport::CountColour(0, 0, 639, 479, 0);
      EXPECT_EQ(640 * 480 - everywhere, (602 - 33 + 1) * (380 - 103 + 1) - inside)
          << c.shot_prefix << " page " << page << " draws outside the page area";
      if (shots != nullptr) {
        plat::WritePng(std::string(shots) + "/" + c.shot_prefix + "-" + std::to_string(page) + ".png");
      }
    }
    plat::CloseTextFile(file);
  }
}

}  // namespace
