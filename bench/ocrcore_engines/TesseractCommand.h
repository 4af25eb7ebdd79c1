// The tesseract command line on a page file, single-threaded, its text read
// from stdout.
#pragma once

#include <QByteArray>
#include <cstdio>
#include <string>

namespace bench {

inline QByteArray RunTesseractCommand(const std::string& png, const std::string& language) {
  const std::string command = "OMP_THREAD_LIMIT=1 tesseract " + png + " stdout -l " + language + " 2>/dev/null";
  QByteArray out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, static_cast<int>(n));
  pclose(p);
  return out;
}

}  // namespace bench
