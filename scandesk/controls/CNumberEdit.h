// CNumberEdit: the edit field of the image-name prefix. It refuses the
// characters not allowed in file names and further punctuation, keeps the
// text at 20 characters or fewer, and takes no pasted or dropped text.
#pragma once

#include <QLineEdit>

namespace controls {

class CNumberEdit : public QLineEdit {
 public:
  explicit CNumberEdit(QWidget* parent = nullptr);
  ~CNumberEdit() override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  int SelectedLength() const;
};

}  // namespace controls
