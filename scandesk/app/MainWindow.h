// How every window of the program reaches the main window: the
// application's main-window pointer, and the few things of it that windows
// read before or without it (UI texts, language mode).
#pragma once

#include <string>

class CScanDeskDlg;
class UiTextTable;

// The main dialog while it runs, else null.
CScanDeskDlg* GetMainDlg();
void SetMainDlg(CScanDeskDlg* dialog);

// The main dialog's UI texts; the built-in defaults while it does not exist.
const UiTextTable& MainUiTexts();
// The main dialog's language mode; empty while it does not exist.
std::u16string MainLanguageMode();
