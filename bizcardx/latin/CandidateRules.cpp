/*
 * Prunes and rewrites the candidate codes of one classified cell, by shape first and foremost in
 * one entry point and by vertical place in the other. Nothing is removed from the cell: a rule
 * either clears the candidate's keep flag or overwrites its code in place, so indexes and
 * distances stay paired. Many rules look at the first candidate to decide what happens to all of
 * them, so codes[0] must be filled before either call. Place is measured against the block's rows
 * or, when allowed and a base line is known, against the line metrics.
 */
#include "CandidateRules.h"

#include <algorithm>
#include <cstdlib>

#include "Dictionaries.h"
#include "LetterClasses.h"
#include "PassState.h"

namespace {

constexpr uint16_t kADiaeresis = 0xE4, kARing = 0xE5, kODiaeresis = 0xF6, kUDiaeresis = 0xFC;
constexpr int kGerman = 104, kSpanish = 105, kDutch = 110, kPortuguese = 111;

uint16_t Fam(LatinRunContext& run, uint16_t c) { return Latin_FamilyOf(run, c); }
uint8_t Pos(uint16_t c) { return Latin_ClassOf(Latin_PunctPosition, c); }
bool Composite(uint16_t c) { return c < 20 || (c >= 26 && c <= 30); }
// The u with diaeresis is left out on purpose of these tests; the line-metrics rules treat it
// separately, in M3.
bool Umlauted(uint16_t c) { return c == kADiaeresis || c == kARing || c == kODiaeresis; }

struct Candidates {
  LatinCandidateRules& r;
  template <typename F>
  void Each(F f) {
    // Dropped candidates are visited too, so a rewrite can change a code whose keep flag is
    // already 0. Callbacks take the code by value and must write through the cell.
    for (int i = 0; i < r.count; ++i) f(i, r.cell->codes[i]);
  }
  void Drop(int i) { r.keep[i] = 0; }
  template <typename Test>
  void DropIf(Test test) {
    Each([&](int i, uint16_t c) {
      if (test(c)) Drop(i);
    });
  }
  void Rewrite(uint16_t from, uint16_t to) {
    Each([&](int i, uint16_t c) {
      if (c == from) r.cell->codes[i] = to;
    });
  }
};

// Comma and apostrophe told apart by the cell's place in the block.
void BlockRowMarks(LatinRunContext& run, LatinCandidateRules& r, Candidates& k) {
  const LatinCell* cell = r.cell;
  const int h = cell->lastInkRow - cell->firstInkRow;
  if (h > r.blockH / 2) return;
  // Ink top counted from the block's first ink row, so it compares directly with blockH.
  const int inkTop = cell->box.top - run.pass.blockInkTop + cell->firstInkRow;
  const uint8_t p = Pos(cell->codes[0]);
  // As used here, class 1 marks belong low and class 2 marks high. With h = 8 a leading comma
  // whose ink starts above row 4 is really high, and with blockH = 40 a leading apostrophe
  // starting at row 20 or below is really low; both codes are then exchanged in the whole list.
  if ((p == 1 && inkTop < (h + 1) / 2) || (p == 2 && inkTop >= r.blockH / 2))
    k.Each([&](int i, uint16_t c) {
      if (c == ',') r.cell->codes[i] = '\'';
      if (c == '\'') r.cell->codes[i] = ',';
    });
}

// Works in line rows. A says the cell is taller than the body between mean and base line, Z that
// the zone is clear enough to judge by, Rr that it nearly reaches the upper line. M2 relies on all
// three, M4 on A.
void MetricsRules(LatinRunContext& run, LatinCandidateRules& r, Candidates& k) {
  LatinCell* cell = r.cell;
  const LatinZoneGuess& g = run.lineMetrics;
  const int U = g.upperLine, X = g.meanLine, B = g.baseLine, L = g.descLine;
  const uint8_t F = g.seen;
  const bool knownU = U >= 0, knownX = X >= 0, knownL = L >= 0;
  const int t = run.pass.cellRowOffset + cell->firstInkRow;
  const int b = run.pass.cellRowOffset + cell->lastInkRow;
  const uint16_t c0 = cell->codes[0];
  // Both heights are row differences, one less than the row count. With X = 20 and B = 40, a cell
  // on rows 10 to 40 has hc = 30 and ex = 10.
  const int xh = B - X + 1, hc = b - t, ex = hc - (B - X);

  // M1. Which zone the ink height matches.
  bool A = true, Z = false, Rr = true;
  if (ex > xh / 8) {
    Z = ((F & 1) != 0 && hc - (B - U) <= xh / 6) || ex > xh / 5;
    if (knownU) {
      const int exUp = hc - (B - U);
      // The nearer zone wins. With U = 10 in the case above exUp is 0 against ex = 10, so A holds,
      // and the gap of more than one row sets Z.
      A = std::abs(exUp) <= std::abs(ex);
      if (!knownX || c0 != 't' || ex >= (X - U + 2) / 2)
        Z = std::abs(std::abs(ex) - std::abs(exUp)) > 1;
      else
        Z = false;  // a short 't'
      Rr = (B - U) - hc <= (X - U) / 3;
    }
    // Runs only while A still holds, and replaces the Z found for the upper line.
    if (A && knownL) {
      const int exLow = hc - (L - X);
      if (c0 != 'i' && std::abs(ex) < std::abs(exLow)) A = false;
      Z = std::abs(std::abs(ex) - std::abs(exLow)) > 1;
    }
  } else {
    A = false;
    Z = true;
  }

  // M2. Each candidate against the zones.
  const bool small = 4 * hc + 4 < 3 * (B - X) + 3;
  const bool uAllowed = latinLangLoaded[kGerman] || latinLangLoaded[kPortuguese] || latinLangLoaded[kSpanish] ||
                        latinLangLoaded[kDutch];
  for (int i = 0; i < r.count; ++i) {
    uint16_t& c = cell->codes[i];
    if (r.keep[i] == 0) continue;
    if (c == 'g' || c == 'y' || c == '&' || c == '#' || c == '@' || c == ';') continue;
    const uint8_t p = Pos(c);
    if (p == 0 && small && !(c == '=' && 3 * r.W >= 2 * r.inkH)) {
      k.Drop(i);
      continue;
    }
    if (p != 0 && small) {
      // A mark on the wrong side is exchanged if it has a counterpart, otherwise dropped. When
      // neither limit is crossed, the smaller gap decides: a comma on rows 22 to 28 between X = 20
      // and B = 40 is 2 from the top and 12 from the base, so it becomes an apostrophe.
      if ((p == 1 && X > t) || (p == 2 && b >= B)) {
        if (c == ',')
          c = '\'';
        else if (c == '\'')
          c = ',';
        else
          k.Drop(i);
      } else if (c == ',' && t - X < B - b) {
        c = '\'';
      } else if (c == '\'' && B - b < t - X) {
        c = ',';
      }
      continue;
    }
    const bool markLike = p != 0 || c == '~';
    if (markLike && A) {
      k.Drop(i);
      continue;
    }
    if (markLike && c != '*' && !small) {
      // For comma and apostrophe just the part inside the body counts, so a tail below the base
      // line does not cost a comma its place.
      const int span = (c == ',' || c == '\'') ? std::min(b, B) - std::max(t, X) : hc;
      if (4 * span > 3 * (B - X)) {
        k.Drop(i);
        continue;
      }
    }
    // The tests below need a clear zone; in a doubtful one the candidate stays.
    if (!Z) continue;
    if (Latin_ClassOf(Latin_FullHeight, c) != 0 && !A) {
      k.Drop(i);
      continue;
    }
    if (!A) {
      const bool outside = (Latin_ClassOf(Latin_ZoneMask, c) & 5) != 0;
      const bool capital = c >= 'A' && c <= 'Z' && (Latin_ClassOf(Latin_ZoneMask, c) & 4) == 0 && (F & 0x10) != 0;
      if (outside && c != 't' && c != 'i' && c != '<' && c != '>' && !Composite(c) && !capital) {
        // Letters whose two cases look alike are turned into the small form instead of being lost.
        if (Latin_ClassOf(Latin_SameShapeCase, c) != 0) {
          if (Latin_ClassOf(Latin_SmallOfCapital, c) != 0) c = Latin_SmallOfCapital[c];
        } else {
          k.Drop(i);
          continue;
        }
      }
    } else if ((Latin_ClassOf(Latin_XHeightBody, c) != 0 && Latin_ClassOf(Latin_HasMark, c) == 0) || p != 0 ||
               (c == 'u' && Rr && !uAllowed)) {
      k.Drop(i);
      continue;
    }
    // These two were exempt above because their height varies, so they get limits of their own:
    // with a 21-row body 'i' needs ex of at least 4.
    if ((c == 't' && ex < 1) || (c == 'i' && ex <= xh / 6)) k.Drop(i);
  }

  // M3.
  if (c0 == 'u')
    for (int i = 1; i < r.count; ++i)
      if (cell->codes[i] == kUDiaeresis) cell->codes[i] = 'u';

  // M4. A cell as tall as the whole line.
  if (!A) return;
  bool nearBar = false;
  // Stops at the first candidate more than twice as far as the first one.
  for (int i = 0; i < r.count && cell->distances[i] <= 2 * cell->distances[0]; ++i)
    if (r.keep[i] != 0 && (Fam(run, cell->codes[i]) == 'l' || Fam(run, cell->codes[i]) == 'i')) nearBar = true;
  // An unknown line waives its own test. With U = 10 and L = 48 the first one asks for at least 35
  // of the 39 rows.
  const bool wholeLine = (!knownU || !knownL || 7 * (L - U + 1) < 8 * (hc + 1)) &&
                         (!knownX || B - X + 1 <= 6 * std::abs(b - B + 1)) &&
                         (!knownU || 5 * (B - U + 1) < 2 * (3 * hc + 3)) &&
                         (!knownL || 5 * (L - X + 1) < 2 * (3 * hc + 3)) && 5 * (B - X + 1) <= 4 * hc + 4;
  if (wholeLine) {
    const bool reachesOut = X - t > xh / 5 && b - B > xh / 5;
    k.Each([&](int i, uint16_t c) {
      if (Fam(run, c) == 'w') k.Drop(i);
      if (!reachesOut) return;
      const bool stays = Pos(c) != 0 || Latin_ClassOf(Latin_FullHeight, c) != 0 || (c >= 20 && c <= 25) ||
                         (c >= 192 && c <= 255) || Composite(c) || c == 'f' || c == 'J' || c == 'Q' || c == 'g' ||
                         (c == 'p' && (cell->attributes[i] & 1) != 0);
      if (!stays) k.Drop(i);
    });
  } else if (nearBar) {
    // Done before the drop below, which therefore tests a former 'j' as 'i'.
    k.Rewrite('j', 'i');
    k.Each([&](int i, uint16_t c) {
      if (Latin_ClassOf(Latin_FullHeight, c) != 0) k.Drop(i);
    });
  }
}

}  // namespace

