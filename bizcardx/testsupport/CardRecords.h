// A card image through the card export, its records as UTF-8, and the text
// comparisons the field tests and benchmarks share.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace cardtest {

struct TypedRecord {
  int type;
  std::string text;  // UTF-8
};

// Card50_RecogniseSingleCardN on an 8-bit grey image (engine initialised);
// rc receives its result when given.
std::vector<TypedRecord> RecogniseCardRecords(const cv::Mat& grey, int32_t* rc = nullptr);

// The ASCII digits of a text.
std::string DigitsOf(const std::string& s);
// Without white space, ASCII letters lower-cased.
std::string Squeezed(std::string s);

}  // namespace cardtest
