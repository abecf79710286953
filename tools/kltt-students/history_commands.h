// kltt-students: the typed-line history as a table or CSV, and the class
// report as one HTML file.
#pragma once

#include <string>
#include <vector>

struct HistoryCommand {
  bool history = false;  // --history
  bool csv = false;      // with --csv
  std::string student;   // --student NAME (UTF-8 as typed)
  std::string since;     // --since YYYY-MM-DD
  std::string report;    // --report FILE.html (absolute once the folder is entered)
  bool open = false;     // --open: the report in the default browser
  std::string today;     // --today YYYY-MM-DD (the report's day; default: the clock's)
};

// Takes arguments[i] (and its value, moving i on) when it is one of the options
// above; false for any other argument.
bool TakeHistoryOption(const std::vector<std::string>& arguments, size_t& i, HistoryCommand& command);
// Checks the options that were given; the usage error, or "" when they go
// together. Makes the report's path absolute (before the folder is entered).
std::string CheckHistoryCommand(HistoryCommand& command);
bool WantsHistoryCommand(const HistoryCommand& command);
// Runs it in the data folder (the working directory); the exit code.
int RunHistoryCommand(const HistoryCommand& command);

// A CSV field in double quotes, inner quotes doubled; a field a spreadsheet
// would take for a formula (= + - @ tab CR first) gets a ' in front.
std::string CsvField(const std::string& text);
