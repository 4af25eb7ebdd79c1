/*
 * Decides which language model is in memory. BuildLanguageTable fills the engine's list of ids and
 * folders, SelectLanguages checks a request against it and loads or drops the Chinese model, and
 * ReleaseModel undoes the selection. The table must be built first, because an id not found there
 * is refused. The state lives in the shared EngineState.
 */
#include "language_table.h"

#include <new>

#include "engine_state.h"
#include "idscanx/idscanx.h"
#include "model_file.h"

namespace idscanx {
namespace {

// The pointer refers into the table and is invalid once BuildLanguageTable refills it.
const LanguageEntry* Find(int id) {
  for (const auto& e : Engine().languages)
    if (e.id == id) return &e;
  return nullptr;
}

bool IsChinese(int id) { return id == 1 || id == 2; }
bool IsWestern(int id) { return id >= 101 && id <= 104; }

void DropModel(EngineState& s) {
  // The section views point into modelImage, so both are reset together.
  s.modelImage = {};
  s.model = {};
  s.lists = {};
  s.loadedChinese = 0;
}

int LoadChinese(EngineState& s) {
  const LanguageEntry* entry = Find(1);
  if (entry == nullptr) return kErrModelFile;
  std::vector<uint8_t> image;
  try {
    // Plain concatenation: a non-empty folder must already end in a separator.
    if (!ReadWholeFile(entry->folder + kChineseModelName, image)) return kErrModelFile;
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
  ModelSections sections;
  // Parsed before anything is stored, so a bad file leaves no half-loaded model.
  int rc = ParseModelImage(image, sections);
  if (rc != 0) return rc;
  s.modelImage = std::move(image);  // the views stay valid: the buffer moves, not its bytes
  s.model = sections;
  s.loadedChinese = 1;
  return 0;
}

}  // namespace

const char* ModelFileName(int id) {
  switch (id) {
    case 1:
    case 2: return kChineseModelName;
    case 101: return "tqwestrec.db";
    case 102: return "tqfinn.db";
    case 103: return "tqfrn20.db";
    case 104: return "tqgrn20.db";
    default: return nullptr;
  }
}

int BuildLanguageTable(const char* folder) {
  auto& table = Engine().languages;
  table.clear();
  const std::string f = folder ? folder : "";
  for (int id : {1, 2, 101, 102, 103, 104}) table.push_back({id, f});
  return table.empty() ? kErrNoLanguageTable : 0;
}

int SelectLanguages(const int* ids) {
  EngineState& s = Engine();
  int chosen[3];
  int n = 0;
  for (int i = 0; ids != nullptr && i < 3 && ids[i] != -1; ++i) {
    if (Find(ids[i]) == nullptr) return kErrModelFile;
    chosen[n++] = ids[i];
  }
  // At most one Chinese and one western id combine, so three can never be valid.
  if (n == 3) return kErrModelFile;
  int chinese = 0;
  int western = 0;
  if (n == 2) {
    if ((IsChinese(chosen[0]) && IsChinese(chosen[1])) ||
        (IsWestern(chosen[0]) && IsWestern(chosen[1])))
      return kErrModelFile;
    chinese = IsChinese(chosen[0]) ? chosen[0] : chosen[1];
    western = IsChinese(chosen[0]) ? chosen[1] : chosen[0];
  } else if (n == 1) {
    (IsChinese(chosen[0]) ? chinese : western) = chosen[0];
  }
  // Both ids use mp40.db; folding 2 into 1 avoids a needless reload.
  if (chinese == 2) chinese = 1;

  // An unchanged choice keeps the loaded model; a null or empty list gives 0 and drops it.
  if (chinese != s.loadedChinese) {
    if (s.loadedChinese != 0) DropModel(s);
    if (chinese == 1) {
      int rc = LoadChinese(s);
      if (rc != 0) return rc;
    }
  }
  if (western != s.western) {
    s.western = 0;
    if (IsWestern(western)) {
      if (Find(101) == nullptr || Find(western) == nullptr) return kErrModelFile;
      // The Chinese part has already taken effect here: {1, 101} loads its model and still returns
      // -1100.
      return kErrWrongModel;  // no recogniser for western languages
    }
  }
  return 0;
}

void ReleaseModel() {
  EngineState& s = Engine();
  if (s.loadedChinese == 1 || s.loadedChinese == 2) DropModel(s);
  s.loadedChinese = 0;
  s.western = 0;
}

}  // namespace idscanx
