#include "settings/settingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "settings/Folders.h"

namespace lumicast {

QString SettingsFilePath() { return DocumentsFolder() + "/Kiosko.ini"; }

QMatrix ReadMatrix(const QString& key, const QMatrix& fallback) {
  const QVariant v = settingsStore()->value(key, QVariant::fromValue(fallback));
  if (v.userType() == QMetaType::QMatrix) return v.value<QMatrix>();
  return QMatrix();
}

int ReadChoice(const QString& key, int count, int fallback) {
  QSettings* s = settingsStore();
  if (!s->contains(key)) return fallback;
  bool number = false;
  const int value = s->value(key).toInt(&number);
  if (number && value >= 0 && value < count) return value;
  s->setValue(key, fallback);
  return fallback;
}

QString ReadFolder(const QString& key) {
  const QString folder = settingsStore()->value(key).toString().trimmed();
  const QFileInfo info(folder);
  if (folder.isEmpty() || info.isRelative() || (info.exists() && !info.isDir())) return DocumentsFolder();
  return QDir::cleanPath(folder);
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
