// A word cell of three blocks of ink between four straight cuts (columns -1,
// 9, 19, 29 of 30 x 20) searched with the splitter's cell reader scripted:
// each span of blocks reads what the script gives it, a span without a
// reading nothing ('~' at 1000 in the lattice).
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "LatticeFixtures.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/reseg/SegmentationSearch.h"
#include "latin/split/SplitterRules.h"

namespace {
namespace scripted {

struct Reading {
  char code;
  int distance;  // also the score: a lone candidate keeps it up to 150
};
// Keyed by the first and last block a piece covers (a cut's column belongs
// to both of its sides).
using Script = std::map<std::pair<int, int>, Reading>;
Script g_script;

int Read(LatinRunContext& run, LatinCell* cell, int, int) {
  std::memset(cell->codes, 0, sizeof cell->codes);
  std::memset(cell->distances, 0, sizeof cell->distances);
  const auto it = g_script.find({(cell->box.left + 1) / 10, cell->box.right / 10});
  if (it == g_script.end()) {
    cell->candidateCount = 0;
    cell->score = 10000;
    return 10000;
  }
  cell->codes[0] = static_cast<uint8_t>(it->second.code);
  cell->distances[0] = static_cast<uint16_t>(it->second.distance);
  cell->candidateCount = 1;
  cell->score = static_cast<int16_t>(it->second.distance);
  return cell->score;
}

// A run of its own on a word image without set-aside marks, with the
// scripted reader put back at the end.
class Search {
 public:
  Search() {
    Latin_SetupLetterClasses();
    run_.ResetShapeFamilies();
    Latin_ResetLineMetrics(&run_.lineMetrics);
    LatinPassState& s = run_.pass;
    s.wordComponents = s.asides = &marks_;
    s.wordTopRow = 0;
    s.wordBottomRow = 19;
    s.cellRowOffset = s.cellColumnOffset = 0;
    Latin_SplitterRules().recognise = Read;
  }
  ~Search() {
    Latin_SplitterRules() = Latin_DefaultSplitterRules();
    g_script.clear();
  }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  // The codes the search chose; before it runs, around(search) may wrap it.
  template <class F>
  std::string Run(const Script& script, F around) {
    g_script = script;
    std::vector<std::string> rows = Blank(30, 20);
    for (int r = 2; r <= 17; ++r)
      for (int block = 0; block < 3; ++block) rows[r].replace(static_cast<size_t>(10 * block + 1), 8, 8, '#');
    WordCell W{rows, {-1, 9, 19, 29}};
    W.cell->firstInkRow = 2;
    W.cell->lastInkRow = 17;
    std::vector<LatinChar> out(128);
    int n = 0;
    around([&] { n = Latin_SearchSegmentation(run_, out.data(), W.get()); });
    std::string codes;
    for (int k = 0; k < n; ++k) codes += static_cast<char>(out[static_cast<size_t>(k)].codes[0]);
    return codes;
  }
  std::string Run(const Script& script) {
    return Run(script, [](auto search) { search(); });
  }

 private:
  LatinRunContext run_;
  LatinComponentList marks_;
};

}  // namespace scripted
}  // namespace
