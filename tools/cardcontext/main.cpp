// Writes the context likelihood tables of the field stage from neighbour
// counts over the rendered card set: the lines of each card (their drawn
// boxes and field types) go through the engine's own neighbour search, and
// every neighbour type (or "none") seen in each direction of a line type is
// counted. Rows are scaled to about 100; the fixed rows and no-neighbour
// columns below are kept as they stand.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "card/fields/ContextInternals.h"
#include "card/fields/Scoring.h"
#include "testsupport/CardRenderer.h"

namespace {

constexpr int kNone = kFieldTypes;
constexpr int kColumns = kFieldTypes + 1;
using Counts = long[4][kFieldTypes][kColumns];  // direction, line type, neighbour type

// No-neighbour columns of the Chinese horizontal (kind 0) and Latin
// (kind 3) tables, per direction, rows 0..16.
const int kNoneColumn[2][4][kFieldTypes] = {
    {{94, 72, 29, 86, 95, 94, 72, 92, 84, 75, 64, 81, 88, 89, 50, 78, 91},
     {71, 91, 81, 87, 90, 89, 97, 71, 72, 0, 90, 90, 92, 92, 75, 92, 86},
     {84, 30, 58, 22, 67, 28, 17, 24, 17, 44, 6, 8, 4, 16, 1, 10, 51},
     {38, 59, 65, 55, 38, 8, 27, 17, 15, 38, 27, 31, 62, 75, 25, 42, 58}},
    {{97, 89, 33, 93, 96, 92, 78, 92, 87, 61, 70, 80, 89, 89, 73, 81, 94},
     {79, 90, 90, 87, 94, 93, 95, 89, 75, 96, 93, 92, 93, 93, 73, 89, 87},
     {93, 20, 67, 14, 69, 22, 11, 38, 19, 10, 6, 9, 4, 18, 1, 11, 60},
     {25, 58, 57, 59, 37, 8, 39, 10, 12, 28, 29, 26, 64, 77, 45, 46, 65}}};

struct FixedRow {
  int kind, direction, row;
  int values[kColumns];
};
const FixedRow kFixedRows[] = {
    {0, 0, 0, {3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 94}},
    {0, 0, 14, {1, 1, 1, 1, 25, 1, 1, 1, 1, 1, 1, 1, 1, 25, 1, 1, 1, 50}},
    {0, 2, 1, {46, 14, 1, 6, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 30}},
    {0, 2, 9, {1, 1, 1, 1, 6, 6, 1, 1, 44, 1, 1, 1, 1, 1, 1, 1, 1, 44}},
    {0, 2, 14, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 20, 20, 60, 1, 1, 1, 1, 1}},
    {3, 2, 1, {62, 10, 2, 4, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 20}},
};

int CardKind(const FieldContext& ctx) {
  if (ctx.chineseCard != 1) return 3;
  return ctx.verticalMode == 0 ? 0 : ctx.verticalMode == 1 ? 1 : 2;
}

bool Chinese(const std::string& text) {
  int wide = 0, letters = 0, n = 0;
  for (size_t i = 0; i < text.size(); ++n) {
    const unsigned char c = text[i];
    if (c >= 0x80) {
      ++wide;
      i += c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      continue;
    }
    letters += std::isalpha(c) != 0;
    ++i;
  }
  return wide >= 2 || (wide == 1 && letters <= n / 4);
}

// The card's typed lines as a context, neighbours found.
void CountCard(const cardtest::RenderedCard& card, Counts* counts) {
  auto ctx = std::make_unique<FieldContext>();
  for (const cardtest::TruthLine& t : card.lines) {
    if (t.fieldType < 0 || t.fieldType >= kFieldTypes) continue;
    FieldLine l{};
    l.box = {static_cast<int16_t>(t.ink.x), static_cast<int16_t>(t.ink.y),
             static_cast<int16_t>(t.ink.x + t.ink.width - 1), static_cast<int16_t>(t.ink.y + t.ink.height - 1)};
    l.vertical = t.vertical ? 1 : 0;
    l.chineseLine = Chinese(t.text) ? 1 : 0;
    l.type = static_cast<int16_t>(t.fieldType);
    ctx->lines.push_back(l);
  }
  ctx->lineCount = static_cast<int16_t>(ctx->lines.size());
  if (ctx->lineCount == 0) return;
  int vertical = 0, latin = 0;
  for (const FieldLine& l : ctx->lines) {
    vertical += l.vertical;
    latin += l.chineseLine == 0;
  }
  ctx->verticalMode = vertical == 0 ? 0 : vertical == ctx->lineCount ? 1 : 2;
  ctx->chineseCard = latin < ctx->lineCount - 2 ? 1 : 0;
  Card_TypicalHeight(ctx.get());
  ctx->lines.resize(ctx->lines.size() + kSpareLines);
  if (Field_FindNeighbours(ctx.get()) != 0) return;
  const int kind = CardKind(*ctx);
  for (int k = 0; k < ctx->lineCount; ++k) {
    const FieldLine& l = ctx->lines[static_cast<size_t>(k)];
    for (int d = 0; d < 4; ++d) {
      if (l.neighbourCount[d] == 0) ++counts[kind][d][l.type][kNone];
      for (int i = 0; i < l.neighbourCount[d]; ++i)
        ++counts[kind][d][l.type][ctx->lines[static_cast<size_t>(l.neighbours[d][i])].type];
    }
  }
}

