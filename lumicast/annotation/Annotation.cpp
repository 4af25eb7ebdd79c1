/*
 * Turns mouse input into a list of shapes and paints them in list order. A press appends a shape
 * for the tool checked in the bar, moves extend that last shape, and the release completes it.
 * Undo and redo pass the pointers between m_shapes and m_redo, and the list that holds a shape
 * owns it. The tool is fixed at the press, so the move and release handlers know the type of the
 * shape they cast.
 */
#include "annotation/Annotation.h"

#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "app/Messages.h"

namespace {

// Runs a modal dialog; *text is written only when the user accepts.
bool DefaultTextPrompt(QWidget*, QString* text) {
  textInputDialog dialog;
  dialog.setWindowIcon(QIcon(":/Kiosko/Resources/vellox.ico"));
  dialog.setWindowTitle(Annotation::tr("S86"));
  dialog.setLabelText(Annotation::tr("87"));
  dialog.setOkButtonText(Annotation::tr("S88"));
  dialog.setCancelButtonText(Annotation::tr("S89"));
  if (dialog.exec() != QDialog::Accepted) return false;
  *text = dialog.textValue();
  return true;
}

// One pointer for all overlays, so replacing it affects each of them.
Annotation::TextPrompt g_prompt = DefaultTextPrompt;

// Clearing the list right after the deletes leaves no dangling pointers for the next paint.
void DeleteAll(std::vector<annoObj*>& list) {
  for (annoObj* s : list) delete s;
  list.clear();
}

}  // namespace

// Null brings the default dialog back.
void Annotation::setTextPrompt(TextPrompt prompt) { g_prompt = prompt != nullptr ? prompt : DefaultTextPrompt; }

textInputDialog::textInputDialog() : QInputDialog(nullptr) {
  connect(this, &QInputDialog::textValueChanged, this, &textInputDialog::textValueChanged);
}

void textInputDialog::textValueChanged(const QString& text) {
  if (text.size() >= 21) {
    // Setting the text raises the same signal again, but 20 characters pass the check, so the slot
    // does not loop. The text is already cut when the message appears.
    setTextValue(text.left(20));
    lumicast::InfoBox(this, tr("S84"), tr("S85"));
  }
}

Annotation::Annotation(QWidget* parent) : QWidget(parent) {
  setStyleSheet(annotation::StyleSheet());
  setAttribute(Qt::WA_TranslucentBackground);
  // The bar is a child widget, so Qt deletes it along with the overlay.
  m_pToolBar = new AnnotationToolBar(this);
  m_pToolBar->show();
  connect(m_pToolBar, &AnnotationToolBar::shape_changed, this, &Annotation::shape_changed);
  connect(m_pToolBar, &AnnotationToolBar::forward, this, &Annotation::forward);
  connect(m_pToolBar, &AnnotationToolBar::backward, this, &Annotation::backward);
  connect(m_pToolBar, &AnnotationToolBar::clear, this, &Annotation::clear);
  connect(m_pToolBar, &AnnotationToolBar::finish, this, &Annotation::finish);
}

// A shape sits in one list at a time, so deleting both lists frees it once.
Annotation::~Annotation() {
  DeleteAll(m_shapes);
  DeleteAll(m_redo);
}

// Adapts the cursor to the tool. Going back to tool 0 also ends a drag in progress; ids without a
// case keep the current cursor.
void Annotation::shape_changed() {
  switch (m_pToolBar->checkedTool()) {
    case 0:
      m_mouseDown = false;
      setCursor(Qt::ArrowCursor);
      break;
    case 3:
    case 4:
      setCursor(Qt::CrossCursor);
      break;
    case 5:
      // The hot spot lies at x 0, y 28 of the image; that pixel marks the position the events
      // report.
      setCursor(QCursor(QPixmap(":/Annotation/Annotation/Cursor_pen.png"), 0, 28));
      break;
    case 6:
      setCursor(Qt::IBeamCursor);
      break;
    default:
      break;
  }
}

void Annotation::eraser_changed(int) { shape_changed(); }

// Takes back the newest shape. With A, B, C drawn, two calls leave A and put C, then B, on m_redo,
// so backward returns B first and the drawing order is restored.
void Annotation::forward() {
  if (m_shapes.empty()) return;
  m_redo.push_back(m_shapes.back());
  m_shapes.pop_back();
  update();
}

void Annotation::backward() {
  if (m_redo.empty()) return;
  m_shapes.push_back(m_redo.back());
  m_redo.pop_back();
  update();
}

// Deletes the drawn shapes for good; those in m_redo stay and can still be brought back.
void Annotation::clear() {
  DeleteAll(m_shapes);
  update();
}

void Annotation::finish() {
  clear();
  close();
}

void Annotation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Later shapes are painted over earlier ones, so the list order is part of the picture.
  for (annoObj* s : m_shapes) s->draw(&p);
}

