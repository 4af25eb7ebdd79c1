/*
 * Finds, makes and checks folders, reporting failure as text and success as an empty string.
 */
#include "settings/Folders.h"

#include <unistd.h>

#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

#include "win/folders.h"

namespace lumicast {

QString DocumentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

QString MakeFolder(const QString& folder) {
  std::string reason;
  if (win::MakeDirectories(folder.toStdString(), reason)) return {};
  return QString::fromStdString(reason);
}

QString WriteProblem(const QString& folder) {
  const std::string f = folder.toStdString();
  // Making a file in a folder takes search permission as well as write permission.
  if (access(f.c_str(), W_OK | X_OK) == 0) return {};
  return QString::fromStdString(f + ": " + std::strerror(errno));
}

// A relative path is resolved against the working directory.
QString FolderOf(const QString& file) { return QFileInfo(file).absolutePath(); }

}  // namespace lumicast
