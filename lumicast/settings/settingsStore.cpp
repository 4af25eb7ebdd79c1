#include "settings/settingsStore.h"

#include <sys/stat.h>

#include <QFile>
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
