/*
 * Parses the settings text line by line into a device list and a key table, starting from the
 * built-in table so that it holds when no key line follows. Malformed entries are dropped without
 * stopping the rest. Each recognised line replaces the earlier value, so the last one wins.
 */
#include "hid/BtnSenseConfig.h"

#include <linux/input-event-codes.h>

#include <charconv>
#include <sstream>

namespace btnsense {
namespace {

std::string Trim(std::string s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep))
    if (std::string t = Trim(part); !t.empty()) out.push_back(std::move(t));
  return out;
}

// The whole string has to be a number: "30x" stops short of the end and an empty string gives an
// error, and both return false.
bool ToInt(const std::string& s, int* out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, *out);
  return ec == std::errc() && p == end;
}

}  // namespace

std::map<int, int> DefaultKeys() {
  std::map<int, int> keys;
  const int evdev[] = {KEY_F13, KEY_F14, KEY_F15, KEY_F16, KEY_F17, KEY_F18, KEY_F19};
  for (int i = 0; i < 7; ++i) keys[evdev[i]] = 81 + i;
  return keys;
}

Config ParseConfig(const std::string& text) {
  Config c;
  c.keys = DefaultKeys();
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = line.substr(eq + 1);
    if (key == "Devices") {
      c.devices = Split(value, ';');
    } else if (key == "Keys") {
      // The line replaces the built-in table rather than adding to it; without one valid pair the
      // table stays empty.
      c.keys.clear();
      for (const std::string& pair : Split(value, ',')) {
        const auto colon = pair.find(':');
        int from = 0, to = 0;
        // "48:86" stores 86 under 48; "1:" has nothing to convert after the colon and is skipped.
        if (colon != std::string::npos && ToInt(Trim(pair.substr(0, colon)), &from) &&
            ToInt(Trim(pair.substr(colon + 1)), &to))
          c.keys[from] = to;
      }
    }
  }
  return c;
}

}  // namespace btnsense
