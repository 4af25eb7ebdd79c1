// The drawing overlay: shapes drawn with the drawing tool bar's tools, with
// undo (forward), redo (backward) and clear. The preview view derives from
// it and paints the shapes over the camera frame.
#pragma once

#include <QInputDialog>
#include <QMatrix>
#include <QWidget>
#include <vector>

#include "annotation/AnnotationToolBar.h"
#include "annotation/Shapes.h"

class textInputDialog : public QInputDialog {
  Q_OBJECT
 public:
  textInputDialog();
 public slots:
  void textValueChanged(const QString& text);
};

class Annotation : public QWidget {
  Q_OBJECT

 public:
  explicit Annotation(QWidget* parent = nullptr);
  ~Annotation() override;

  AnnotationToolBar* toolBar() const { return m_pToolBar; }
  const std::vector<annoObj*>& shapes() const { return m_shapes; }
  const std::vector<annoObj*>& redoList() const { return m_redo; }
  bool mouseDown() const { return m_mouseDown; }

  // The text entry of the text tool; tests replace it. Returns false when
  // cancelled.
  using TextPrompt = bool (*)(QWidget* owner, QString* text);
  static void setTextPrompt(TextPrompt prompt);

 public slots:
  void shape_changed();
  void forward();
  void backward();
  void clear();
  void finish();
  void eraser_changed(int size);
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 protected:
  AnnotationToolBar* m_pToolBar;
  int m_currentTool = -1;
  std::vector<annoObj*> m_redo;
  std::vector<annoObj*> m_shapes;
  bool m_mouseDown = false;
  QMatrix* m_pMatrix = nullptr;  // owned by the derived view
};
