#include "settings/settingsStore.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "settings/Folders.h"

namespace lumicast {

QString SettingsFilePath() { return DocumentsFolder() + "/Kiosko.ini"; }

QSettings* OpenSettingsFile(const QString& path) {
  // Only a regular file (or none) is read and replaced: a FIFO would wait
  // for a writer, and a device would be replaced by a file. Anything else
  // at the path leaves the settings for this run only (an empty name reads
  // and writes nothing).
  struct stat st;
  const QByteArray name = QFile::encodeName(path);
  if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "Lumicast: the settings cannot be kept in %s: it is no regular file\n",
                 path.toLocal8Bit().constData());
    return new QSettings(QString(), QSettings::IniFormat);
  }
  return new QSettings(path, QSettings::IniFormat);
}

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
    return lumicast::OpenSettingsFile(lumicast::SettingsFilePath());
  }();
  return store;
}
