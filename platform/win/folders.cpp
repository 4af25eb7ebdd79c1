/*
 * Creates a folder path prefix by prefix, outermost first, and turns the first step that fails
 * into a text for the caller.
 */
#include "win/folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "win/paths.h"

namespace win {

bool MakeDirectories(const std::string& path, std::string& reason) {
  if (path.empty()) {
    reason = "no folder named";
    return false;
  }
  if (DirectoryExists(path)) return true;
  const std::string p = NormalizeSeparators(path);
  // For "/a/b" the loop makes "/a", then "/a/b"; starting at 1 skips the empty prefix before a
  // leading slash.
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      const std::string part = p.substr(0, i);
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
        reason = part + ": " + std::strerror(errno);
        return false;
      }
    }
  }
  if (DirectoryExists(path)) return true;
  reason = p + ": " + std::strerror(ENOTDIR);  // a file holds the name
  return false;
}

}  // namespace win
