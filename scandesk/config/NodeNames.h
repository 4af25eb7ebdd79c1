// Node names as folder names: what an operator may call a category or book,
// and where a folder operation on the book tree may reach.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The file system's limits: bytes of one name, and of a whole path.
inline constexpr size_t kNameMaxBytes = 255;
inline constexpr size_t kPathMaxBytes = 4095;
// Room the longest page file under a book folder takes after it:
// "Processed/KelvoThumbnail/" and a timestamped half's name with extension.
inline constexpr size_t kPageFileRoomBytes = 96;

// At most 255 bytes once in UTF-8: the folder can be made.
bool NodeNameFits(std::u16string_view name);

// Not empty, not "." or "..", no separators, no control characters, none
// of the characters Windows reserves (< > : " / \ | ? *), and it fits.
bool IsSafeNodeName(std::u16string_view name);

// The path (a folder inside `base`, possibly not yet made) stays inside the
// absolute base: no ".." or empty component below it, and no component
// that exists is a symlink.
bool StaysInside(const std::string& folder, const std::string& base);

// The folder lies strictly inside the absolute base folder, and no path
// component from the base down (the folder included) is a symlink.
bool IsStrictlyInside(const std::string& folder, const std::string& base);
