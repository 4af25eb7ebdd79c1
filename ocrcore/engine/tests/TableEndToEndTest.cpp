// Rendered ruled tables through the whole flow (blockcut finds the table,
// zoner its grid, the English engine the cell words): the TXT holds the
// box-drawing grid, and the multi-file call's document page holds the
// table with the right word in every cell.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "docpage/DocPageBuild.h"
#include "engine/ProcessState.h"
#include "engine/RecognitionFlow.h"
#include "ocrcore/ocrcore.h"
#include "output/OutputFiles.h"
#include "testsupport/TempDir.h"

namespace {

const char* const kWords[] = {"paper", "scan", "light", "table", "index", "border", "column", "grid",
                              "margin", "ruler", "letter", "number"};

struct RuledTable {
  QImage image;
  std::vector<std::vector<QString>> words;  // row by row
};

// A 300-dpi page holding one ruled table with a word in every cell.
RuledTable Render(int rows, int columns) {
  RuledTable t;
  t.image = QImage(1700, 300 + rows * 120, QImage::Format_Grayscale8);
  t.image.fill(Qt::white);
  QPainter p(&t.image);
  QFont font("DejaVu Serif");
  font.setPixelSize(40);
  p.setFont(font);
  const int left = 150, top = 150, colWidth = 1400 / columns, rowHeight = 120, rule = 4;
  for (int r = 0; r <= rows; ++r) p.fillRect(left, top + r * rowHeight, columns * colWidth + rule, rule, Qt::black);
  for (int c = 0; c <= columns; ++c) p.fillRect(left + c * colWidth, top, rule, rows * rowHeight + rule, Qt::black);
  for (int r = 0; r < rows; ++r) {
    t.words.emplace_back();
    for (int c = 0; c < columns; ++c) {
      const QString word = kWords[(r * columns + c) % std::size(kWords)];
      t.words.back().push_back(word);
      p.drawText(left + c * colWidth + 30, top + r * rowHeight + 78, word);
    }
  }
  return t;
}

class TableEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    std::string folder = VELLOX_PROGRAM_DIR;
    ASSERT_EQ(TQOCRInit70(folder.data(), 3, 2, 3), kOcrOk);  // 'E' output and recognition, 'U'
  }
  void TearDown() override { TQOCRTerm70(); }
  testsupport::TempDir dir;
};

TEST_F(TableEndToEnd, GridInTextAndCellsInTheDocumentPage) {
  for (const auto& [rows, columns] : {std::pair{2, 2}, std::pair{3, 4}}) {
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns));
    const RuledTable table = Render(rows, columns);
    const std::string image = dir / "table.png";
    ASSERT_TRUE(table.image.save(QString::fromStdString(image)));

    std::string in = image, out = dir / "table.txt";
    ASSERT_EQ(TQOCRRecognizeFile70(in.data(), out.data(), 0, 1), kOcrOk);
    const std::string bytes = testsupport::ReadFile(out);
    const QString text = QString::fromUtf8(bytes.data() + 3, static_cast<int>(bytes.size() - 3));
    // Corners once each and a cross where four cells meet (the heavy set).
    EXPECT_EQ(text.count(QChar(0x250F)), 1) << text.toStdString();
    EXPECT_EQ(text.count(QChar(0x251B)), 1);
    EXPECT_EQ(text.count(QChar(0x254B)), (rows - 1) * (columns - 1));
    for (const auto& row : table.words)
      for (const QString& word : row) EXPECT_TRUE(text.contains(word)) << word.toStdString();

    ocr::COCREngine& engine = *ocr::State().engine;
    DocPage* page = ocr::RecognizeDocPage(engine, image, ocr::TypeCodeFor(engine.outputLetter, dir / "t.pdf"));
    ASSERT_NE(page, nullptr);
    const DocTable* found = nullptr;
    for (int i = 0; i < page->itemCount; ++i)
      if (page->items[i].type == kDocItemTable) found = static_cast<const DocTable*>(page->items[i].object);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->cellCount, rows * columns);
    for (int i = 0; i < found->cellCount; ++i) {
      const DocTableCell& cell = found->cells[i];
      ASSERT_LT(cell.row, rows);
      ASSERT_LT(cell.column, columns);
      ASSERT_TRUE(cell.hasText && cell.text != nullptr && cell.text->text != nullptr) << i;
      EXPECT_EQ(QString::fromLatin1(cell.text->text).trimmed(), table.words[cell.row][cell.column])
          << cell.row << "," << cell.column;
    }
    ocr::DocPageFree(page);
  }
}

}  // namespace
