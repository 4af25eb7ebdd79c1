// The views behind the int handles of the library's calls. Handles are
// never reused, so a stale handle reaches nothing.
#pragma once

#include <memory>

#include "pageview/view/View.h"

namespace pageview {

int AddView(std::shared_ptr<View> view);
std::shared_ptr<View> FindView(int handle);
std::shared_ptr<View> RemoveView(int handle);

}  // namespace pageview
