/*
 * Applies the shared skin to controls that the export dialogs own. The close button depends on its
 * dialog's current width, so it has to be placed again if that width changes.
 */
#include "dialogbase/ExportSkin.h"

#include "dialogbase/SkinnedDialog.h"
#include "dialogbase/DialogSkin.h"
#include "controls/SkinImage.h"

namespace exportskin {

using controls::SkinPath;

void SetupPageList(controls::FListBox& list) {
  // The normal frame also fills the fourth slot.
  list.SetItemFrameImages(SkinPath(u"ListBox\\ItemNormal.png"), SkinPath(u"ListBox\\ItemHover.png"),
                          SkinPath(u"ListBox\\ItemSelect.png"), SkinPath(u"ListBox\\ItemNormal.png"));
  list.SetCheckImages(SkinPath(u"CheckBox\\Normal.png"), SkinPath(u"CheckBox\\hover.png"),
                      SkinPath(u"CheckBox\\Normal_selected.png"), SkinPath(u"CheckBox\\Down_selected.png"));
  list.SetItemHeight(120);
  list.SetMargins(1, 1);
  list.SetVScrollBarImage(SkinPath(u"ScrollBar\\Vscroll.bmp"));
  list.SetBkImage(SkinPath(u"ListBox\\back.png"));
  list.SetScrollBarWidth(13);
  list.ShowCheckBoxes(true);
  list.ShowItemButtons(false);
  list.CreateScrollBars();
}

void SetupCloseButton(controls::FButton& button, SkinnedDialog& dialog) {
  // Skinning comes first because the size is read from the image it sets. If no image loaded, 27 x
  // 17 is used; in a dialog 393 pixels wide the button then starts at x = 366.
  dialogs::SkinCloseButton(button, &dialog.BackgroundDC());
  const QSize size = button.NormalImage().isNull() ? QSize(27, 17) : button.NormalImage().size();
  button.setGeometry(dialog.width() - size.width(), 0, size.width(), size.height());
}

}  // namespace exportskin
