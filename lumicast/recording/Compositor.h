// Whether the desktop composes translucent windows. Only X11 can lack a
// compositor; every other platform counts as composing.
#pragma once

namespace lumicast {
bool DesktopComposes();
}
