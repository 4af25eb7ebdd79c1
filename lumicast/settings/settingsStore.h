// The video booth's settings: one INI file, Kiosko.ini in the user's
// Documents folder, general section only. Callers read a key with its
// default whenever they need it and write it as soon as it changes; nothing
// is cached here.
#pragma once

#include <QMatrix>
#include <QRect>
#include <QSettings>
#include <QString>

// The process-wide settings object (made on first use, never deleted).
QSettings* settingsStore();

namespace lumicast {

// Path of the settings file.
QString SettingsFilePath();

// A settings object over the INI file at `path`; when something other than
// a regular file is there (a device, a FIFO, a folder), one that holds the
// settings for this run only and never touches it.
QSettings* OpenSettingsFile(const QString& path);

// The matrix under `key`; a value that is not a matrix gives the identity.
QMatrix ReadMatrix(const QString& key, const QMatrix& fallback);

// The index stored under `key` among `count` choices; a missing one gives
// `fallback`, and one outside 0 .. count - 1 (Kiosko.ini edited by hand)
// gives `fallback` too and is written back as that.
int ReadChoice(const QString& key, int count, int fallback);

// The folder stored under `key`; a missing, empty or relative value, or
// one that names a file, gives the Documents folder.
QString ReadFolder(const QString& key);

}  // namespace lumicast
