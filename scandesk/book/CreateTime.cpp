/*
 * Reads the local clock and formats it as the text that identifies a node.
 */
#include "book/CreateTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "win/strings.h"

NodeClock ReadNodeClock() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // Keeps only the part below a full second, 0 to 999.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // std::tm counts years from 1900 and months from 0, hence the two corrections.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     static_cast<int>(ms)};
}

std::u16string FormatCreateTime(const NodeClock& c, int extraMs) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d_%03d", c.year, c.month, c.day, c.hour, c.minute,
                c.second, c.millisecond + extraMs);
  return win::Utf8ToUtf16(text);
}
