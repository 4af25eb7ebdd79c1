// The interface language: the scanner's registry value "Language", which
// the scanner writes when its own language changes; read at every start.
#pragma once

#include <QString>

namespace lumicast {

enum class UiLanguage { Chinese, English };

// "english" in any letter case gives English; everything else, also an
// empty or missing value, gives Chinese.
UiLanguage ChooseLanguage(const QString& value);

// HKEY_CURRENT_USER\Software\Vellox\Vellox Book Scanner, value "Language";
// empty when the key or value is missing.
QString ReadRegistryLanguage();

// Installs the program's translation of `language` from `folder` (the
// program folder), with Qt's own texts, in place of one installed before.
void InstallLanguage(UiLanguage language, const QString& folder);
// True once the Chinese translation is installed: the system's reasons in
// messages are then given in Chinese too.
bool ChineseInstalled();

}  // namespace lumicast
