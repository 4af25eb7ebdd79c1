// The process-wide state (see ProcessState.h).
#include "engine/ProcessState.h"

#include "win/paths.h"

namespace ocr {

ProcessState& State() {
  static ProcessState state;
  if (state.moduleFolder.empty())
    state.moduleFolder = win::ModuleFolder(reinterpret_cast<const void*>(&State)) + "/";
  return state;
}

}  // namespace ocr
