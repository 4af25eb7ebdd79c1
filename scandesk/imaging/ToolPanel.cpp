/*
 * Sets up the window of a pop-up edit tool and runs its Save, Reset and Cancel commands on the
 * preview. Each command returns at once without a host, but the preview is dereferenced untested,
 * so a host must come with one. The caller's optional hand flag is cleared only when a command
 * goes through, and Save and Reset finish by switching the apply buttons off through the panel's
 * own override.
 */
#include "imaging/ToolPanel.h"

#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>

#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "win/messagebox.h"
#include "config/UiTextTable.h"
#include "controls/FButton.h"
#include "controls/SkinImage.h"
#include "dialogbase/MainUiTexts.h"
#include "roles/EditToolHost.h"
#include "roles/PagePreview.h"

ToolPanel::ToolPanel(QSize templateSize) : ChildPanel(templateSize, 0x464646) {}
ToolPanel::~ToolPanel() = default;

std::u16string ToolPanel::Skin(std::u16string_view relative) { return controls::SkinPath(relative); }

void ToolPanel::SetButtonSkin(controls::FButton& button, std::u16string_view folder) {
  const std::u16string f(folder);
  button.SetImages(Skin(f + u"normal.png"), Skin(f + u"hover.png"), Skin(f + u"down.png"),
                   Skin(f + u"disabled.png"));
}

QSize ToolPanel::SkinSize(std::u16string_view relative) {
  const QImage image = controls::LoadSkinImage(Skin(relative));
  return image.isNull() ? QSize(0, 0) : image.size();
}

void ToolPanel::SetUpWindow(std::optional<edittools::PopupKind> kind, std::u16string_view referenceImage) {
  if (kind) {
    // A reference skin that cannot be loaded reaches PopupSize as 0 x 0.
    const QSize ref = SkinSize(referenceImage);
    const edittools::PixelSize s = edittools::PopupSize(*kind, ref.width(), ref.height());
    resize(s.width, s.height);
  }
  PaintBackground();
  // Called directly because no resize happens without a kind, and Qt holds back a hidden widget's
  // resize event until it is shown.
  UpdateRegion();
}

void ToolPanel::UpdateRegion() {
  // A rounded rectangle with a 3 x 3 corner ellipse.
  QPainterPath path;
  // addRoundedRect takes radii, so the 3-pixel ellipse is given as half of that each way.
  path.addRoundedRect(QRectF(rect()), 1.5, 1.5);
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void ToolPanel::resizeEvent(QResizeEvent* e) {
  ChildPanel::resizeEvent(e);
  // A mask keeps its old shape when the widget's size changes, so a grown window would stay
  // clipped without this.
  UpdateRegion();
}

void ToolPanel::keyPressEvent(QKeyEvent* e) {
  // OK and Cancel have empty handlers: Enter and Escape do nothing.
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Accepting the key also keeps Qt from passing it on to the parent widget.
    case Qt::Key_Escape: e->accept(); return;
    default: ChildPanel::keyPressEvent(e);
  }
}

void ToolPanel::Tip(QWidget* control, const std::u16string& text, bool update) {
  EditToolHost* main = m_host;
  if (!main) return;
  if (update)
    main->UpdateToolTipText(control, text);
  else
    main->AddToolTip(control, text);
}

void ToolPanel::DarkControl(QWidget* control) {
  control->setStyleSheet(QStringLiteral("background-color:#464646;color:white;"));
}

void TellSaveFailed(QWidget* parent) {
  const UiTextTable& t = MainUiTexts();
  dialogs::ShowMessage(parent, t[UiTextId::MessageBox_Error], t[UiTextId::MessageBox_FailToSave], false, true);
}

bool ToolPanel::SharedSave(bool* handFlag) {
  EditToolHost* main = m_host;
  if (!main) return false;
  const UiTextTable& t = MainUiTexts();
  QWidget* owner = main->Window();
  {
    // Only IDCANCEL stops the save; any other answer goes on to the commit.
    if (dialogs::ShowMessage(owner, t[UiTextId::MessageBox_Tooltip],
                             t[UiTextId::MessageBox_ImageSave] + u"\\n" + t[UiTextId::MessageBox_CannotRestore], true,
                             false) == IDCANCEL)
      return false;
  }
  // Only a stored edit counts: a failed one keeps the view's edit, its
  // flag and Reset and Save for another try.
  if (!main->CommitPreviewEdit(m_preview->GetShowMode())) {
    TellSaveFailed(owner);
    return false;
  }
  if (handFlag) *handFlag = false;
  {
    dialogs::ShowMessage(owner, t[UiTextId::MessageBox_Tooltip], t[UiTextId::MessageBox_SaveSuccess], false, false);
  }
  EnableApplyButtons(false);
  return true;
}

void ToolPanel::SharedReset(bool* handFlag) {
  EditToolHost* main = m_host;
  if (!main) return;
  PagePreview& preview = *m_preview;
  main->OnShowSource(preview.GetShowMode());
  if (handFlag) *handFlag = false;
  preview.ClearActiveViewModified();
  EnableApplyButtons(false);
}

bool ToolPanel::SharedCancel(bool* handFlag) {
  EditToolHost* main = m_host;
  if (!main) return false;
  PagePreview& preview = *m_preview;
  // All three views are settled before anything closes. If the second one fails to save, the first
  // keeps whatever was decided for it, while the hand flag, the panel and the operator mode stay
  // as they were.
  for (int view = 0; view < 3; ++view) {
    // Declining reverts the view (its flag clears); a failed save keeps the
    // flag, and the edit must not be thrown away by closing the tool.
    if (!preview.ConfirmSaveView(view) && preview.IsViewModified(view)) return false;
  }
  if (handFlag) *handFlag = false;
  hide();
  preview.ExitOperatorMode();
  preview.ShowAssistBar(true);
  main->ShowBatchPanel(true);
  preview.EndToolUse();
  return true;
}
