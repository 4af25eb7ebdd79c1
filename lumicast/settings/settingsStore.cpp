#include "settings/settingsStore.h"

#include <cstdio>

#include "settings/Folders.h"

namespace lumicast {

QString SettingsFilePath() { return DocumentsFolder() + "/Kiosko.ini"; }

QMatrix ReadMatrix(const QString& key, const QMatrix& fallback) {
  const QVariant v = settingsStore()->value(key, QVariant::fromValue(fallback));
  if (v.userType() == QMetaType::QMatrix) return v.value<QMatrix>();
  return QMatrix();
}

}  // namespace lumicast

QSettings* settingsStore() {
  static QSettings* store = [] {
    // A new account has no Documents folder; without one the settings hold
    // for this run only.
    const QString problem = lumicast::MakeFolder(lumicast::DocumentsFolder());
    if (!problem.isEmpty())
      std::fprintf(stderr, "Lumicast: the settings cannot be kept in %s: %s\n",
                   lumicast::SettingsFilePath().toLocal8Bit().constData(), problem.toLocal8Bit().constData());
    return new QSettings(lumicast::SettingsFilePath(), QSettings::IniFormat);
  }();
  return store;
}
