// Tables as box-drawing grids in the page text, and the DocTable read back
// from the grid.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ResultLists.h"
#include "table/TableText.h"
#include "text/EscapedText.h"
#include "text/ResultText.h"

namespace {

// Decoding drops the record indexes from the escapes and copies box characters through as two-byte
// characters, so the result compares directly with what Draw returns.
std::string Plain(const ocr::COCREngine& e) {
  const auto t = ocr::TextOf(e);
  return ocr::DecodedBytes(t.data(), t.data() + t.size());
}

// A grid line from a picture of it: box characters by letter, the rest as
// they stand. ┏ a ┓ b ┳ c ━ - ┃ | ┣ d ┫ e ┗ f ┛ g ┻ h ╋ +
std::string Draw(const std::string& picture, const ocr::BoxSet& set) {
  // A letter's position here is the index into set.bytes, so the order has to match the box set's
  // entries: '-' is at 3 and '+' at 10. Cell words in a picture must avoid the letters a to h,
  // which would turn into box characters; hence words such as "xy" and "w".
  static const std::string kLetters = "abc-|defgh+";
  std::string out;
  for (char ch : picture) {
    const size_t k = kLetters.find(ch);
    if (k == std::string::npos) {
      out += ch;
    } else {
      out += static_cast<char>(set.bytes[k][0]);
      out += static_cast<char>(set.bytes[k][1]);
    }
  }
  return out;
}

// "(none)" keeps a cell without a text record apart from one whose text is empty.
std::string CellText(const DocTable& t, int i) {
  const DocTableCell& c = t.cells[i];
  return c.hasText && c.text != nullptr ? std::string(c.text->text) : std::string("(none)");
}

struct TableCase {
  int rows, columns;
};

class TableGrids : public testing::Test {
 protected:
  // A table at (100, 100) whose cell r, c holds `words[r * columns + c]`
  // (empty: no line).
  ocr::CTable* Build(int rows, int columns, const std::vector<std::string>& words) {
    // The assignment destroys the engine of an earlier Build, so ReadBack sees the latest page
    // only.
    engine = resultlists::NewEngine();
    engine->outputLetter = 'G';
    // Each column takes 300 pixels and each row 100, plus 2 over the whole: a 2 x 2 table spans
    // 100 to 702 across and 100 to 302 down.
    const RECT box{100, 100, 100 + columns * 300 + 2, 100 + rows * 100 + 2};
    ocr::CTable* table = resultlists::AddTable(*engine, box, rows, columns, 300, 100, 1);
    for (int i = 0; i < rows * columns; ++i) {
      ocr::CRectRoot* cell = table->Child(i);
      if (words[i].empty()) {
        // The count has to agree with the missing line below. Assembly hands out lines in cell
        // order by these counts, so a cell that claimed a line here would take the next cell's.
        cell->textLines = 0;
        continue;
      }
      // Regions are added in cell order because the loaded text follows the order of the regions
      // and assembly deals its lines out in the order of the cells.
      lists.TextLine(lists.Region(cell->Rect()), words[i], cell->left + 10, cell->top + 20);
    }
    // Loading comes first, since assembly rewrites the loaded text as grids. EXPECT is used
    // because ASSERT returns without a value and cannot stand in a function that returns a
    // pointer.
    EXPECT_TRUE(ocr::LoadLineResults(*engine, lists.First()));
    EXPECT_TRUE(ocr::AssembleText(*engine));
    return table;
  }

  DocTable* ReadBack(const ocr::CTable& table, size_t* consumed) {
    const auto text = ocr::TextOf(*engine);
    return ocr::BuildTableFromText(table, text.data(), text.data() + text.size(), consumed, 21,
                                   ocr::BoxSetFor('G', 'S'));
  }

