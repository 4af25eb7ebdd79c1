// Model files and scripted stages for the engine's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bizcardx/Card50.h"
#include "pipeline/Stages.h"
#include "testsupport/TempDir.h"

namespace cardtest {

// The field-model section the builder makes from a small keyword set.
std::vector<uint8_t> StarterFieldModel();
// A whole model file around a field-model section.
std::vector<uint8_t> ModelFileWith(const std::vector<uint8_t>& section);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t v);
// The Latin recogniser's starter files (English model, word list), their
// names joined directly to prefix.
void WriteLatinFiles(const std::string& prefix);

// Scripted recognition result: one character per entry of each line.
struct ScriptedLine {
  std::string gbk;  // the line's characters, single-byte or GBK pairs
  int16_t top, left, charWidth, height;
};
void FillCharBuffer(CharBuffer* result, const std::vector<ScriptedLine>& lines);

// Keeps the engine's stages, restores them and uninitialises the engine at
// the end of each test.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A folder holding the starter models; its path ends with '/'.
  std::string ModelFolder();

  testsupport::TempDir dir_;
  CardStageTable saved_{};
};

}  // namespace cardtest
