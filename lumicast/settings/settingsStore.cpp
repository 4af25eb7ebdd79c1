#include "settings/settingsStore.h"

#include <QDir>

#include "win/paths.h"

namespace lumicast {

QString SettingsFilePath() {
  return QString::fromStdString(win::DocumentsFolder()) + "/Kiosko.ini";
}

QMatrix ReadMatrix(const QString& key, const QMatrix& fallback) {
  const QVariant v = settingsStore()->value(key, QVariant::fromValue(fallback));
  if (v.userType() == QMetaType::QMatrix) return v.value<QMatrix>();
  return QMatrix();
}

}  // namespace lumicast

QSettings* settingsStore() {
  static QSettings* store = [] {
    // The Documents folder may not exist on a fresh account; the file is
    // only written there once a key changes.
    QDir().mkpath(QString::fromStdString(win::DocumentsFolder()));
    return new QSettings(lumicast::SettingsFilePath(), QSettings::IniFormat);
  }();
  return store;
}
