// The word dictionary a recognition call holds from its start to its end.
#pragma once

#include "recog/WorkContext.h"

namespace sylla32 {

// Closes a dictionary already held, then opens path (mode 0) into a new
// reader kept in ctx; returns OpenTrieCreator's result (-1 also when no
// reader could be allocated; ctx then holds none).
int OpenWordDictionary(const char* path, WorkContext* ctx);
// Frees the reader; returns DeleteTrieDictCreator's result (0 when none).
int CloseWordDictionary(WorkContext* ctx);

}  // namespace sylla32
