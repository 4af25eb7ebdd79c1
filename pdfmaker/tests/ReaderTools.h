// Running the real readers the tests check documents with, and looking into
// a PDF's content streams.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace readers {

struct Run {
  int status = -1;
  std::string output;  // stdout and stderr
};

inline Run RunCommand(const std::string& command) {
  Run r;
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  r.status = pclose(p);
  return r;
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// NFKC with all whitespace and byte-order marks removed, through Python's
// unicodedata.
inline std::string Normalised(const std::string& path) {
  return RunCommand("python3 -c 'import sys,unicodedata;"
                    "s=open(sys.argv[1],encoding=\"utf-8\",errors=\"replace\").read().replace(\"\\ufeff\",\"\");"
                    "sys.stdout.write(\"\".join(unicodedata.normalize(\"NFKC\",s).split()))' " +
                    Quote(path))
      .output;
}

// The inflated data of every Flate stream in a PDF.
inline std::vector<std::string> FlateStreams(const std::string& pdf) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = pdf.find("/Filter [/FlateDecode]", at)) != std::string::npos) {
    const size_t len = pdf.rfind("/Length ", at);
    const long length = std::stol(pdf.substr(len + 8));
    const size_t start = pdf.find("stream\n", at) + 7;
    std::string data(1 << 22, '\0');
    uLongf size = data.size();
    if (uncompress(reinterpret_cast<Bytef*>(data.data()), &size,
                   reinterpret_cast<const Bytef*>(pdf.data() + start),
                   static_cast<uLong>(length)) == Z_OK) {
      data.resize(size);
      out.push_back(data);
    }
    at = start;
  }
  return out;
}

inline int Count(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

}  // namespace readers
