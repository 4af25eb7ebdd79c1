/*
 * Runs a modal QFileDialog limited to directories and keeps the chosen path for later reading.
 * StartFolder is worked out anew at each DoModal, and the stored path changes only after every
 * check on the result has passed.
 */
#include "controls/CPathDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include "win/paths.h"
#include "win/strings.h"

namespace controls {

CPathDialog::CPathDialog(QWidget* owner, BrowseCallback, std::u16string title,
                         std::u16string initialFolder, UINT flags)
    : m_pOwner(owner),
      m_strTitle(std::move(title)),
      m_strInitialFolder(std::move(initialFolder)),
      m_nFlags(flags) {}

CPathDialog::~CPathDialog() = default;

std::u16string StartFolder(const std::u16string& preferred) {
  // The absolute-path test turns away text such as "*.*", which QFileInfo would otherwise resolve
  // against the process's current folder.
  for (const QString& folder : {QString::fromStdU16String(preferred), QString::fromStdString(win::DocumentsFolder())})
    if (!folder.isEmpty() && QFileInfo(folder).isAbsolute() && QFileInfo(folder).isDir())
      return folder.toStdU16String();
  // The last resort is returned without a test that it exists.
  return win::Utf8ToUtf16(win::HomeFolder());
}

int CPathDialog::DoModal() {
  QFileDialog dlg(m_pOwner, QString::fromStdU16String(m_strTitle),
                  QString::fromStdU16String(StartFolder(m_strInitialFolder)));
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setWindowModality(Qt::ApplicationModal);
  if (dlg.exec() != QDialog::Accepted) return 0;
  const QList<QUrl> urls = dlg.selectedUrls();
  // The dialog answers in URLs, and one that is not a local file has no path to store.
  if (urls.isEmpty() || !urls.front().isLocalFile()) return 0;
  const QString path = urls.front().toLocalFile();
  // The folder is tested again because it can vanish while the dialog is open.
  if (path.isEmpty() || !QFileInfo(path).isDir()) return 0;
  m_strPath = path.toStdU16String();
  return 1;
}

}  // namespace controls
