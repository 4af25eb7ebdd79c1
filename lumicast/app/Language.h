// The interface language: the scanner's registry value "Language", read at
// every start and never written.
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

}  // namespace lumicast
