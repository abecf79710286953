// The class report: the student files and the typed-line history of the
// data folder in the working directory as one self-contained HTML page
// (inline CSS and SVG, no script, nothing fetched), in Thai and English:
// the class table, each pupil's speed and accuracy over the days with a
// heat map of their misses on the Kedmanee and QWERTY keyboards, and the
// keys the class misses most. It knows no screen of the tutor.
#pragma once

#include <cstdint>
#include <string>

struct ReportDay {
  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
};

// How much of the history went into the report.
struct ClassReportCounts {
  uint64_t rows = 0;            // rows of the pupils shown
  uint64_t rows_elsewhere = 0;  // sound rows of no active pupil (deleted)
  uint64_t lines_skipped = 0;   // lines that were no sound row
  uint64_t bytes_skipped = 0;
  int pupils = 0;
};

// The report of the folder as it is `today` (which decides who has been
// idle for a week).
std::string MakeClassReport(const ReportDay& today, ClassReportCounts& counts);

// Text as HTML text: & < > " ' escaped.
std::string HtmlText(const std::string& utf8);
