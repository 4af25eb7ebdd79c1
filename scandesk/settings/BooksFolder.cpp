/*
 * Turns a folder the operator picks into the books folder and moves the program over to it with an
 * empty book tree. ChooseFolder only asks and checks: it returns the path as picked, so applying
 * MakeOutputDir is left to its caller. ChangeBooksFolder takes a finished path and does not check
 * it again. It first puts the old tree on disk under another name, then empties what is in memory
 * and loads the settings anew.
 */
#include "settings/BooksFolder.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/CAppData.h"
#include "config/LanguageMode.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "controls/CPathDialog.h"
#include "roles/SettingsHost.h"
#include "win/atomicfile.h"
#include "win/paths.h"
#include "win/strings.h"

namespace fs = std::filesystem;

namespace booksfolder {

namespace {

// Empty until SetFolderChooser is called; while empty, ChooseFolder opens the built-in path
// dialog.
FolderChooser g_chooser;

std::string Stamp(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[64];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

// Config.xml as it stands, kept beside it under a new name.
bool KeepCopyOfConfig(const std::string& config) {
  std::ifstream in(config, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in.good() && !in.eof()) return false;
  // The stamp goes down to the second, so a second copy within the same second gets "-2", the next
  // "-3": Config.xml.books-20240305-140709, then Config.xml.books-20240305-140709-2. An earlier
  // copy is not overwritten.
  const std::string base = config + ".books-" + Stamp("%Y%m%d-%H%M%S");
  std::string name = base;
  for (int i = 2; win::FileExists(name); ++i) name = base + "-" + std::to_string(i);
  return win::WriteFileAtomically(name, bytes.str()).ok;
}

std::optional<std::u16string> ChooseWithBrowser(QWidget* owner, const std::u16string& start) {
  controls::CPathDialog dlg(owner, nullptr, dialogs::Text(UiTextId::Tooltip_ChooseDstDir), start,
                            controls::BIF_RETURNONLYFSDIRS | controls::BIF_RETURNFSANCESTORS);
  // DoModal gives 1 when a folder was accepted; any other result counts as cancelled.
  if (dlg.DoModal() != 1) return std::nullopt;
  return dlg.GetPathName();
}

}  // namespace

std::u16string MakeOutputDir(const std::u16string& chosen, const std::u16string& languageMode, const std::tm& now) {
  std::u16string path = chosen;
  if (path.empty() || path.back() != u'/') path += u'/';
  const bool chinese = dialogs::Q(languageMode).toUpper() == dialogs::Q(std::u16string(kChineseLanguageMode));
  const std::u16string list = chinese ? u"书籍列表" : u"Books";
  // Example: "/data/scans" already holding "Books" at 14:07:09 on 5 March 2024 gives
  // "/data/scans/2024-03-05 140709/"; without "Books" it gives "/data/scans/".
  if (FolderExists(path + list)) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H%M%S", &now);
    path += win::Utf8ToUtf16(stamp);
    path += u'/';
  }
  return path;
}

bool SameFolder(const std::u16string& a, const std::u16string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec1, ec2;
  // weakly_canonical also takes a path whose last parts do not exist yet, so a folder still to be
  // created can be compared. A path that cannot be resolved counts as different.
  const fs::path pa = fs::weakly_canonical(fs::path(win::Utf16ToUtf8(a)), ec1);
  const fs::path pb = fs::weakly_canonical(fs::path(win::Utf16ToUtf8(b)), ec2);
  if (ec1 || ec2) return false;
  auto bare = [](fs::path p) {
    // A trailing separator survives the resolving, so it is cut here; the length test keeps the
    // root "/" whole.
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  };
  return bare(pa) == bare(pb);
}

FolderProblem CheckFolder(const std::u16string& path) {
  const std::string p = win::Utf16ToUtf8(path);
  if (p.empty() || !win::DirectoryExists(p)) return FolderProblem::kMissing;
  // Making files in a directory takes search permission as well as write permission, hence both
  // flags.
  if (access(p.c_str(), W_OK | X_OK) != 0) return FolderProblem::kNotWritable;
  return FolderProblem::kNone;
}

void SetFolderChooser(FolderChooser chooser) { g_chooser = std::move(chooser); }

std::optional<std::u16string> ChooseFolder(QWidget* owner, const std::u16string& start) {
  // A chooser that was set gets the owner only; `start` reaches just the built-in dialog.
  std::optional<std::u16string> chosen = g_chooser ? g_chooser(owner) : ChooseWithBrowser(owner, start);
  if (!chosen) return std::nullopt;
  const FolderProblem problem = CheckFolder(*chosen);
  if (problem == FolderProblem::kNone) return chosen;
  dialogs::ShowMessage(owner, dialogs::Text(UiTextId::MessageBox_Warning),
                       dialogs::Text(problem == FolderProblem::kMissing ? UiTextId::MessageBox_FolderMissing
                                                                     : UiTextId::MessageBox_FolderNotWritable),
                       false, true);
  return std::nullopt;
}

bool ChangeBooksFolder(SettingsHost& host, const std::u16string& outputDir, QWidget* owner) {
  StoreBooks& data = host.Store();
  // Values changed before (in this dialog or elsewhere) would be lost when
  // the settings are read again, and the old tree is kept aside: both need
  // the file written first.
  if (!data.SaveAll() || !KeepCopyOfConfig(data.ConfigPath()) || !data.RemoveBookTreeFromFile()) {
    dialogs::ShowMessage(owner, dialogs::Text(UiTextId::MessageBox_Warning),
                         dialogs::Text(UiTextId::MessageBox_BooksFolderNotChanged), false, true);
    return false;
  }
  // The panels must drop their nodes before ClearBookTree removes the tree they point into.
  host.ReleaseBookTree();
  data.ClearBookTree();
  host.LoadConfig();
  // Set after LoadConfig, because reading the file again would put the old folder back.
  host.Settings().OutputDir = outputDir;
  host.ReloadBookTree();
  host.SetFirstUse(false);
  return true;
}

}  // namespace booksfolder
