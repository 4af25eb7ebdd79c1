/*
 * Writes printf-style diagnostics to stderr, one prefixed line each, cut at 511 characters.
 */
#include "vx/Log.h"

#include <cstdarg>
#include <cstdio>

namespace vx {

void Log(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "vx: %s\n", line);
}

}  // namespace vx
