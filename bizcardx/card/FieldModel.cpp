/*
 * Loading checks the offsets, counts and entry sizes of a binary section, then builds tables that
 * point straight into it. Nothing is copied, so the section must outlive Card_FieldModel. Each
 * list is walked entry by entry before its pointer is stored, and the model reaches the global
 * only after the last check. An earlier return lets the unique_ptr free the partial model.
 */
#include "FieldModel.h"

#include <memory>
#include <new>

#include "bizcardx/Card50.h"

FieldModel* Card_FieldModel = nullptr;

namespace {

// Reads the i-th little-endian word byte by byte, so alignment and host byte order do not matter.
uint32_t Word(const uint8_t* p, int i) {
  p += 4 * i;
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// count entries walked by their size bytes from offset stay inside the
// section, each at least as large as its header and codes.
bool EntriesFit(const uint8_t* section, size_t size, uint32_t offset, uint32_t count) {
  if (count > 0x7FFFFFFF) return false;
  size_t at = offset;
  for (uint32_t i = 0; i < count; ++i) {
    if (at + kKeywordEntryHeader > size) return false;
    const size_t n = section[at];
    const size_t entry = section[at + 4];
    // An entry of n = 3 codes needs at least 8 + 6 = 14 bytes. The minimum also rules out size 0,
    // so the walk moves forward.
    if (entry < kKeywordEntryHeader + 2 * n || at + entry > size) return false;
    at += entry;
  }
  return true;
}

bool SetList(KeywordList& list, const uint8_t* section, size_t size, uint32_t offset,
             uint32_t count) {
  if (!EntriesFit(section, size, offset, count)) return false;
  list.count = static_cast<int32_t>(count);
  list.first = section + offset;
  return true;
}

}  // namespace

void Card_FreeFieldModel() {
  delete Card_FieldModel;
  Card_FieldModel = nullptr;
}

int32_t Card_LoadFieldModel(const uint8_t* section, size_t size) {
  Card_FreeFieldModel();
  if (section == nullptr || size < 212 * 4) return kCardNoMemory;
  std::unique_ptr<FieldModel> model(new (std::nothrow) FieldModel{});
  if (!model) return kCardNoMemory;
  for (int t = 0; t < 3; ++t) {
    KeywordTable& table = model->tables[t];
    for (int j = 0; j < 34; ++j) {
      const int w = 4 + 68 * t + 2 * j;
      if (!SetList(table.lists[j], section, size, Word(section, w), Word(section, w + 1)))
        return kCardNoMemory;
    }
    const uint32_t first = Word(section, 4 + 68 * t);
    // The total must also hold as one unbroken run from the start of list 0.
    if (!EntriesFit(section, size, first, Word(section, t))) return kCardNoMemory;
    table.total = static_cast<int32_t>(Word(section, t));
    table.sectionBase = section;
    table.firstEntry = section + first;
  }
  KeywordTable& names = model->tables[3];
  if (!SetList(names.lists[0], section, size, Word(section, 208), Word(section, 209)) ||
      !SetList(names.lists[17], section, size, Word(section, 210), Word(section, 211)) ||
      !EntriesFit(section, size, Word(section, 208), Word(section, 3)))
    return kCardNoMemory;
  // Lists other than 0 and 17 are empty here but still get a pointer into the section.
  for (int j = 0; j < 34; ++j)
    if (j != 0 && j != 17) names.lists[j] = {0, section + Word(section, 208)};
  names.total = static_cast<int32_t>(Word(section, 3));
  names.sectionBase = section;
  names.firstEntry = section + Word(section, 208);
  Card_FieldModel = model.release();
  return 0;
}
