// CPathDialog: the folder chooser. DoModal runs the desktop's folder
// browser modal to its owner, opened in the initial folder; GetPathName
// gives the chosen folder.
#pragma once

#include <QWidget>
#include <string>

#include "win/types.h"

namespace controls {

inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr UINT BIF_RETURNFSANCESTORS = 0x0008;

// The browser's callback; the folder browser here takes none, and callers
// pass nullptr.
using BrowseCallback = int (*)(HWND, UINT, LPARAM, LPARAM);

// Where a chooser opens: `preferred` when it is an existing folder, else
// the user's Documents folder, else the home folder; never the process's
// current folder.
std::u16string StartFolder(const std::u16string& preferred);

class CPathDialog {
 public:
  CPathDialog(QWidget* owner, BrowseCallback callback, std::u16string title,
              std::u16string initialFolder, UINT flags);
  virtual ~CPathDialog();

  // 1 when a file-system folder was chosen, 0 when cancelled or when the
  // choice is not a local folder (the chosen path then stays as it was).
  int DoModal();
  std::u16string GetPathName() const { return m_strPath; }

 private:
  QWidget* m_pOwner;
  std::u16string m_strTitle;
  // A folder of the user's ("*.*" or a missing one: Documents).
  std::u16string m_strInitialFolder;
  UINT m_nFlags;
  std::u16string m_strPath;
};

}  // namespace controls
