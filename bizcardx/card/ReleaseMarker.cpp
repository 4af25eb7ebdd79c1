/*
 * Looks for the test number among a card's fields and, if it is there, overwrites the first field
 * with the banner.
 */
#include "ReleaseMarker.h"

#include <cstring>
#include <string>

#include "win/codepage.h"

// The static string is built on the first call and keeps the returned pointer valid afterwards.
const char* Card_ReleaseBanner() {
  // Fourteen Chinese characters: 28 bytes of GBK.
  static const std::string banner = win::FromUtf16(u"名片识别引擎发布版本标记测试", 936);
  return banner.c_str();
}

void Card_ApplyReleaseMarker(CardField* fields, int count) {
  if (fields == nullptr || count < 1 || count > 3) return;
  bool match = false;
  for (int i = 0; i < count; ++i) {
    const CardField& f = fields[i];
    if (f.type != 11) continue;
    const char* text = reinterpret_cast<const char*>(f.text);
    // strnlen stops at the array's end, so unterminated text is not overrun.
    if (strnlen(text, sizeof f.text) != 12) continue;
    match = std::memcmp(text, kReleaseTestNumber, 12) == 0;
  }
  if (!match) return;
  const char* banner = Card_ReleaseBanner();
  const size_t n = std::strlen(banner);
  CardField& first = fields[0];
  first.type = 0;
  std::memset(first.text, 0, sizeof first.text);
  std::memcpy(first.text, banner, n);
  std::memset(first.classes, 0, sizeof first.classes);
  // One class letter for each banner byte, not for each character.
  std::memset(first.classes, 'A', n);
}
