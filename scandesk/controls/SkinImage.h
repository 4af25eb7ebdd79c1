// Loading of skin images and thumbnails from file, as the controls draw them.
#pragma once

#include <QImage>
#include <string>
#include <string_view>

namespace controls {

// The file under the program folder for a path in the system's spelling
// ("resource\image\Switch\hover_show.png"); an absolute path is matched case
// by case against what exists too. UTF-8, '/' separators.
std::string ResolveSkinPath(std::u16string_view path);

// Loads an image; a missing or unreadable file gives a null image (0 x 0),
// which draws nothing.
QImage LoadSkinImage(std::u16string_view path);

// The standard skin path: program folder + "resource\image\" + `relative`.
std::u16string SkinPath(std::u16string_view relative);

}  // namespace controls
