// The field model section of the card model file, built from keyword lists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct KeywordLine {
  int type = 0;
  char script = 'e';
  char position = '-';
  char search = '-';
  std::string word;  // UTF-8
};

// Parses one table's list; false with a message on a bad line.
bool ParseKeywordList(std::string_view text, std::vector<KeywordLine>& out, std::string& error);

// The 16-bit codes of a keyword: GBK characters as lead + 256 x trail,
// others as their lower-cased Windows-1252 byte, sign-extended. False when a
// character has no code in the script's code page.
bool KeywordCodes(const KeywordLine& k, std::vector<uint16_t>& codes);

// One KeywordEntry record.
std::vector<uint8_t> KeywordEntryBytes(const KeywordLine& k, const std::vector<uint16_t>& codes);

// The whole field-model section from the four tables' lists.
bool BuildFieldModelSection(const std::vector<KeywordLine> (&tables)[4], std::vector<uint8_t>& out,
                            std::string& error);

// The whole model file: empty recogniser sections (WordIndex 0xFFFF), then
// the field model.
std::vector<uint8_t> BuildModelFile(const std::vector<uint8_t>& fieldModel);
