// The folders the booth writes into: the user's Documents folder is the
// default of each (Kiosko.ini, photos, recordings, screen recordings), and
// a folder is made, with its parents, before a file goes into it. A new
// account has no Documents folder.
#pragma once

#include <QString>

namespace lumicast {

// QStandardPaths' Documents folder.
QString DocumentsFolder();

// Makes `folder` and its missing parents. Empty when it exists afterwards,
// else the folder that could not be made and the system's reason
// ("/home/a/Documents: Permission denied").
QString MakeFolder(const QString& folder);

// Why no file can be made in `folder`, in the same form; empty when the
// account may write there.
QString WriteProblem(const QString& folder);

// The folder part of a file path.
QString FolderOf(const QString& file);

}  // namespace lumicast
