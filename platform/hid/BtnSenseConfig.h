// The settings of the BtnSense library: input devices to read and the key
// table that maps evdev key codes to button codes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace btnsense {

struct Config {
  std::vector<std::string> devices;
  std::map<int, int> keys;  // evdev key code -> button code
};

// The built-in key table: KEY_F13 .. KEY_F19 give 81 .. 87.
std::map<int, int> DefaultKeys();

// Reads "Devices=" and "Keys=" lines; other lines and malformed pairs are
// skipped. A missing Keys line keeps the built-in table.
Config ParseConfig(const std::string& text);

}  // namespace btnsense
