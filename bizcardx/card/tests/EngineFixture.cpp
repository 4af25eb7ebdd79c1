/*
 * Builds what the engine tests feed in: a field-model section compiled from short keyword lists,
 * the model and word-list files written around it, and recognition results laid out character by
 * character. ModelFolder chains the file helpers and returns the path to pass to initialisation.
 * The fixture copies the stage table before a test and puts it back afterwards, so a test may
 * replace stages freely.
 */
#include "EngineFixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "KeywordModel.h"
#include "ModelFormat.h"
#include "WordListBuilder.h"
#include "seam/EngineState.h"
#include "seam/ModelFile.h"

namespace cardtest {

std::vector<uint8_t> StarterFieldModel() {
  std::vector<KeywordLine> tables[4];
  std::string error;
  ParseKeywordList("8 e a h tel\n10 c a h 传真\n4 c - - 有限公司\n", tables[0], error);
  ParseKeywordList("12 e c l mail\n", tables[1], error);
  ParseKeywordList("11 c a l 手机\n11 e a l mobile\n", tables[2], error);
  ParseKeywordList("0 c - - 公司\n0 e - - ltd\n", tables[3], error);
  std::vector<uint8_t> section;
  EXPECT_TRUE(BuildFieldModelSection(tables, section, error)) << error;
  return section;
}

std::vector<uint8_t> ModelFileWith(const std::vector<uint8_t>& section) {
  return BuildModelFile(section);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A model file travels with its cluster table.
  if (path.size() > 3 && path.compare(path.size() - 3, 3, ".db") == 0) {
    // The cluster table holds 320 running end positions, low byte first: 60, 120 and so on up to
    // 19140, then 19470, so the last cluster spans 330 entries.
    std::ofstream cls(path.substr(0, path.size() - 3) + ".cls", std::ios::binary | std::ios::trunc);
    for (int c = 0; c < 320; ++c) {
      const int end = c == 319 ? 19470 : (c + 1) * 60;
      cls.put(static_cast<char>(end & 0xFF)).put(static_cast<char>(end >> 8));
    }
  }
}

// Stores v low byte first. The offset counts bytes, so callers holding a word index multiply it by
// 4.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void FillCharBuffer(CharBuffer* result, const std::vector<ScriptedLine>& lines) {
  size_t n = 0;
  // Counts characters, not bytes, before allocating: a byte of 0x80 or more takes the next one
  // with it. The filling loop below must step the same way or it would overrun the arrays.
  for (const ScriptedLine& l : lines)
    for (size_t i = 0; i < l.gbk.size(); ++i, ++n)
      if (static_cast<uint8_t>(l.gbk[i]) >= 0x80) ++i;
  result->chars = static_cast<CharRecord*>(std::calloc(n, sizeof(CharRecord)));
  result->codes = static_cast<uint8_t*>(std::calloc(2 * n, 1));
  result->classes = static_cast<uint8_t*>(std::calloc(n, 1));
  result->count = static_cast<uint16_t>(n);
  size_t k = 0;
  for (size_t line = 0; line < lines.size(); ++line) {
    const ScriptedLine& l = lines[line];
    const size_t first = k;
    int index = 0;
    for (size_t i = 0; i < l.gbk.size(); ++i, ++k, ++index) {
      CharRecord& c = result->chars[k];
      c.row = static_cast<uint8_t>(line);
      c.indexInRow = static_cast<uint8_t>(index);
      c.top = l.top;
      c.left = static_cast<int16_t>(l.left + index * l.charWidth);
      c.width = l.charWidth;
      c.height = l.height;
      result->codes[2 * k] = static_cast<uint8_t>(l.gbk[i]);
      if (static_cast<uint8_t>(l.gbk[i]) >= 0x80) result->codes[2 * k + 1] = static_cast<uint8_t>(l.gbk[++i]);
      result->classes[k] = 'A';
    }
    // The length is known only once the line is filled, so it is written to the line's characters
    // in a second pass.
    for (size_t i = first; i < k; ++i) result->chars[i].rowLength = static_cast<uint8_t>(k - first);
  }
}

void EngineTest::SetUp() { saved_ = Card_Stages(); }

// Language and stages are global to the process, so both are put back for the next test.
void EngineTest::TearDown() {
  Card50_UnInitialize();
  Card_Stages() = saved_;
  Card50_SetLang(0);
}

void WriteLatinFiles(const std::string& prefix) {
  std::string ascii;
  for (int c = 0x21; c <= 0x7E; ++c) ascii.push_back(static_cast<char>(c));
  WriteFile(prefix + "tqwestrec.db", SerialiseLatinModel(StarterLatinModel("tqwestrec.db", ascii)));
  WriteFile(prefix + "ENWList.db", BuildWordListFile(KeptWords({"card", "company", "mobile", "office"})));
}

std::string EngineTest::ModelFolder() {
  WriteFile(dir_ / kCardModelFileName, ModelFileWith(StarterFieldModel()));
  WriteLatinFiles(dir_.path() + "/");
  return dir_.path() + "/";
}

}  // namespace cardtest
