// Printing image files one per sheet into a printer context: fitted into the
// A4 sheet, never enlarged, centred.
#pragma once

#include <string>
#include <vector>

#include "print/print.h"

namespace imaging {

struct PrintOutcome {
  bool started = false;   // the document was started
  bool aborted = false;   // a sheet could not be started: the document was dropped
  int sheets = 0;         // sheets printed
  std::vector<std::u16string> unreadable;  // files that exist but could not be read
};

// Starts the document "szPicturePrint", prints each existing file on a sheet
// of its own (a missing file prints nothing; an unreadable one is skipped),
// and ends the document. A sheet that fails to start aborts the document and
// stops. The context stays the caller's.
PrintOutcome PrintFiles(print::HPRINTDC dc, const std::vector<std::u16string>& files);

}  // namespace imaging