void Latin_ApplyShapeRules(LatinRunContext& run, LatinCandidateRules& r) {
  Candidates k{r};
  LatinCell* cell = r.cell;
  const int W = r.W, inkH = r.inkH;
  // Read afresh at each use, because earlier rules may have rewritten the first code.
  auto c0 = [&] { return cell->codes[0]; };
  // 1.
  if (inkH < W)
    k.Rewrite(':', '=');
  else if (3 * W < inkH)
    k.Rewrite('=', ':');
  // 2.
  if (inkH > 5 * W || W <= 3) k.DropIf([](uint16_t c) { return c == 't' || c == 'f'; });
  // 3.
  if (W > 3 && inkH > 3 * W && (Fam(run, c0()) == '.' || Fam(run, c0()) == 'l')) {
    k.DropIf([&run](uint16_t c) { return c == '~' || (Fam(run, c) == '.' && c != '\'' && c != ','); });
  } else if (Fam(run, c0()) == 'l' && 3 * inkH < r.blockH + 1 && 2 * inkH < 3 * W) {
    // A short, broad bar is a dot: with blockH = 40, a cell 7 wide and 9 high qualifies.
    k.Each([&](int i, uint16_t c) {
      if (Fam(run, c) == 'l') cell->codes[i] = '.';
    });
  }
  // 4.
  if (W >= 7 && 5 * W > 6 * inkH && Fam(run, c0()) == '.') {
    // Shapes between the two limits keep their codes: 23 by 20 is neither wide enough for a dash
    // here nor narrow enough for a dot below.
    k.Each([&](int i, uint16_t c) {
      if (Fam(run, c) == '.' && c != '-' && c != '_') cell->codes[i] = '-';
    });
  } else if ((W < 7 || 10 * W < 11 * inkH) && Fam(run, c0()) == '.') {
    k.Rewrite('-', '.');
    k.Rewrite('_', '.');
  } else if (inkH > 2 * W) {
    k.Each([&](int i, uint16_t c) {
      if (Fam(run, c) == 'z' && (cell->attributes[i] & 1) != 0) k.Drop(i);
    });
  }
  // 5.
  if (inkH < 6 && Pos(c0()) != 0 && W <= 2 * inkH) {
    // Must follow rule 4, whose dash it can undo: 8 by 5 becomes '-' there and returns to '.' here
    // if the first code has a position class.
    k.Rewrite('-', '.');
    k.Rewrite('_', '.');
  } else if ((inkH < 9 || 4 * inkH < r.wordH) && c0() == '~' && W < inkH + 2) {
    k.Rewrite('~', '.');
  }
  // 6.
  if (r.wordH < 3 * inkH && r.wordH > 26) k.DropIf([](uint16_t c) { return c == '-' || c == '_' || c == '.'; });
  // 7.
  if (W < 7) k.DropIf(Umlauted);
  // 8.
  k.Rewrite('`', '\'');
}

void Latin_ApplyPositionRules(LatinRunContext& run, LatinCandidateRules& r, int positionRules) {
  Candidates k{r};
  LatinCell* cell = r.cell;
  const uint16_t c0 = cell->codes[0];
  // A close, unambiguous first candidate is judged by the block even when line metrics are
  // allowed.
  const bool byBlock = (positionRules == 0 || (cell->distances[0] < 31 && Fam(run, c0) != 'l' &&
                                               Latin_ClassOf(Latin_Punctuation, c0) == 0)) &&
                       !Umlauted(c0);
  if (byBlock) {
    const int h = cell->lastInkRow - cell->firstInkRow;
    if (h > r.blockH / 2)
      k.DropIf([](uint16_t c) { return Pos(c) != 0; });
    else if (h > r.blockH / 3)
      k.DropIf([](uint16_t c) { return c == '.'; });
  } else if (positionRules != 0 && run.lineMetrics.baseLine > 0) {
    MetricsRules(run, r, k);
    // The metrics rules have already settled comma against apostrophe, so the block test must not
    // exchange them again.
    return;
  }
  BlockRowMarks(run, r, k);
}
