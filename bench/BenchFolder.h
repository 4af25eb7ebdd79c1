// The benchmark process's own folder (mkdtemp under TMPDIR), removed with
// its files when the process ends, so that two runs at once never share a
// file.
#pragma once

#include <string>

#include "testsupport/TempDir.h"

namespace bench {

inline const testsupport::TempDir& Folder() {
  static const testsupport::TempDir dir;
  return dir;
}

}  // namespace bench
