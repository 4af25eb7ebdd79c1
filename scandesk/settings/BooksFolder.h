// Choosing another books folder (OutputDir): the rule that turns a chosen
// folder into the books folder, the tests a chosen folder must pass, and
// the change itself, which starts an empty book tree.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

class SettingsHost;
class QWidget;

namespace booksfolder {

// The chosen folder with a trailing '/'. When it already holds the book
// list folder ("书籍列表" for a Chinese interface, else "Books"), the books
// go into a dated folder beside it instead: the chosen folder followed by
// "%Y-%m-%d %H%M%S/" of `now`. The dated folder is not created.
std::u16string MakeOutputDir(const std::u16string& chosen, const std::u16string& languageMode,
                             const std::tm& now);
// True when both name the same folder once resolved (links, "." and "..",
// trailing separators). Empty paths name no folder.
bool SameFolder(const std::u16string& a, const std::u16string& b);

enum class FolderProblem { kNone, kMissing, kNotWritable };
FolderProblem CheckFolder(const std::u16string& path);

// The folder chooser of both dialogs; tests replace it. Returns the chosen
// folder, or nothing when cancelled.
using FolderChooser = std::function<std::optional<std::u16string>(QWidget* owner)>;
void SetFolderChooser(FolderChooser chooser);

// Opens the chooser (title: the UI text ChooseDstDir) in `start` (the books
// folder). A folder that does not exist or cannot be written is refused
// with a message: nothing then.
std::optional<std::u16string> ChooseFolder(QWidget* owner, const std::u16string& start = {});

// The books folder becomes `outputDir` with an empty book tree: everything
// is saved first, the stored tree is kept in a copy of Config.xml beside it
// ("Config.xml.books-<date>"), the views, the page list and the tree are
// emptied, the settings are read again, OutputDir is set and the first-use
// question is off. False, after telling the operator, when the save or the
// copy failed; nothing has changed then.
bool ChangeBooksFolder(SettingsHost& host, const std::u16string& outputDir, QWidget* owner);

}  // namespace booksfolder
