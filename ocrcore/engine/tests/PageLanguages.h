// The exports' output and recognition indexes (TQOCRInit70) of the scripts
// the rendered pages are in.
#pragma once

#include "TextPages.h"

namespace pagetests {

struct Language {
  unsigned output;
  int recognition;
};

inline Language LanguageOf(textpages::Script s) {
  switch (s) {
    case textpages::Script::Simplified: return {1, 0};
    case textpages::Script::Traditional: return {2, 1};
    case textpages::Script::English: return {3, 2};
    case textpages::Script::Japanese: return {4, 3};
    case textpages::Script::Korean: return {5, 4};
  }
  return {3, 2};
}

}  // namespace pagetests
