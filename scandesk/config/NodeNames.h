// Node names as folder names: what an operator may call a category or book,
// and where a folder operation on the book tree may reach.
#pragma once

#include <string>
#include <string_view>

// Not empty, not "." or "..", no separators, no control characters and none
// of the characters Windows reserves (< > : " / \ | ? *).
bool IsSafeNodeName(std::u16string_view name);

// The folder lies strictly inside the absolute base folder, and no path
// component from the base down (the folder included) is a symlink.
bool IsStrictlyInside(const std::string& folder, const std::string& base);
