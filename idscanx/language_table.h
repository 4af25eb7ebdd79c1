// The language table of model files and the selection that loads mp40.db.
#pragma once

namespace idscanx {

inline constexpr char kChineseModelName[] = "mp40.db";

// Ids 1 and 2 (mp40.db), 101..104 (western models, listed but never opened).
const char* ModelFileName(int id);

// Rebuilds the table for `folder` (appended to directly). 0, or -1007.
int BuildLanguageTable(const char* folder);

// `ids`: at most three values, ended by -1 when shorter.
int SelectLanguages(const int* ids);

// Frees the Chinese model and resets the selection.
void ReleaseModel();

}  // namespace idscanx
