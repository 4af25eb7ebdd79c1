// The UI texts and language mode the dialogs show: those of the settings
// store the program names as the source, the built-in defaults before it.
#pragma once

#include <string>

class CAppData;
class UiTextTable;

// Names the store whose texts the dialogs show; nullptr for the defaults.
void SetUiTextSource(const CAppData* data);
const CAppData* UiTextSource();

// The source's UI texts; the built-in defaults while there is none.
const UiTextTable& MainUiTexts();
// The source's language mode; empty while there is none.
std::u16string MainLanguageMode();
