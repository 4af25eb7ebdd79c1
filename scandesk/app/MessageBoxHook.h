// Message boxes raised inside libraries, shown by the program: OK and
// OK/Cancel boxes in the program's own message box, other kinds in a plain
// box, always on the GUI thread (a worker waits for the answer), and each
// text noted in the log.
#pragma once

#include <functional>

class CScanDeskDlg;

// Installs the hook for the life of the process. `mainDialog` gives the
// main dialog while it runs (the boxes' owner and log), else null.
void InstallMessageBoxHook(std::function<CScanDeskDlg*()> mainDialog = {});
