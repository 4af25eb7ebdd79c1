// Scores of a reading (see TextScores.h).
#include "TextScores.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <vector>

#include "BookPages.h"

namespace textpages {
namespace {

// The characters of a text without its white space, and what stood before
// each: 0 nothing, 1 a space, 2 a line end.
struct Bare {
  // Both vectors have the same length: before[k] tells what stood in front of chars[k].
  std::vector<uint> chars;
  std::vector<int> before;
};

Bare Strip(const QString& text) {
  Bare out;
  int pending = 0;
  for (uint c : text.toUcs4()) {
    if (c == '\n' || c == '\r') {
      // A line end outranks the spaces around it, since the branch below keeps the larger value.
      // "a b \n c" gives before = 0, 1, 2.
      pending = 2;
    } else if (QChar::isSpace(c)) {
      pending = std::max(pending, 1);
    } else {
      out.chars.push_back(c);
      // The size is tested after the push, so the first character gets 0 even when white space
      // leads the text.
      out.before.push_back(out.chars.size() == 1 ? 0 : pending);
      pending = 0;
    }
  }
  return out;
}

// Pairs (i, j) of equal characters on one least-cost alignment.
std::vector<std::pair<size_t, size_t>> Matches(const std::vector<uint>& a, const std::vector<uint>& b) {
  const size_t n = a.size(), m = b.size();
  // The whole table is kept, because the walk back below needs every row. It takes 4 bytes per
  // cell, so two texts of 5000 characters need about 100 MB.
  std::vector<uint32_t> d((n + 1) * (m + 1));
  const auto at = [&](size_t i, size_t j) -> uint32_t& { return d[i * (m + 1) + j]; };
  for (size_t i = 0; i <= n; ++i) at(i, 0) = static_cast<uint32_t>(i);
  for (size_t j = 0; j <= m; ++j) at(0, j) = static_cast<uint32_t>(j);
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j)
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0u : 1u)});
  std::vector<std::pair<size_t, size_t>> out;
  // Walks from the last cell to an edge, so pairs come out last first and are reversed afterwards.
  // A substitution steps over both characters without a pair: "abc" and "axc" give (0, 0) and (2,
  // 2).
  for (size_t i = n, j = m; i > 0 && j > 0;) {
    if (a[i - 1] == b[j - 1] && at(i, j) == at(i - 1, j - 1)) {
      out.emplace_back(i - 1, j - 1);
      --i;
      --j;
    } else if (at(i, j) == at(i - 1, j - 1) + 1) {
      --i;
      --j;
    } else if (at(i, j) == at(i - 1, j) + 1) {
      --i;
    } else {
      --j;
    }
  }
  std::reverse(out.begin(), out.end());
  return out;
}

bool Ascii(QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; }

}  // namespace

SpaceScore ScoreSpaces(const QString& got, const QString& want) {
  const Bare g = Strip(got), w = Strip(want);
  const auto pairs = Matches(g.chars, w.chars);
  SpaceScore score;
  for (size_t k = 1; k < pairs.size(); ++k) {
    const auto [gi, wi] = pairs[k];
    // Only characters adjacent in both texts can be compared; with a character lost or added
    // between them, the place of the space is unclear. Want "ab cd" and got "abc d" score wantOnly
    // 1 and gotOnly 1.
    if (gi != pairs[k - 1].first + 1 || wi != pairs[k - 1].second + 1 || w.before[wi] == 2) continue;
    const bool wantSpace = w.before[wi] == 1, gotSpace = g.before[gi] != 0;
    score.both += wantSpace && gotSpace;
    score.gotOnly += gotSpace && !wantSpace;
    score.wantOnly += wantSpace && !gotSpace;
  }
  return score;
}

WordScore ScoreLatinWords(const QString& got, const QString& want) {
  WordScore score;
  int from = 0;
  for (int i = 0; i < want.size();) {
    if (!Ascii(want[i])) {
      ++i;
      continue;
    }
    int end = i;
    while (end < want.size() && Ascii(want[end])) ++end;
    QString word = want.mid(i, end - i);
    i = end;
    while (!word.isEmpty() && QString(".,;:").contains(word.back())) word.chop(1);
    // Runs without a letter, such as "300" or bare punctuation, are not counted in total.
    if (std::none_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); })) continue;
    ++score.total;
    // Tries each later occurrence until one stands alone: for "git" in "digit git." the hit at 2
    // follows an ASCII character, and the one at 6 counts. A word not found leaves `from` as it
    // was for the next word.
    for (int at = got.indexOf(word, from); at >= 0; at = got.indexOf(word, at + 1)) {
      const int after = at + static_cast<int>(word.size());
      const bool alone = (at == 0 || !Ascii(got[at - 1])) &&
                         (after >= got.size() || !Ascii(got[after]) || QString(".,;:").contains(got[after]));
      if (!alone) continue;
      ++score.found;
      from = after;
      break;
    }
  }
  return score;
}

int RepeatedRuns(const QString& got, const QString& want, int n) {
  const auto runs = [n](const QString& text) {
    std::map<std::vector<uint>, int> out;
    const std::vector<uint> chars = Strip(text).chars;
    // `n` must be at least 1; a text shorter than that has no runs.
    for (size_t i = 0; i + n <= chars.size(); ++i) ++out[std::vector<uint>(chars.begin() + i, chars.begin() + i + n)];
    return out;
  };
  const auto inWant = runs(want);
  int repeated = 0;
  for (const auto& [run, count] : runs(got)) {
    const auto it = inWant.find(run);
    // Runs missing from `want` are misreadings, not repeats. Each distinct run counts once: with n
    // = 3, "abcdabcd" read for "abcd" gives 2, for "abc" and "bcd".
    if (it != inWant.end() && count > it->second) ++repeated;
  }
  return repeated;
}

QString FoldMiddleDots(const QString& text) {
  QString out = text;
  // One UTF-16 unit replaces another, so length and positions stay the same.
  for (QChar& c : out)
    if (IsMiddleDot(c.unicode())) c = QChar(0x00B7);
  return out;
}

int CountMiddleDots(const QString& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](QChar c) { return IsMiddleDot(c.unicode()); }));
}

}  // namespace textpages