// Starts a shape for the checked tool. With no tool checked, the event goes straight to the base
// class and the redo list survives.
void Annotation::mousePressEvent(QMouseEvent* event) {
  m_pToolBar->hidePopups();
  m_currentTool = m_pToolBar->checkedTool();
  if (m_currentTool == -1) {
    QWidget::mousePressEvent(event);
    return;
  }
  // A press with any checked tool, even 0, ends the chance to redo.
  DeleteAll(m_redo);
  // Widths and text sizes are divided by the view's scale: a pen of 4 at scale 2 is stored as 2.
  // Without a matrix the scale is 1.
  const double scale = m_pMatrix != nullptr ? m_pMatrix->m11() : 1.0;
  const QPoint pos = event->pos();
  switch (m_currentTool) {
    case 3:
    case 4: {
      shapeRectangle* s = m_currentTool == 3 ? new shapeRectangle : new shapeOval;
      s->rect.setLeft(pos.x());
      s->rect.setTop(pos.y());
      // -1 marks the opposite corner as not yet set; the release handler tests for it.
      s->rect.setRight(-1);
      s->rect.setBottom(-1);
      s->type = m_currentTool;
      s->penWidth = std::fabs(m_pToolBar->penWidth() / scale);
      s->color = m_pToolBar->penColor();
      m_shapes.push_back(s);
      break;
    }
    case 5: {
      // The line starts without points; the first one comes from the first move.
      auto* s = new shapeLine;
      s->type = 5;
      s->penWidth = std::fabs(m_pToolBar->penWidth() / scale);
      s->color = m_pToolBar->penColor();
      m_shapes.push_back(s);
      break;
    }
    case 6: {
      QString text;
      if (g_prompt(this, &text)) {
        text = text.simplified();
        if (!text.isNull()) {
          auto* s = new shapeText;
          s->type = 6;
          s->active = false;
          // The cast cuts off the fraction: size 25 at scale 2 becomes 12.
          s->pointSize = static_cast<int>(std::fabs(m_pToolBar->textSize() / scale));
          s->color = m_pToolBar->textColor();
          s->left = pos.x();
          s->top = pos.y();
          s->text = text;
          m_shapes.push_back(s);
          update();
        }
      }
      break;
    }
    case 1: {
      const int e = m_pToolBar->eraserSize();
      auto* s = new shapeEraser1;
      s->type = 1;
      s->active = true;
      // Corners are inclusive, hence the - 1: x 50 with e = 10 covers 40 to 59, a square 20 pixels
      // wide.
      s->rect = QRect(QPoint(pos.x() - e, pos.y() - e), QPoint(pos.x() + e - 1, pos.y() + e - 1));
      s->squares.push_back(s->rect);
      m_shapes.push_back(s);
      break;
    }
    case 2: {
      auto* s = new shapeEraser2;
      s->type = 2;
      s->active = true;
      s->rect = QRect(pos, QPoint(-1, -1));
      m_shapes.push_back(s);
      break;
    }
    default:
      break;
  }
  m_mouseDown = true;
  QWidget::mousePressEvent(event);
}

void Annotation::mouseMoveEvent(QMouseEvent* event) {
  if (m_mouseDown && !m_shapes.empty()) {
    const QPoint pos = event->pos();
    switch (m_currentTool) {
      case 3:
      case 4: {
        // The oval is handled through its base class, as both keep their corners in rect.
        auto* s = static_cast<shapeRectangle*>(m_shapes.back());
        s->rect.setRight(pos.x());
        s->rect.setBottom(pos.y());
        break;
      }
      case 5:
        static_cast<shapeLine*>(m_shapes.back())->points.push_back(pos);
        break;
      case 1: {
        const int e = m_pToolBar->eraserSize();
        static_cast<shapeEraser1*>(m_shapes.back())
            ->squares.push_back(QRect(QPoint(pos.x() - e, pos.y() - e), QPoint(pos.x() + e - 1, pos.y() + e - 1)));
        break;
      }
      case 2: {
        auto* s = static_cast<shapeEraser2*>(m_shapes.back());
        s->rect.setRight(pos.x());
        s->rect.setBottom(pos.y());
        break;
      }
      default:
        break;
    }
    if (m_currentTool != -1) update();
  }
  QWidget::mouseMoveEvent(event);
}

void Annotation::mouseReleaseEvent(QMouseEvent* event) {
  m_mouseDown = false;
  if (!m_shapes.empty()) {
    if (m_currentTool == 3 || m_currentTool == 4) {
      // A drag up or to the left leaves the corners swapped, so a completed rectangle is
      // normalized.
      auto* s = static_cast<shapeRectangle*>(m_shapes.back());
      // A click without a move keeps its unset corner: the shape stays invisible.
      if (s->rect.right() != -1 && s->rect.bottom() != -1) s->rect = s->rect.normalized();
    } else if (m_currentTool == 1 || m_currentTool == 2) {
      // The eraser shape was active from the press on; the release marks its stroke as done.
      m_shapes.back()->active = false;
    }
    if (m_currentTool != -1) update();
  }
  QWidget::mouseReleaseEvent(event);
}

// Leaving the overlay stops the drag, so moves after a return no longer extend the shape.
void Annotation::leaveEvent(QEvent* event) {
  m_mouseDown = false;
  QWidget::leaveEvent(event);
}

void Annotation::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }
void Annotation::moveEvent(QMoveEvent* event) { QWidget::moveEvent(event); }
void Annotation::showEvent(QShowEvent* event) { QWidget::showEvent(event); }

void Annotation::resizeEvent(QResizeEvent* event) {
  // Centred, 32 pixels above the lower edge: in an 800 x 600 overlay, a 300 x 40 bar goes to x
  // 250, y 528.
  m_pToolBar->move(width() / 2 - m_pToolBar->width() / 2, height() - m_pToolBar->height() - 32);
  QWidget::resizeEvent(event);
}

// Installed on another widget, this makes the overlay follow that widget's size. Returning false
// lets the event go on to the widget.
bool Annotation::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
    if (auto* w = qobject_cast<QWidget*>(watched)) resize(w->size());
  }
  return false;
}
