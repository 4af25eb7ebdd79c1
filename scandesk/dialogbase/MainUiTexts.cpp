/*
 * Each call looks at the current source, so a change takes effect at the next lookup. The pointer
 * is not owned: the store must outlive its use here.
 */
#include "dialogbase/MainUiTexts.h"

#include "config/CAppData.h"
#include "config/UiTextTable.h"

namespace {

const CAppData* g_textSource = nullptr;

}  // namespace

void SetUiTextSource(const CAppData* data) { g_textSource = data; }
const CAppData* UiTextSource() { return g_textSource; }

const UiTextTable& MainUiTexts() {
  static const UiTextTable defaults;
  return g_textSource ? g_textSource->UiTexts() : defaults;
}

std::u16string MainLanguageMode() {
  return g_textSource ? g_textSource->GetLanguageMode() : std::u16string();
}
