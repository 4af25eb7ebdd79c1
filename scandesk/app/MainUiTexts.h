// The running main window's UI texts and language mode, for panels that
// show texts before or without a host.
#pragma once

#include <string>

class UiTextTable;

// The main window's UI texts; the built-in defaults while it does not exist.
const UiTextTable& MainUiTexts();
// The main window's language mode; empty while it does not exist.
std::u16string MainLanguageMode();
