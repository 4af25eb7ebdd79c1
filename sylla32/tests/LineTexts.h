// Texts of the rendered test lines: our own Korean prose, and lines of
// words from the recogniser's word list.
#pragma once

#include <iconv.h>

#include <fstream>
#include <string>
#include <vector>

#include "FontLine.h"
#include "sylla32/sylla32.h"
#include "win/codepage.h"

namespace sylla32_test {

inline std::vector<std::u32string> ProseLines(const std::string& path) {
  std::vector<std::u32string> lines;
  std::ifstream in(path);
  std::string s;
  while (std::getline(in, s))
    if (!s.empty()) lines.push_back(glyph_fonts::FromUtf8(s));
  return lines;
}

// count lines of about `syllables` syllables from the EUC-KR word list (CR LF),
// words taken every `step` entries.
inline std::vector<std::u32string> WordLines(const std::string& path, int count, int syllables, int step) {
  std::vector<std::u32string> lines;
  std::ifstream in(path, std::ios::binary);
  iconv_t cd = iconv_open("UTF-8", "EUC-KR");
  if (!in || cd == reinterpret_cast<iconv_t>(-1)) return lines;
  std::string word;
  std::u32string line;
  for (int i = 0; std::getline(in, word) && static_cast<int>(lines.size()) < count; ++i) {
    if (!word.empty() && word.back() == '\r') word.pop_back();
    if (word.empty() || i % step != 0) continue;
    std::string utf8(word.size() * 2, '\0');
    char* ip = word.data();
    char* op = utf8.data();
    size_t il = word.size(), ol = utf8.size();
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) continue;
    utf8.resize(utf8.size() - ol);
    if (!line.empty()) line += U' ';
    line += glyph_fonts::FromUtf8(utf8);
    if (static_cast<int>(line.size()) >= syllables) {
      lines.push_back(line);
      line.clear();
    }
  }
  iconv_close(cd);
  return lines;
}

// Edit distance between two texts without their spaces, and the reference
// length. Full-width ASCII forms count as their ASCII characters (the
// recogniser's symbol classes are full-width; its final clean-up folds them).
inline std::pair<int, int> CharErrors(const std::u32string& ref, const std::u32string& hyp) {
  const auto fold = [](const std::u32string& s) {
    std::u32string out;
    for (char32_t c : s) {
      if (c >= 0xFF01 && c <= 0xFF5E) c = c - 0xFF01 + 0x21;
      if (c != U' ') out += c;
    }
    return out;
  };
  const std::u32string a = fold(ref), b = fold(hyp);
  std::vector<int> prev(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j)
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    std::swap(prev, cur);
  }
  return {prev[b.size()], static_cast<int>(a.size())};
}

// The text of a result chain (a blank for each character with spaces before it).
inline std::u32string ResultText(const _regioninfo* r) {
  std::string euc;
  for (; r != nullptr; r = r->next)
    for (const ResultLine* l = r->first; l != nullptr; l = l->next)
      for (const ResultChar* c = l->first; c != nullptr; c = c->next) {
        if (c->spaces > 0) euc += ' ';
        if (c->codes[0] == 0) continue;
        euc += static_cast<char>(c->codes[0] & 0xFF);
        if (c->codes[0] >> 8) euc += static_cast<char>(c->codes[0] >> 8);
      }
  const std::u16string u = win::ToUtf16(euc, 949);
  return std::u32string(u.begin(), u.end());
}

}  // namespace sylla32_test
