// The Latin models and word lists of the program folder, loaded for one
// language, for the Latin benchmarks.
#pragma once

#include <cstdio>
#include <string>

#include "latin/PassState.h"
#include "seam/ModelFile.h"
#include "seam/RecognitionSeam.h"

namespace latinbench {

inline const std::string kProgramDir = BIZCARDX_PROGRAM_DIR;

// Frees what an earlier load left, then loads the language's models and
// word lists from `dir` (ending in '/'); false, after saying so, when they
// cannot be loaded.
inline bool LoadModels(int language, const std::string& dir = kProgramDir) {
  Card_FreeLatinDictionaries();
  LatinLangDesc request{};
  Card_BuildLatinLangDesc(language, dir.c_str(), &request);
  if (Card_LoadLatinDictionaries(dir.c_str(), request) == 0) return true;
  std::fprintf(stderr, "cannot load the Latin models from %s\n", dir.c_str());
  return false;
}

// One run context for a benchmark's reads, made at its first read (after
// the models are loaded), as one program reading line after line keeps.
inline LatinRunContext& BenchRun() {
  static LatinRunContext run;
  return run;
}

}  // namespace latinbench
