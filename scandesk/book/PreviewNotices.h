// The preview's own messages to the operator about page files, in the UI
// language (texts the language files do not carry).
#pragma once

#include <string>

namespace previewnotice {

// A page file could not be written (a copy, a save or a pass failed).
std::u16string FileNotWritten(const std::u16string& languageMode, const std::u16string& path);
// The path of a page file names no usable file (no base name or extension).
std::u16string UnusablePath(const std::u16string& languageMode, const std::u16string& path);
// The flatten could not be started.
std::u16string FlattenNotStarted(const std::u16string& languageMode);
// A half could not be turned to the new colour mode: the page keeps its mode.
std::u16string ColorModeNotChanged(const std::u16string& languageMode, const std::u16string& path);

// Pages go only into a book: the node selected in the tree is none.
std::u16string NotABook(const std::u16string& languageMode);
// A page file could not be opened with the desktop's program.
std::u16string NotOpened(const std::u16string& languageMode, const std::u16string& path, const std::string& why);
// A page file could not be renamed; the page keeps its files.
std::u16string NotRenamed(const std::u16string& languageMode, const std::u16string& path);
// A page file could not be deleted.
std::u16string NotDeleted(const std::u16string& languageMode, const std::u16string& path);
}  // namespace previewnotice
