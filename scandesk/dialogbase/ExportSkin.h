// Skin pieces the export dialogs share: the page list's image set and the
// close button in the top-right corner.
#pragma once

#include "controls/FButton.h"
#include "controls/FListBox.h"

class SkinnedDialog;

namespace exportskin {

// The main page list's images, item height 120, margins 1, scroll-bar width
// 13, per-item buttons hidden.
void SetupPageList(controls::FListBox& list);
void SetupCloseButton(controls::FButton& button, SkinnedDialog& dialog);

}  // namespace exportskin
