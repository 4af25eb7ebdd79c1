// Qt's own texts (the standard buttons of message boxes, the file dialogs)
// and the camera property page in the interface language. Both programs
// call it at the start and whenever the language changes.
#pragma once

#include <QString>
#include <QStringList>

#include "win/types.h"

namespace ui {

// The translation files loaded for Chinese, from the program's folder:
// Qt's catalog (which names the catalogs beside it it needs) and the
// camera property page's.
VX_EXPORT QStringList QtTranslationFiles();

// Chinese installs the translations from `folder`; English removes them.
// False when a Chinese file is missing or does not load (the texts then
// stay English).
VX_EXPORT bool SetQtLanguage(bool chinese, const QString& folder);

}  // namespace ui
