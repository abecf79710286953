// Replay scripts: the keys a headless run types, with waits and screenshots.
#include <sstream>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace plat {

bool ParseKeyScript(const std::string& script, HeadlessConfig& config, std::string& error) {
  std::istringstream in(script);
  std::string line;
  int number = 0;
  int pending_wait = 0;
  std::string pending_shot;
  auto add = [&](PcKey key) {
    config.keys.push_back({key, pending_wait, pending_shot});
    pending_wait = 0;
    pending_shot.clear();
  };
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const size_t end = line.find_first_of(" \t", start);
    const std::string command = line.substr(start, end - start);
    const std::string rest = end == std::string::npos ? "" : line.substr(end + 1);
    if (command == "key") {
      std::istringstream names(rest);
      std::string name;
      bool any = false;
      while (names >> name) {
        PcKey key;
        if (!PcKeyFromName(name, key)) return fail("unknown key " + name);
        add(key);
        any = true;
      }
      if (!any) return fail("key needs a name");
    } else if (command == "type") {
      for (char c : rest) {
        PcKey key;
        if (!PcKeyFromChar(c, key)) return fail(std::string("no key types '") + c + "'");
        add(key);
      }
    } else if (command == "wait") {
      char* tail = nullptr;
      const long ms = std::strtol(rest.c_str(), &tail, 10);
      if (tail == rest.c_str() || ms < 0) return fail("wait needs milliseconds");
      pending_wait += static_cast<int>(ms);
    } else if (command == "shot") {
      std::istringstream names(rest);
      std::string name;
      if (!(names >> name)) return fail("shot needs a name");
      if (!pending_shot.empty()) return fail("two shots before one key");
      pending_shot = name;
    } else {
      return fail("unknown command " + command);
    }
  }
  if (!pending_shot.empty()) config.final_shot = pending_shot;
  return true;
}

}  // namespace plat