  resultlists::Lists lists;
  std::unique_ptr<ocr::COCREngine> engine;
};

TEST_F(TableGrids, TwoByTwoDrawnWithTheGbkSet) {
  // The page's characters are numbered x 0, y 1, z 2, w 3; the empty cell uses no number.
  ocr::CTable* table = Build(2, 2, {"xy", "z", "", "w"});
  const ocr::BoxSet& g = ocr::BoxSetFor('G', 'S');
  EXPECT_EQ(Plain(*engine), Draw("a--c-b\r\n"
                                 "|xy  |z |\r\n"
                                 "d--+-e\r\n"
                                 "|    |w |\r\n"
                                 "f--h-g\r\n",
                                 g));
  // Three horizontal rules and one text line for each of the two rows.
  EXPECT_EQ(table->textLines, 5);
  size_t consumed = 0;
  DocTable* t = ReadBack(*table, &consumed);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(consumed, ocr::TextOf(*engine).size());
  ASSERT_EQ(t->cellCount, 4);
  EXPECT_EQ(CellText(*t, 0), "xy\r\n");
  EXPECT_EQ(CellText(*t, 1), "z\r\n");
  EXPECT_EQ(CellText(*t, 2), "(none)");
  EXPECT_EQ(CellText(*t, 3), "w\r\n");
  // Every character keeps its record.
  EXPECT_EQ(t->cells[0].text->charCount, 4);
  EXPECT_EQ(t->cells[0].text->charIndex[0], 0);
  EXPECT_EQ(t->cells[0].text->charIndex[1], 1);
  // CR and LF count towards charCount but have no record, hence -1.
  EXPECT_EQ(t->cells[0].text->charIndex[2], -1);
  EXPECT_EQ(t->cells[3].text->charIndex[0], 3);
  // Geometry: relative to the table, borders on at the frame.
  EXPECT_EQ(t->left, 100);
  EXPECT_EQ(t->top, 100);
  EXPECT_EQ(t->cells[1].row, 0);
  EXPECT_EQ(t->cells[1].column, 1);
  EXPECT_EQ(t->cells[1].x, 599);
  EXPECT_EQ(t->cells[1].y, 2);
  EXPECT_EQ(t->cells[1].cellWidth, 298);
  EXPECT_EQ(t->cells[1].cellHeight, 98);
  EXPECT_EQ(t->cells[3].rightBorder, 1);
  EXPECT_EQ(t->cells[0].reserved1, 1);
  EXPECT_EQ(t->cells[0].text->lineCount, 1);
  EXPECT_EQ(t->cells[0].text->fontCode, 21);
  // The caller releases what BuildTableFromText returns.
  ocr::FreeDocTable(t);
}

TEST_F(TableGrids, TablesOfSeveralSizesReadBack) {
  for (const TableCase& c : {TableCase{3, 4}, TableCase{1, 1}, TableCase{1, 3}, TableCase{4, 1}}) {
    // Regions left from the previous size would otherwise be loaded ahead of the new ones and
    // shift every cell's text.
    lists = {};
    std::vector<std::string> words;
    for (int i = 0; i < c.rows * c.columns; ++i) words.push_back("w" + std::to_string(i));
    ocr::CTable* table = Build(c.rows, c.columns, words);
    // One text line per row and a rule above, between and below them: 3 rows give 7 lines.
    EXPECT_EQ(table->textLines, 2 * c.rows + 1);
    size_t consumed = 0;
    DocTable* t = ReadBack(*table, &consumed);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->cellCount, c.rows * c.columns);
    for (int i = 0; i < t->cellCount; ++i) {
      EXPECT_EQ(CellText(*t, i), words[i] + "\r\n") << c.rows << "x" << c.columns << " cell " << i;
      // Cells run row by row: in the 3 x 4 table cell 7 is row 1, column 3.
      EXPECT_EQ(t->cells[i].row, i / c.columns);
      EXPECT_EQ(t->cells[i].column, i % c.columns);
    }
    ocr::FreeDocTable(t);
  }
}

TEST_F(TableGrids, MissingGridGivesCellsWithoutText) {
  ocr::CTable* table = Build(2, 2, {"a", "b", "c", "d"});
  // Two ordinary lines without a box character. The table is still expected to have its cells, and
  // the whole stretch to count as consumed.
  const ocr::Bytes plain{'x', 'y', '\r', '\n', 'z', '\r', '\n'};
  size_t consumed = 0;
  DocTable* t = ocr::BuildTableFromText(*table, plain.data(), plain.data() + plain.size(), &consumed, 21,
                                        ocr::BoxSetFor('G', 'S'));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(consumed, plain.size());
  for (int i = 0; i < t->cellCount; ++i) EXPECT_FALSE(t->cells[i].hasText);
  ocr::FreeDocTable(t);
}

