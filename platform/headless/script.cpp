// Replay scripts: the keys a headless run types, with waits and screenshots.
#include <cstdlib>
#include <sstream>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace plat {

namespace {

// The keys read so far, and the wait and the screenshot due before the next
// key. Each command gives its error, or "" when it is sound.
struct ScriptReader {
  HeadlessConfig& config;
  int pending_wait = 0;
  std::string pending_shot;

  // A key or a click, with the wait and the screenshot due before it.
  void Add(ScriptedKey entry) {
    entry.wait_ms = pending_wait;
    entry.shot_before = pending_shot;
    config.keys.push_back(entry);
    pending_wait = 0;
    pending_shot.clear();
  }
  void Add(PcKey key) { Add(ScriptedKey{key, 0, ""}); }

  std::string Key(const std::string& rest) {
    std::istringstream names(rest);
    std::string name;
    bool any = false;
    while (names >> name) {
      PcKey key;
      if (!PcKeyFromName(name, key)) return "unknown key " + name;
      Add(key);
      any = true;
    }
    return any ? "" : "key needs a name";
  }

  std::string Type(const std::string& rest) {
    for (char c : rest) {
      PcKey key;
      if (!PcKeyFromChar(c, key)) return std::string("no key types '") + c + "'";
      Add(key);
    }
    return "";
  }

  // A left click at a screen pixel, in place of a key.
  std::string Click(const std::string& rest) {
    std::istringstream numbers(rest);
    int x = 0, y = 0;
    std::string extra;
    if (!(numbers >> x >> y) || (numbers >> extra)) return "click needs X Y";
    if (x < 0 || y < 0 || x >= ScreenWidth || y >= ScreenHeight) return "click outside the screen";
    Add(ScriptedKey{{0, 0}, 0, "", true, x, y});
    return "";
  }

  std::string Wait(const std::string& rest) {
    char* tail = nullptr;
    const long ms = std::strtol(rest.c_str(), &tail, 10);
    if (tail == rest.c_str() || ms < 0) return "wait needs milliseconds";
    pending_wait += static_cast<int>(ms);
    return "";
  }

  std::string Shot(const std::string& rest) {
    std::istringstream names(rest);
    std::string name;
    if (!(names >> name)) return "shot needs a name";
    if (!pending_shot.empty()) return "two shots before one key";
    pending_shot = name;
    return "";
  }

  std::string Command(const std::string& command, const std::string& rest) {
    if (command == "key") return Key(rest);
    if (command == "type") return Type(rest);
    if (command == "click") return Click(rest);
    if (command == "wait") return Wait(rest);
    if (command == "shot") return Shot(rest);
    return "unknown command " + command;
  }
};

}  // namespace

bool ParseKeyScript(const std::string& script, HeadlessConfig& config, std::string& error) {
  std::istringstream in(script);
  ScriptReader reader{config, 0, ""};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const size_t end = line.find_first_of(" \t", start);
    const std::string command = line.substr(start, end - start);
    const std::string rest = end == std::string::npos ? "" : line.substr(end + 1);
    const std::string what = reader.Command(command, rest);
    if (!what.empty()) {
      error = "line " + std::to_string(number) + ": " + what;
      return false;
    }
  }
  if (!reader.pending_shot.empty()) config.final_shot = reader.pending_shot;
  return true;
}

}  // namespace plat
