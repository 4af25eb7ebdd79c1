/*
 * Turns the text lines of a rendered card into the fields a recogniser should report, and judges
 * typed records against them. CardTruthFields joins address lines and phone extensions and splits
 * lines that hold two numbers; RecordHolds and RecordIsFalse then compare a record with the
 * result. Both sides pass through NormalisedField, so spacing, labels and punctuation in numbers
 * do not count as differences.
 */
#include "testsupport/CardFields.h"

#include <algorithm>
#include <cctype>

namespace cardtest {

namespace {

constexpr int kAddress = 5;
constexpr int kPhone = 8;
constexpr int kFax = 10;
constexpr int kMobile = 11;

bool IsNumberType(int type) { return type == 6 || (type >= 8 && type <= 11); }
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The type a number's own label gives it; fallback without one.
int LabelledType(const std::string& text, int fallback) {
  if (StartsWith(text, "Fax") || StartsWith(text, "传真")) return kFax;
  if (StartsWith(text, "Mobile") || StartsWith(text, "手机")) return kMobile;
  if (StartsWith(text, "Tel") || StartsWith(text, "电话")) return kPhone;
  return fallback;
}

bool IsExtension(const TruthLine& t) {
  return t.fieldType == kPhone && (StartsWith(t.text, "ext") || StartsWith(t.text, "分机"));
}

}  // namespace

std::string NormalisedField(int type, const std::string& text) {
  std::string out;
  if (IsNumberType(type)) {
    for (size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      // Labels, spaces and hyphens drop out, and a p stays just between two digits, as the
      // extension mark: "Tel: 024-2345 6789p12" becomes "02423456789p12".
      if (std::isdigit(c) || c == '+') {
        out += static_cast<char>(c);
      } else if (c == 'p' && !out.empty() && std::isdigit(static_cast<unsigned char>(out.back())) &&
                 i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
        out += 'p';
      }
    }
    return out;
  }
  const bool lower = type == 12 || type == 13;
  bool space = false;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isspace(c)) {
      // A space is held back until the next visible character, so leading and trailing ones
      // vanish, a run becomes one, and out is non-empty when its last byte is read.
      space = !out.empty();
      continue;
    }
    // A space between two ASCII characters stays; one beside a Chinese
    // character (a byte of 0x80 or above) goes.
    if (space && c < 0x80 && static_cast<unsigned char>(out.back()) < 0x80) out += ' ';
    space = false;
    out += lower ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
  }
  return out;
}

std::vector<TruthField> CardTruthFields(const RenderedCard& card) {
  std::vector<TruthField> fields;
  const std::string layout = card.layout + (card.chinese ? "/zh" : "/en");
  // Kept as indexes, not pointers, because fields grows and may move its elements. An extension
  // met before any phone falls through and becomes a phone field itself.
  int lastPhone = -1;
  int address = -1;
  for (const TruthLine& t : card.lines) {
    const int type = t.fieldType;
    if (type < 0) continue;
    if (IsExtension(t) && lastPhone >= 0) {
      std::string& phone = fields[static_cast<size_t>(lastPhone)].texts[0];
      phone += "p" + NormalisedField(kPhone, t.text);
      continue;
    }
    if (type == kAddress) {
      if (address < 0) {
        address = static_cast<int>(fields.size());
        fields.push_back({kAddress, {}, false, layout});
      }
      fields[static_cast<size_t>(address)].texts.push_back(NormalisedField(kAddress, t.text));
      continue;
    }
    // Two labelled numbers on one line, two spaces apart.
    const size_t gap = IsNumberType(type) ? t.text.find("  ") : std::string::npos;
    std::vector<std::pair<int, std::string>> parts;
    if (gap == std::string::npos) {
      parts.emplace_back(type, t.text);
    } else {
      // "Tel: 123  Fax: 456" gives phone 123 and fax 456; a half without a known label keeps the
      // line's type.
      parts.emplace_back(LabelledType(t.text, type), t.text.substr(0, gap));
      const std::string second = t.text.substr(t.text.find_first_not_of(' ', gap));
      parts.emplace_back(LabelledType(second, type), second);
    }
    for (const auto& [partType, text] : parts) {
      const unsigned char first = static_cast<unsigned char>(text[0]);
      // A number counts as labelled when its text starts with something other than a digit or
      // plus; e-mail and web count as labelled whatever their text.
      const bool labelled =
          IsNumberType(partType) ? !std::isdigit(first) && first != '+' : partType == 12 || partType == 13;
      fields.push_back({partType, {NormalisedField(partType, text)}, labelled, layout});
      if (partType == kPhone) lastPhone = static_cast<int>(fields.size()) - 1;
    }
  }
  return fields;
}

// An address needs each truth line somewhere in the record's text, in whatever order; other types
// need equal, non-empty text.
bool RecordHolds(const TypedRecord& record, const TruthField& field) {
  if (record.type != field.type || field.texts.empty()) return false;
  const std::string text = NormalisedField(record.type, record.text);
  if (field.type != kAddress) return !text.empty() && text == field.texts[0];
  return std::all_of(field.texts.begin(), field.texts.end(),
                     [&](const std::string& line) { return text.find(line) != std::string::npos; });
}

// One truth line found in an address is enough to clear it, so a partial address neither holds nor
// counts as false. A record whose type the card lacks is false.
bool RecordIsFalse(const TypedRecord& record, const std::vector<TruthField>& fields) {
  const std::string text = NormalisedField(record.type, record.text);
  return std::none_of(fields.begin(), fields.end(), [&](const TruthField& f) {
    if (f.type != record.type) return false;
    if (f.type != kAddress) return RecordHolds(record, f);
    return std::any_of(f.texts.begin(), f.texts.end(),
                       [&](const std::string& line) { return text.find(line) != std::string::npos; });
  });
}

}  // namespace cardtest