TEST_F(TableGrids, TwoLinesInACellAndTextAroundTheTable) {
  engine = resultlists::NewEngine();
  resultlists::AddBlock(*engine, {100, 10, 900, 60}, ocr::kKindHorizontalText, 1);
  const RECT box{100, 100, 702, 302};
  ocr::CTable* table = resultlists::AddTable(*engine, box, 2, 2, 300, 100, 1);
  resultlists::AddBlock(*engine, {100, 400, 900, 460}, ocr::kKindHorizontalText, 1);
  lists.TextLine(lists.Region({100, 10, 900, 60}), "before", 100, 10);
  // Assembly takes two lines for this cell. With a count of 1, "low" would land in cell 1 and the
  // later texts would each slip by one.
  table->Child(0)->textLines = 2;
  _regioninfo* first = lists.Region(table->Child(0)->Rect());
  lists.TextLine(first, "top", 110, 110);
  lists.TextLine(first, "low", 110, 150);
  // Cells 1, 2 and 3 get "q", "r" and "s".
  for (int i = 1; i < 4; ++i)
    lists.TextLine(lists.Region(table->Child(i)->Rect()), std::string(1, static_cast<char>('p' + i)),
                   table->Child(i)->left + 10, table->Child(i)->top + 20);
  lists.TextLine(lists.Region({100, 400, 900, 460}), "after", 100, 400);
  ASSERT_TRUE(ocr::LoadLineResults(*engine, lists.First()));
  ASSERT_TRUE(ocr::AssembleText(*engine));
  const std::string text = Plain(*engine);
  // With position 0, rfind can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(text.rfind("before\r\n", 0), 0u);
  EXPECT_NE(text.find("\r\nafter\r\n"), std::string::npos);
  EXPECT_EQ(table->textLines, 6);  // two text rows in the first grid row
  const auto raw = ocr::TextOf(*engine);
  const std::vector<size_t> lines = ocr::LineOffsets(raw.data(), raw.size());
  size_t consumed = 0;
  DocTable* t = ocr::BuildTableFromText(*table, raw.data(), raw.data() + raw.size(), &consumed, 51,
                                        ocr::BoxSetFor('G', 'S'));
  ASSERT_NE(t, nullptr);
  // From the start: the line before the table, then the grid.
  EXPECT_EQ(consumed, lines[7]);
  EXPECT_EQ(CellText(*t, 0), "top\r\nlow\r\n");
  EXPECT_EQ(t->cells[0].text->lineCount, 2);
  EXPECT_EQ(t->cells[0].text->fontCode, 51);
  EXPECT_EQ(CellText(*t, 1), "q\r\n");
  EXPECT_EQ(CellText(*t, 3), "s\r\n");
  ocr::FreeDocTable(t);
}

TEST(BoxSets, EnglishTextUsesTheGbkSetUnlessRawUnderATaiwaneseLocale) {
  const ocr::BoxSet& gbk = ocr::BoxSetFor('G', 'S');
  const ocr::BoxSet& big5 = ocr::BoxSetFor('B', 'S');
  EXPECT_EQ(big5.bytes[ocr::kBoxTopLeft][0], 0xA2);
  EXPECT_EQ(ocr::BoxSetFor('J', 'S').bytes[ocr::kBoxCross][1], 0xB4);
  EXPECT_EQ(ocr::BoxSetFor('H', 'S').bytes[ocr::kBoxHorizontal][1], 0xAC);
  // Comparing addresses shows that the very same set is returned, not one with equal bytes.
  EXPECT_EQ(&ocr::BoxSetFor('K', 'T'), &gbk);
  const char* old = std::getenv("LC_ALL");
  // A copy is needed because setenv may invalidate the string getenv returned. Afterwards `old`
  // only tells whether the variable was set at all.
  const std::string saved = old ? old : "";
  setenv("LC_ALL", "zh_TW.UTF-8", 1);
  EXPECT_EQ(&ocr::BoxSetFor('E', 'S'), &big5);
  EXPECT_EQ(&ocr::BoxSetFor('E', 'D'), &big5);
  EXPECT_EQ(&ocr::BoxSetFor('E', 'T'), &gbk);
  EXPECT_EQ(&ocr::BoxSetFor('E', 'U'), &gbk);
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(&ocr::BoxSetFor('E', 'S'), &gbk);
  if (old) setenv("LC_ALL", saved.c_str(), 1);
  else unsetenv("LC_ALL");
}

}  // namespace
