// kltt-replay: the whole tutor on the headless backend, typed by a key
// script, writing screenshots; exits with the tutor's own exit code.
//
//   kltt-replay [--at "YYYY-MM-DD HH:MM:SS"] [--shots DIR] [--tones FILE]
//               [--hercules] [--exercise thai|english N] [--keys-taken] SCRIPT
//
// SCRIPT is a file of commands ("-" reads standard input); see
// plat::ParseKeyScript. The tutor runs in the current directory.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

#include "lessons/exercise.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "screen/big_text.h"
#include "screen/markup.h"
#include "shell/settings.h"
#include "shell/tutor.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kltt-replay [--at \"YYYY-MM-DD HH:MM:SS\"] [--shots DIR] [--tones FILE] [--hercules]\n"
               "                   [--exercise thai|english N] [--keys-taken] SCRIPT\n");
  return 64;
}

bool ParseAt(const char* text, plat::HeadlessConfig& config) {
  int y, mo, d, h, mi, s;
  if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
  config.date = {static_cast<uint16_t>(y), static_cast<uint8_t>(mo), static_cast<uint8_t>(d)};
  config.start_ms = ((h * 60LL + mi) * 60 + s) * 1000;
  return true;
}

// What the command line asks for.
struct Options {
  plat::HeadlessConfig config;
  std::string script_path;
  std::string exercise_course;  // "thai" or "english": one exercise on its own
  int exercise_number = 0;
  bool report_keys = false;
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--at" && i + 1 < argc) {
      if (!ParseAt(argv[++i], o.config)) return false;
    } else if (arg == "--shots" && i + 1 < argc) {
      o.config.shot_dir = argv[++i];
    } else if (arg == "--tones" && i + 1 < argc) {
      o.config.tone_log = argv[++i];
    } else if (arg == "--keys-taken") {
      o.report_keys = true;
    } else if (arg == "--hercules") {
      o.config.hercules = true;
    } else if (arg == "--exercise" && i + 2 < argc) {
      o.exercise_course = argv[++i];
      o.exercise_number = std::atoi(argv[++i]);
      if ((o.exercise_course != "thai" && o.exercise_course != "english") || o.exercise_number < 1) return false;
    } else if (o.script_path.empty() && (arg == "-" || arg[0] != '-')) {
      o.script_path = arg;
    } else {
      return false;
    }
  }
  return !o.script_path.empty();
}

// The script's text from its file, or from standard input for "-".
bool ReadScript(const std::string& path, std::string& text) {
  std::stringstream s;
  if (path == "-") {
    s << std::cin.rdbuf();
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    s << in.rdbuf();
  }
  text = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  plat::HeadlessConfig& config = options.config;
  const std::string& script_path = options.script_path;

  std::string text;
  if (!ReadScript(script_path, text)) {
    std::fprintf(stderr, "kltt-replay: cannot read %s\n", script_path.c_str());
    return 66;
  }
  std::string error;
  if (!plat::ParseKeyScript(text, config, error)) {
    std::fprintf(stderr, "kltt-replay: %s: %s\n", script_path.c_str(), error.c_str());
    return 65;
  }
  // The script is held once, by the backend.
  const size_t key_count = config.keys.size();
  plat::UseHeadlessBackend(std::move(config));

  if (options.exercise_course.empty()) {
    const int code = RunTutor();
    // How far the script got: a run that ended early left keys unused.
    if (options.report_keys) std::printf("keys taken: %zu of %zu\n", plat::HeadlessKeysTaken(), key_count);
    return code;
  }

  // One exercise on its own, on a lesson screen cleared to the main body.
  ResetRunState();
  PrepareFonts();
  LoadBigFonts();
  plat::OpenScreen();
  ReadSettings();
  plat::SetFillColour(7);
  plat::Bar(0, 0, plat::MaxX(), plat::MaxY());
  const Course course = options.exercise_course == "thai" ? Course::Thai : Course::English;
  RunExercise(course, static_cast<int16_t>(options.exercise_number));
  return 0;
}
