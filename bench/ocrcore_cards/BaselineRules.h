// The baseline the card calls are measured beside: Tesseract 5 reading the
// whole card image, then pattern rules of our own picking the fields from
// its lines (labels, numbers, e-mail, web, postcode, keywords, the top short
// line as the name).
#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "testsupport/CardRecords.h"

namespace baseline {

// Tesseract's text lines of an 8-bit grey or 24-bit BGR image, UTF-8, with
// the spaces it puts between Chinese characters removed; empty when the
// languages are missing.
class Reader {
 public:
  explicit Reader(const char* languages);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  bool Ready() const { return ready_; }
  std::vector<std::string> Lines(const cv::Mat& image);

 private:
  struct Api;
  Api* api_;
  bool ready_ = false;
};

// Business-card records (field types 0 to 16) from the lines, top first.
std::vector<cardtest::TypedRecord> CardRecords(const std::vector<std::string>& lines);

// The ID-card table's eight texts (name, sex, nation, birth date as
// year-month-day, address, number, authority, validity), each empty when
// not found; side 2 for a back, 1 for a front.
struct IdFields {
  int side = 0;
  std::string cells[8];
};
IdFields IdCardFields(const std::vector<std::string>& lines);

}  // namespace baseline
