// The system's reasons in the interface's language, as FormatMessage gives
// them: the C library speaks English, so the reasons of the common errno
// values are also kept in Chinese. Messages are built with the English
// text (strerror) where the failure happens; the window that shows one puts
// its reasons into the interface's language.
#pragma once

#include <string>

#include "win/types.h"

namespace win {

// The reason for `error`: in Chinese for the common values when asked,
// else the C library's text.
VX_EXPORT std::string ReasonText(int error, bool chinese);

// `text` (UTF-8) with every C-library reason of the common values in it
// given in Chinese.
VX_EXPORT std::string ReasonsInChinese(std::string text);

}  // namespace win
