// Language modes: the name of the user-interface language, which is also
// the title of its language file in Resource/Language.
#pragma once

#include <string>
#include <string_view>

// The language mode of the simplified Chinese user interface.
inline constexpr std::u16string_view kChineseLanguageMode = u"中文";

// The mode a registry language value stands for ("ChineseSimple" → "中文",
// "English" → "English", …; anything else trimmed and lower-cased).
std::u16string LanguageModeFromRegistryValue(std::u16string_view value);

// The mode seeded from HKCU\Software\Vellox\Vellox Book Scanner, value
// Language; "中文" when the key or value is missing or unreadable.
std::u16string LanguageModeFromRegistry();

// The registry value of a mode ("中文" → "ChineseSimple", "English" →
// "English", …; another mode stands as it is).
std::u16string RegistryValueFromLanguageMode(std::u16string_view mode);
// Writes the mode's value to the key above, where the video booth reads its
// language; false when it could not be written.
bool WriteLanguageModeToRegistry(std::u16string_view mode);

// A Chinese interface ("中文", "繁体", or none yet, the built-in texts'):
// the texts the system writes into its code in Chinese stand as they are;
// any other gets their English.
bool IsChineseLanguageMode(std::u16string_view mode);

// A mode usable as a file name: one plain component, no separators, no
// "." or "..", no control characters.
bool IsPlainLanguageMode(std::u16string_view mode);
