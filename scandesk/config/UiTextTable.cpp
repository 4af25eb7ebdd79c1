// UiTextTable: defaults and the language-file loader.
#include "config/UiTextTable.h"

#include "config/xml/XmlDocument.h"
#include "win/paths.h"

namespace {

// Half-open range of positions in kUiTextKeys; end stays 0 until a key of the section is met.
struct SectionRange {
  size_t first = 0;
  size_t end = 0;
};

// Keys of one section stand together in kUiTextKeys.
const std::array<SectionRange, kUiTextSectionCount>& SectionRanges() {
  // Built once, on first use; the language makes this initialisation thread-safe.
  static const auto ranges = [] {
    std::array<SectionRange, kUiTextSectionCount> r{};
    // Walking backwards, the first key met in a section fixes its end and each earlier one lowers
    // first: keys 3 to 5 give first 3, end 6. A section split in two would take in foreign keys
    // between its parts.
    for (size_t i = kUiTextCount; i-- > 0;) {
      auto& range = r[static_cast<size_t>(kUiTextKeys[i].section)];
      if (range.end == 0) range.end = i + 1;
      range.first = i;
    }
    return r;
  }();
  return ranges;
}

std::optional<size_t> SectionIndex(std::u16string_view section) {
  // The position found here also indexes SectionRanges, so the names must stand in the order of
  // the section values.
  for (size_t s = 0; s < kUiTextSectionCount; ++s)
    if (kUiTextSectionNames[s] == section) return s;
  return std::nullopt;
}

std::optional<UiTextId> KeyIn(size_t section, std::u16string_view key) {
  const SectionRange& range = SectionRanges()[section];
  for (size_t i = range.first; i < range.end; ++i)
    if (kUiTextKeys[i].key == key) return static_cast<UiTextId>(i);
  return std::nullopt;
}

}  // namespace

UiTextTable::UiTextTable() {
  for (size_t i = 0; i < kUiTextCount; ++i) texts_[i] = std::u16string(kUiTextKeys[i].defaultText);
}

std::optional<UiTextId> UiTextTable::Find(std::u16string_view section, std::u16string_view key) {
  const auto s = SectionIndex(section);
  if (!s) return std::nullopt;
  return KeyIn(*s, key);
}

void UiTextTable::Load(const std::string& path) {
  if (!win::FileExists(path)) return;
  XmlDocument doc;
  doc.LoadFile(path);  // whatever the parser indexed is read
  doc.ResetPosition();
  if (!doc.FindNextElement() || !doc.EnterElement()) return;
  while (doc.FindNextElement()) {
    const std::u16string name = doc.GetElementName();
    // Entered even for an unknown section, so that the LeaveElement below stays paired.
    doc.EnterElement();
    if (const auto section = SectionIndex(name)) {
      while (doc.FindNextElement()) {
        // Unknown keys are skipped; when a key occurs twice, the later text wins.
        if (const auto id = KeyIn(*section, doc.GetElementName()))
          texts_[static_cast<size_t>(*id)] = doc.GetElementText();
      }
    }
    doc.LeaveElement();
  }
  doc.LeaveElement();
}
