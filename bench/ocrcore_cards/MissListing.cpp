/*
 * Takes over the engine's field stage for one card call to copy the text rows it is handed, and
 * prints them beside the expected and recognised fields. EngineRows puts KeepRows into the shared
 * stage table; KeepRows collects rows in Rows() and hands the call on to the stage kept in
 * Saved(). Both stores are process-wide and unlocked, so readings must not overlap.
 */
#include "MissListing.h"

#include <cstdio>
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <string_view>

#include "bizcardx/Card50.h"
#include "pipeline/Stages.h"
#include "testsupport/CardRecords.h"
#include "win/codepage.h"

namespace misses {

namespace {

std::vector<std::string>& Rows() {
  static std::vector<std::string> rows;
  return rows;
}

CardStageTable& Saved() {
  static CardStageTable saved;
  return saved;
}

int32_t KeepRows(CharBuffer* result, CardField* fields, uint16_t* count, const CardBox* rect, int16_t width,
                 int16_t height, int32_t language) {
  for (int i = 0; result->chars != nullptr && i < result->count; ++i) {
    // Index 0 starts a row. The empty check covers a first character with another index, as back()
    // needs an existing row.
    if (result->chars[i].indexInRow == 0 || Rows().empty()) Rows().emplace_back();
    // Each character takes two bytes in codes; a zero second byte marks a one-byte code, so only
    // the first is converted.
    const char b[2] = {static_cast<char>(result->codes[2 * i]), static_cast<char>(result->codes[2 * i + 1])};
    Rows().back() += win::FromUtf16(win::ToUtf16(std::string_view(b, b[1] ? 2 : 1), 936), CP_UTF8);
    if ((result->chars[i].flags & kCharSpaceAfter) != 0) Rows().back() += ' ';
  }
  return Saved().classifyFields(result, fields, count, rect, width, height, language);
}

}  // namespace

bool Wanted(int type) {
  const char* list = std::getenv("CARDS_BENCH_MISSES");
  if (list == nullptr) return false;
  if (std::string_view(list) == "all") return true;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty() && std::atoi(item.c_str()) == type) return true;
  return false;
}

std::vector<std::string> EngineRows(const std::string& file) {
  Rows().clear();
  const cv::Mat grey = cv::imread(file, cv::IMREAD_GRAYSCALE);
  // Started a card at a time: the card call ends its own engine session.
  if (grey.empty() || Card50_Initialize(VELLOX_PROGRAM_DIR "/", nullptr, nullptr, nullptr, nullptr) != 0)
    return {};
  // Saved before the hook goes in: KeepRows forwards through this copy and would otherwise call
  // itself without end.
  Saved() = Card_Stages();
  Card_Stages().classifyFields = KeepRows;
  cardtest::RecogniseCardRecords(grey);
  Card_Stages() = Saved();
  Card50_UnInitialize();
  return Rows();
}

void Print(const std::string& group, size_t card, const cardtest::TruthField& field,
           const std::vector<cardtest::TypedRecord>& records, const std::vector<std::string>& rows) {
  std::string truth;
  for (const std::string& t : field.texts) truth += (truth.empty() ? "" : " | ") + t;
  std::printf("miss %s card %zu %s type %d: want [%s]\n", group.c_str(), card, field.layout.c_str(), field.type,
              truth.c_str());
  for (const cardtest::TypedRecord& r : records)
    std::printf("    %s%2d [%s]\n", r.type == field.type ? "=" : " ", r.type, r.text.c_str());
  for (const std::string& row : rows) std::printf("    row [%s]\n", row.c_str());
}

}  // namespace misses
