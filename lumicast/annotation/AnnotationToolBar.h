// The drawing tool bar: tools (move, rectangle, ellipse, line, text), undo,
// redo, clear, finish, and the pop-up items with pen widths, text sizes and
// colours. The overlay reads the selections at each press.
#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QSpinBox>
#include <QWidget>
#include <array>

namespace annotation {
// The tables every part of the drawing code sees.
extern const std::array<QColor, 12> kPalette;
// As many widths as AnnotationToolBarItemLine::sizes has buttons; both lengths are fixed at
// compile time, so a fourth width needs a fourth button there.
inline constexpr std::array<int, 3> kPenWidths = {3, 5, 8};
inline constexpr std::array<int, 3> kEraserSizes = {6, 10, 20};
// The steps are uneven, 1 up to 12 and 2 from there, so a size has to be looked up and not
// computed from its index: index 4 is 12, index 5 is 14.
inline constexpr std::array<int, 10> kTextSizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22};
// The style sheet the overlay sets on itself.
QString StyleSheet();
}  // namespace annotation

// QAbstractButton draws nothing itself and leaves paintEvent pure virtual, so the whole look of
// this button comes from the override below.
class QColorShowBtton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit QColorShowBtton(QWidget* parent = nullptr);
  // Stores the colour without asking for a repaint; a caller that changes a visible button calls
  // update() to have it painted again.
  void setFillColor(const QColor& c) { m_fill = c; }
  QColor fillColor() const { return m_fill; }
  QColor borderColor() const { return m_border; }

 protected:
  // The QEvent parameter is the Qt 5 signature; Qt 6 passes a QEnterEvent here, and the override
  // would no longer compile.
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor m_fill;
  QColor m_border;
};

class mySpinBox : public QSpinBox {
  Q_OBJECT
 public:
  using QSpinBox::QSpinBox;

 protected:
  // The inverse of textFromValue: the spin box keeps an int and shows a text, so each text made
  // from a value must lead back to that value, or editing would alter the number.
  int valueFromText(const QString& text) const override;
  QString textFromValue(int value) const override;
};

// Base of the three pop-up items. It keeps a copy of the bar's rectangle and shares the painting:
// paintStyled is not itself an event handler, so each item forwards its paintEvent to it, and a
// new item must do the same.
class AnnotationToolBarItem : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // The tool bar's rectangle: the item sits directly above it.
  void setBarRect(const QRect& r) { m_barRect = r; }

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintStyled();
  void place();

  // A null rectangle until setBarRect is called, so the bar's position has to be handed over
  // before the item can be placed by it.
  QRect m_barRect;
};

class AnnotationToolBarItemEraser : public AnnotationToolBarItem {
  Q_OBJECT
 public:
  explicit AnnotationToolBarItemEraser(QWidget* parent = nullptr);
  std::array<QRadioButton*, 3> sizes{};
  // Has no initialiser, unlike the array above, whose braces start it at null pointers; the
  // constructor must set it before anything reads it.
  QButtonGroup* sizeGroup;

 protected:
  void paintEvent(QPaintEvent*) override { paintStyled(); }
};

class AnnotationToolBarItemLine : public AnnotationToolBarItem {
  Q_OBJECT
 public:
  explicit AnnotationToolBarItemLine(QWidget* parent = nullptr);
  std::array<QRadioButton*, 3> sizes{};
  QColorShowBtton* current;
  std::array<QColorShowBtton*, 12> swatches{};
  // Widths and colours have a group each because a QButtonGroup is exclusive by default: in a
  // shared one, checking a button would uncheck the one chosen in the other set.
  QButtonGroup* sizeGroup;
  QButtonGroup* colorGroup;

 public slots:
  void colorClicked(int i);

 protected:
  void paintEvent(QPaintEvent*) override { paintStyled(); }
};

class AnnotationToolBarItemText : public AnnotationToolBarItem {
  Q_OBJECT
 public:
  explicit AnnotationToolBarItemText(QWidget* parent = nullptr);
  QLabel* label;
  mySpinBox* size;
  QColorShowBtton* current;
  std::array<QColorShowBtton*, 12> swatches{};
  QButtonGroup* colorGroup;

 public slots:
  void colorset(int i);

 protected:
  void paintEvent(QPaintEvent*) override { paintStyled(); }
};

class AnnotationToolBar : public QWidget {
  Q_OBJECT

 public:
  explicit AnnotationToolBar(QWidget* parent = nullptr);

  int checkedTool() const;
  int eraserSize() const;
  int penWidth() const;
  QColor penColor() const;
  int textSize() const;
  QColor textColor() const;
  void hidePopups();
  void hideAll();

  // Gives null for an id that is not in the group, and also for a button that is not a radio
  // button, so callers with an uncertain id check the result.
  QRadioButton* toolButton(int id) const { return qobject_cast<QRadioButton*>(m_tools->button(id)); }
  QPushButton* finishButton() const { return m_finish; }
  AnnotationToolBarItemEraser* eraserItem() const { return m_eraser; }
  AnnotationToolBarItemLine* lineItem() const { return m_line; }
  AnnotationToolBarItemText* textItem() const { return m_text; }

 signals:
  // Carries no tool id; a receiver reads the new selection back through checkedTool.
  void shape_changed();
  void forward();
  void backward();
  void clear();
  void finish();

 public slots:
  void item_changed(int id);
  void button_click_shape(int id);
  void button_click_forward();
  void button_click_backward();
  void button_click_clear();
  void button_click_finish();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The items hold copies of the bar's rectangle, not a link to the bar, so after a move or resize
  // they need the new one through setBarRect.
  void placeItems();

  QRadioButton* m_move;
  QRadioButton* m_rect;
  QRadioButton* m_oval;
  QRadioButton* m_lineTool;
  QRadioButton* m_textTool;
  QPushButton* m_forward;
  QPushButton* m_backward;
  QPushButton* m_clear;
  QPushButton* m_finish;
  AnnotationToolBarItemEraser* m_eraser;
  AnnotationToolBarItemLine* m_line;
  AnnotationToolBarItemText* m_text;
  // Finds the tools by id for toolButton. A button added without an explicit id gets a negative
  // one, counted down from -2, so a new tool needs its id given.
  QButtonGroup* m_tools;
};
