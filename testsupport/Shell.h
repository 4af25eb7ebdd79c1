// Runs a command line through the shell for the tests that read a tool's
// report (qpdf, pdfinfo, tiffinfo, ...): its standard output, or empty when
// it could not start.
#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

inline std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

}  // namespace testsupport
