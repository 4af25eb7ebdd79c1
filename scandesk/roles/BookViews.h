// The main window's book panels as the tree and the page list reach each
// other: the window itself (parent of the boxes they open), the book store,
// the tree's selection, and what the page list asks of the preview's views.
// The main dialog implements it.
#pragma once

#include "roles/SelectedBook.h"
#include "roles/StoreSettings.h"

class QWidget;
class StoreBooks;

class BookViews : public virtual StoreSettings, public virtual SelectedBook {
 public:
  virtual ~BookViews() = default;

  virtual QWidget* Window() = 0;
  // The book store: saving it, the book tree, page files, the capture
  // flags. Settings() and UiTexts() for reading the settings.
  virtual StoreBooks& Store() = 0;

  // The preview's views. Each view asked to save its unsaved edits:
  virtual void ConfirmSaveViews() = 0;
  // The single, left and right views chosen emptied:
  virtual void EmptyViews(bool single, bool left, bool right) = 0;
  // The left view framed as the active one (a page shown), or none framed:
  virtual void FrameFirstPage() = 0;
  virtual void ClearViewFrames() = 0;
};
