/*
 * Prints a list of image files as one document, a sheet for each file that can be read. The A4
 * rectangle is worked out once from the printer's resolution, and each picture is then fitted into
 * it. PrintOutcome is filled in along the way.
 */
#include "imaging/BatchPrint.h"

#include <QImage>
#include <QImageReader>

#include "imaging/core/BatchRules.h"
#include "win/paths.h"
#include "win/strings.h"

namespace imaging {

PrintOutcome PrintFiles(print::HPRINTDC dc, const std::vector<std::u16string>& files) {
  PrintOutcome out;
  const RECT sheet =
      A4SheetRect(print::GetDeviceCaps(dc, print::LOGPIXELSX), print::GetDeviceCaps(dc, print::LOGPIXELSY));
  print::DOCINFOW info;
  info.lpszDocName = u"szPicturePrint";
  if (print::StartDocW(dc, &info) <= 0) return out;
  out.started = true;
  for (const std::u16string& file : files) {
    if (!win::FileExists(win::Utf16ToUtf8(file))) continue;
    QImageReader reader(QString::fromStdU16String(file));
    // Applies the orientation stored in the file, so width and height below are those of the
    // turned picture.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // Decoding comes before StartPage, so an unreadable file uses up no blank sheet.
    if (image.isNull()) {
      out.unreadable.push_back(file);
      continue;
    }
    if (print::StartPage(dc) <= 0) {
      print::AbortDoc(dc);
      out.aborted = true;
      // Aborting drops the earlier sheets too: a failure on the third reports 0, not 2.
      out.sheets = 0;
      return out;
    }
    print::DrawImage(dc, image, PrintTargetRect(sheet, image.width(), image.height()));
    print::EndPage(dc);
    ++out.sheets;
  }
  if (print::EndDoc(dc) <= 0) out.aborted = true;
  return out;
}

}  // namespace imaging
