#include "book/FlattenCamera.h"

namespace flattencamera {

Camera Current() { return {}; }

}  // namespace flattencamera
