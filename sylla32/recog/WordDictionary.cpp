/*
 * Keeps one dictionary reader in the context, replacing any held before.
 */
#include "recog/WordDictionary.h"

#include <cstdlib>

#include "sylla32/sylla32.h"

namespace sylla32 {

int OpenWordDictionary(const char* path, WorkContext* ctx) {
  CloseWordDictionary(ctx);
  auto* dict = static_cast<TrieDictCreator*>(std::malloc(sizeof(TrieDictCreator)));
  if (dict == nullptr) return -1;
  InitTrieDictCreator(dict);
  // Stored before the open, so a reader whose open failed is still held and closed later.
  ctx->dict = dict;
  return OpenTrieCreator(dict, path, 0);
}

int CloseWordDictionary(WorkContext* ctx) {
  if (ctx->dict == nullptr) return 0;
  const int rc = DeleteTrieDictCreator(ctx->dict);
  ctx->dict = nullptr;
  return rc;
}

}  // namespace sylla32
