/*
 * Runs the card export on a grey image, turns the fields it fills in into UTF-8 records, and
 * reduces texts to bare digits or squeezed lower case so that they can be compared.
 */
#include "testsupport/CardRecords.h"

#include <algorithm>
#include <cctype>

#include "bizcardx/Card50.h"
#include "win/codepage.h"

namespace cardtest {

std::vector<TypedRecord> RecogniseCardRecords(const cv::Mat& grey, int32_t* rc) {
  std::vector<CardField> fields(kCardMaxFields);
  uint16_t count = 0;
  uint8_t* out = nullptr;
  uint16_t ow = 0, oh = 0;
  int32_t angle = 0;
  float scale = 0;
  // No row step is passed, so the rows of grey must lie one after another without gaps.
  const int32_t code = Card50_RecogniseSingleCardN(fields.data(), &count, &out, &ow, &oh, &angle, &scale,
                                                   grey.data, grey.cols, grey.rows, 1);
  // The export may hand back the caller's own pixels, which belong to grey and must not be freed
  // here.
  if (out != grey.data) Card50_FreeImage(out);
  if (rc != nullptr) *rc = code;
  std::vector<TypedRecord> records;
  for (int i = 0; i < count; ++i)
    records.push_back({fields[i].type, win::FromUtf16(reinterpret_cast<const char16_t*>(fields[i].text), CP_UTF8)});
  return records;
}

std::string DigitsOf(const std::string& s) {
  std::string d;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) d += c;
  return d;
}

std::string Squeezed(std::string s) {
  // The lambda takes unsigned char because isspace is undefined for the negative values that UTF-8
  // bytes can have as plain char.
  s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace cardtest
