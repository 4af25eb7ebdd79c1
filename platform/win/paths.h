// Folders the system uses and the resolver that maps its relative,
// backslashed, mixed-case resource paths onto the program folder.
//
// Paths are UTF-8 std::string (the system code page) with '/' separators.
// Folder results carry no trailing '/' unless the function says so.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

// Folder of the running program's executable.
VX_EXPORT std::string ProgramFolder();
// Test seam: makes ProgramFolder() answer `folder` from now on (empty
// restores the executable's folder).
VX_EXPORT void OverrideProgramFolder(std::string folder);

// Folder of the module (program or shared library) that holds `address`.
VX_EXPORT std::string ModuleFolder(const void* address);

// The user's Documents folder (XDG user dirs, else ~/Documents).
VX_EXPORT std::string DocumentsFolder();
// $TMPDIR, else /tmp.
VX_EXPORT std::string TempFolder();
// $XDG_CONFIG_HOME, else ~/.config.
VX_EXPORT std::string ConfigFolder();
// $XDG_DATA_HOME/vellox, else ~/.local/share/vellox (created on demand).
VX_EXPORT std::string DataFolder();
// $XDG_RUNTIME_DIR, else a private folder under the temp folder.
VX_EXPORT std::string RuntimeFolder();
VX_EXPORT std::string HomeFolder();

// Backslashes become '/', runs of separators collapse.
VX_EXPORT std::string NormalizeSeparators(std::string_view path);

// Resolves a relative path written in the system's own spelling
// ("resource\image\Switch\hover_show.png") under `base`: each component is
// matched exactly, then case-insensitively (ASCII) against what exists. A
// component with no match is kept as written, so the result names where a
// new file would go. Absolute paths are only normalised.
VX_EXPORT std::string ResolvePath(std::string_view base, std::string_view relative);
// ResolvePath under the program folder.
VX_EXPORT std::string ResolveProgramPath(std::string_view relative);

// Where a file the system keeps in its program folder (Config.xml,
// vellox.log) lives: the program folder while it is writable, else the
// user's data folder.
VX_EXPORT std::string WritableProgramFolder();
VX_EXPORT std::string ResolveWritableProgramPath(std::string_view relative);

VX_EXPORT bool FileExists(const std::string& path);
VX_EXPORT bool DirectoryExists(const std::string& path);
// Creates the folder and every missing parent; true when it exists afterwards.
VX_EXPORT bool MakeDirectories(const std::string& path);
// Joins with exactly one '/'.
VX_EXPORT std::string JoinPath(std::string_view a, std::string_view b);

// The same for UTF-16 paths, as the program's panels and jobs hold them.
// U8 is the path in the system code page; Exists names a regular file (an
// empty path none); WithSlash ends a non-empty folder with '/' unless it
// ends with '/' or '\\'; Trim drops spaces, tabs and line ends around the
// text; Lower lowers ASCII letters only.
VX_EXPORT std::string U8(std::u16string_view path);
VX_EXPORT bool Exists(std::u16string_view path);
VX_EXPORT std::u16string WithSlash(std::u16string folder);
VX_EXPORT std::u16string Trim(std::u16string_view text);
VX_EXPORT std::u16string Lower(std::u16string_view text);

}  // namespace win
