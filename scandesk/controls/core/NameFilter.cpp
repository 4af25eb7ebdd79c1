/*
 * Drops refused characters from entered text first and cuts the rest to length afterwards, so
 * dropped characters use up no room.
 */
#include "controls/core/NameFilter.h"

namespace controls {

bool IsRefusedNameChar(char16_t c) { return kRefusedNameChars.find(c) != std::u16string_view::npos; }

std::u16string AcceptedNameInput(std::u16string_view typed, int currentLength,
                                 int selectedLength) {
  std::u16string kept;
  for (char16_t c : typed)
    if (!IsRefusedNameChar(c)) kept.push_back(c);
  // Selected characters are about to be replaced, so they count as free: 18 present with 3
  // selected leave 20 - 15 = 5.
  int room = kMaxNameLength - (currentLength - selectedLength);
  if (room <= 0) return {};
  if (static_cast<int>(kept.size()) > room) {
    // Do not split a surrogate pair at the cut.
    if (kept[room - 1] >= 0xD800 && kept[room - 1] <= 0xDBFF) --room;
    kept.resize(room);
  }
  return kept;
}

}  // namespace controls