// One row: seen pairs by their share, unseen ones 1; a given no-neighbour
// value stays and the rest shares what it leaves of 100.
void ScaleRow(const long* n, int given, int* out) {
  long seen = 0;
  int unseen = 0;
  const int last = given >= 0 ? kNone : kColumns;
  for (int c = 0; c < last; ++c) {
    seen += n[c];
    unseen += n[c] == 0;
  }
  if (given >= 0) out[kNone] = given;
  if (seen == 0) {
    for (int c = 0; c < last; ++c) out[c] = 1;
    if (given < 0) out[kNone] = 100 - kFieldTypes;
    return;
  }
  const int share = std::max(100 - std::max(given, 0) - unseen, last - unseen);
  for (int c = 0; c < last; ++c)
    out[c] = n[c] == 0 ? 1 : std::max(1, static_cast<int>(std::lround(static_cast<double>(share) * n[c] / seen)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cardcontext <ContextTables.cpp>\n");
    return 2;
  }
  static Counts counts[4] = {};
  // Every layout, both scripts, several contents.
  for (const cardtest::RenderedCard& card : cardtest::CardSet(11, 9 * 2 * 6)) CountCard(card, counts);
  // A mixed card has the lines of both Chinese kinds.
  for (int d = 0; d < 4; ++d)
    for (int k = 0; k < kFieldTypes; ++k)
      for (int c = 0; c < kColumns; ++c) counts[2][d][k][c] = counts[0][d][k][c] + counts[1][d][k][c];
  int tables[4][4][kFieldTypes][kColumns];
  for (int kind = 0; kind < 4; ++kind)
    for (int d = 0; d < 4; ++d)
      for (int k = 0; k < kFieldTypes; ++k) {
        const int given = kind == 0 ? kNoneColumn[0][d][k] : kind == 3 ? kNoneColumn[1][d][k] : -1;
        ScaleRow(counts[kind][d][k], given, tables[kind][d][k]);
      }
  for (const FixedRow& f : kFixedRows)
    for (int c = 0; c < kColumns; ++c) tables[f.kind][f.direction][f.row][c] = f.values[c];
  std::ofstream out(argv[1], std::ios::trunc);
  out << "// Context likelihood tables of the field stage: per card kind (Chinese\n"
         "// horizontal, Chinese vertical, Chinese mixed, Latin) and direction (left,\n"
         "// right, above, below), row = the line's type, column = a neighbour's type\n"
         "// (17: no neighbour), in percent. Written by tools/cardcontext from\n"
         "// neighbour counts over the rendered card layouts; do not edit by hand.\n"
         "#include \"card/fields/Scoring.h\"\n\n"
         "// clang-format off\n"
         "const ContextTable kContextTables[4][4] = {\n";
  const char* kinds[] = {"Chinese horizontal", "Chinese vertical", "Chinese mixed", "Latin"};
  const char* directions[] = {"left", "right", "above", "below"};
  for (int kind = 0; kind < 4; ++kind) {
    out << "  {\n";
    for (int d = 0; d < 4; ++d) {
      out << "    {  // " << kinds[kind] << ", " << directions[d] << "\n";
      for (int k = 0; k < kFieldTypes; ++k) {
        out << "      {";
        for (int c = 0; c < kColumns; ++c) out << tables[kind][d][k][c] << (c + 1 < kColumns ? ", " : "");
        out << "},\n";
      }
      out << "    },\n";
    }
    out << "  },\n";
  }
  out << "};\n// clang-format on\n";
  return out ? 0 : 1;
}
