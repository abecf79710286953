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

}  // namespace

int main(int argc, char** argv) {
  plat::HeadlessConfig config;
  std::string script_path;
  std::string exercise_course;
  int exercise_number = 0;
  bool report_keys = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--at" && i + 1 < argc) {
      if (!ParseAt(argv[++i], config)) return Usage();
    } else if (arg == "--shots" && i + 1 < argc) {
      config.shot_dir = argv[++i];
    } else if (arg == "--tones" && i + 1 < argc) {
      config.tone_log = argv[++i];
    } else if (arg == "--keys-taken") {
      report_keys = true;
    } else if (arg == "--hercules") {
      config.hercules = true;
    } else if (arg == "--exercise" && i + 2 < argc) {
      exercise_course = argv[++i];
      exercise_number = std::atoi(argv[++i]);
      if ((exercise_course != "thai" && exercise_course != "english") || exercise_number < 1) return Usage();
    } else if (script_path.empty() && (arg == "-" || arg[0] != '-')) {
      script_path = arg;
    } else {
      return Usage();
    }
  }
  if (script_path.empty()) return Usage();

  std::stringstream text;
  if (script_path == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream in(script_path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "kltt-replay: cannot read %s\n", script_path.c_str());
      return 66;
    }
    text << in.rdbuf();
  }
  std::string error;
  if (!plat::ParseKeyScript(text.str(), config, error)) {
    std::fprintf(stderr, "kltt-replay: %s: %s\n", script_path.c_str(), error.c_str());
    return 65;
  }
  plat::UseHeadlessBackend(config);

  if (exercise_course.empty()) {
    const int code = RunTutor();
    // How far the script got: a run that ended early left keys unused.
    if (report_keys) std::printf("keys taken: %zu of %zu\n", plat::HeadlessKeysTaken(), config.keys.size());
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
  const Course course = exercise_course == "thai" ? Course::Thai : Course::English;
  RunExercise(course, static_cast<int16_t>(exercise_number));
  return 0;
}
