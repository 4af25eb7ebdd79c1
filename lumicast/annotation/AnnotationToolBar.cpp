/*
 * Builds the drawing tool bar and its three popups for eraser, pen and text settings. The choices
 * live in the checked button ids and the spin box value, which the getters use as indexes into the
 * tables of sizes and colours. A click on a tool swaps the popup, and tool clicks and setting
 * changes alike end in shape_changed, after which the receiver asks the getters. The popups are
 * siblings of the bar, which therefore has to place them above itself whenever it is shown, moved
 * or resized.
 */
#include "annotation/AnnotationToolBar.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

namespace annotation {

// The position in this table is the button id in the colour groups, so reordering it changes which
// colour an id means.
const std::array<QColor, 12> kPalette = {
    QColor(0, 0, 0),     QColor(255, 255, 255), QColor(0, 255, 255),   QColor(0, 255, 0),
    QColor(50, 0, 204),  QColor(0, 0, 255),     QColor(255, 0, 0),     QColor(255, 0, 102),
    QColor(255, 0, 255), QColor(255, 153, 204), QColor(255, 102, 0),   QColor(255, 255, 0)};

// Gives an empty style sheet if the resource cannot be opened.
QString StyleSheet() {
  QFile f(":/Annotation/Annotation/annotation.qss");
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace annotation

namespace {

// A QWidget subclass does not draw its style sheet background by itself; drawing PE_Widget with
// the widget's own options does it.
void PaintStyled(QWidget* w) {
  QStyleOption opt;
  opt.initFrom(w);
  QPainter p(w);
  w->style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, w);
}

QRadioButton* SizeButton(QWidget* parent, const char* name, const QString& tip) {
  auto* b = new QRadioButton(parent);
  b->setObjectName(name);
  b->setToolTip(tip);
  b->setMinimumSize(28, 28);
  return b;
}

QToolButton* CloseButton(QWidget* item, const QString& tip) {
  auto* b = new QToolButton(item);
  b->setObjectName("toolClose");
  b->setToolTip(tip);
  b->setMinimumSize(16, 16);
  b->setIcon(item->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  // Closing hides the popup only; the tool and its settings stay as they are.
  QObject::connect(b, &QToolButton::clicked, item, &QWidget::hide);
  return b;
}

// The 12 palette swatches in two rows of six, the first checked.
QGridLayout* Swatches(QWidget* parent, std::array<QColorShowBtton*, 12>& out, QButtonGroup* group) {
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  for (int i = 0; i < 12; ++i) {
    auto* s = new QColorShowBtton(parent);
    s->setFixedSize(14, 14);
    s->setFillColor(annotation::kPalette[i]);
    // Swatch 8 lands in row 1, column 2.
    grid->addWidget(s, i / 6, i % 6);
    // The id doubles as the index into kPalette, which penColor and textColor rely on.
    group->addButton(s, i);
    out[i] = s;
  }
  // Checking in code does not emit idClicked, so no change is reported while the popup is being
  // built.
  out[0]->setChecked(true);
  return grid;
}

}  // namespace

// ---- QColorShowBtton ----

QColorShowBtton::QColorShowBtton(QWidget* parent)
    : QAbstractButton(parent), m_fill(0, 0, 0, 255), m_border(255, 255, 255, 200) {
  setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setCheckable(true);
  setMouseTracking(true);
}

void QColorShowBtton::enterEvent(QEvent*) { m_border = QColor(0, 0, 0, 100); }
void QColorShowBtton::leaveEvent(QEvent*) { m_border = QColor(255, 255, 255, 100); }

void QColorShowBtton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setBrush(QBrush(m_fill, Qt::SolidPattern));
  p.setPen(QPen(QBrush(m_border), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  // The radius of 20 is more than half of both sizes used here, 14 and 28, so the swatch comes out
  // round.
  p.drawRoundedRect(rect(), 20, 20);
}

// ---- mySpinBox ----

int mySpinBox::valueFromText(const QString&) const { return 0; }

// The spin box counts through indexes of kTextSizes and shows the size found there; an index
// outside the table shows as empty text.
QString mySpinBox::textFromValue(int value) const {
  if (value < 0 || value >= static_cast<int>(annotation::kTextSizes.size())) return QString();
  return QString::number(annotation::kTextSizes[value]);
}

// ---- items ----

void AnnotationToolBarItem::place() { move(m_barRect.left(), m_barRect.top() - height()); }
void AnnotationToolBarItem::paintStyled() { PaintStyled(this); }
// Showing may come after the bar has moved, so the position is taken again from the stored bar
// rectangle.
void AnnotationToolBarItem::showEvent(QShowEvent* event) {
  place();
  QWidget::showEvent(event);
}
// Whoever moves the popup, it returns to its place above the bar, so the bar rectangle has to be
// updated before a move can take effect.
void AnnotationToolBarItem::moveEvent(QMoveEvent* event) {
  // Moving to the same place again sends no further move event.
  place();
  QWidget::moveEvent(event);
}
// The top edge depends on the height: above a bar at y 500, a popup 38 high sits at 462, and one
// that grows to 50 must go to 450.
void AnnotationToolBarItem::resizeEvent(QResizeEvent* event) {
  place();
  QWidget::resizeEvent(event);
}

AnnotationToolBarItemEraser::AnnotationToolBarItemEraser(QWidget* parent) : AnnotationToolBarItem(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  // A child without a cursor of its own shows the parent's, and the overlay changes its cursor
  // with the tool.
  setCursor(Qt::ArrowCursor);
  sizeGroup = new QButtonGroup(this);
  const char* names[] = {"line_size1", "line_size2", "line_size3"};
  const QString tips[] = {tr("S99"), tr("S100"), tr("S101")};
  for (int i = 0; i < 3; ++i) {
    sizes[i] = SizeButton(this, names[i], tips[i]);
    // The ids 0 to 2 are the indexes eraserSize looks up in kEraserSizes.
    sizeGroup->addButton(sizes[i], i);
    layout->addWidget(sizes[i]);
  }
  // One size is checked from the start, so eraserSize has a value before any click.
  sizes[0]->setChecked(true);
  layout->addWidget(CloseButton(this, tr("S102")), 0, Qt::AlignTop);
}

AnnotationToolBarItemLine::AnnotationToolBarItemLine(QWidget* parent) : AnnotationToolBarItem(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  setCursor(Qt::ArrowCursor);
  sizeGroup = new QButtonGroup(this);
  colorGroup = new QButtonGroup(this);
  const char* names[] = {"line_size1", "line_size2", "line_size3"};
  const QString tips[] = {tr("S99"), tr("S100"), tr("S101")};
  for (int i = 0; i < 3; ++i) {
    sizes[i] = SizeButton(this, names[i], tips[i]);
    // These ids index kPenWidths in penWidth.
    sizeGroup->addButton(sizes[i], i);
    layout->addWidget(sizes[i]);
  }
  sizes[0]->setChecked(true);
  // Shows the chosen colour. It is not part of colorGroup, so clicking it selects nothing; its
  // initial black matches swatch 0, which starts out checked.
  current = new QColorShowBtton(this);
  current->setFixedSize(28, 28);
  layout->addWidget(current);
  layout->addLayout(Swatches(this, swatches, colorGroup));
  layout->addWidget(CloseButton(this, tr("S102")), 0, Qt::AlignTop);
  // Connected before the bar adds its own slot to this signal, so the preview is updated before
  // shape_changed goes out.
  connect(colorGroup, &QButtonGroup::idClicked, this, &AnnotationToolBarItemLine::colorClicked);
}

// i is a swatch id from 0 to 11; at() throws for anything else.
void AnnotationToolBarItemLine::colorClicked(int i) {
  current->setFillColor(annotation::kPalette.at(i));
  current->update();
}

AnnotationToolBarItemText::AnnotationToolBarItemText(QWidget* parent) : AnnotationToolBarItem(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  setCursor(Qt::ArrowCursor);
  colorGroup = new QButtonGroup(this);
  label = new QLabel(tr("S103"), this);
  label->setObjectName("label_font");
  label->setToolTip(tr("S103"));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(label);
  size = new mySpinBox(this);
  // The range is one of indexes, not of point sizes, so kTextSizes needs at least 10 entries for
  // textSize.
  size->setRange(0, 9);
  // Set before the bar connects to valueChanged, so this start value triggers no shape_changed.
  size->setValue(5);
  size->setFocusPolicy(Qt::NoFocus);
  // Stepping up from index 9 leads back to 0, and down from 0 to 9.
  size->setWrapping(true);
  size->setMinimumWidth(40);
  layout->addWidget(size);
  current = new QColorShowBtton(this);
  current->setFixedSize(28, 28);
  layout->addWidget(current);
  layout->addLayout(Swatches(this, swatches, colorGroup));
  layout->addWidget(CloseButton(this, tr("S102")), 0, Qt::AlignTop);
  // Keeps the preview in step with the checked swatch, which is what textColor reads.
  connect(colorGroup, &QButtonGroup::idClicked, this, &AnnotationToolBarItemText::colorset);
}

void AnnotationToolBarItemText::colorset(int i) {
  current->setFillColor(annotation::kPalette.at(i));
  current->update();
}

// ---- the bar ----

AnnotationToolBar::AnnotationToolBar(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  setCursor(Qt::ArrowCursor);
  // Creates a tool button and adds it to the layout at once, so the order of the calls below is
  // the order on screen.
  auto tool = [&](const char* name, const QString& tip, bool minimum) {
    auto* b = new QRadioButton(this);
    b->setObjectName(name);
    b->setToolTip(tip);
    if (minimum) b->setMinimumSize(28, 28);
    layout->addWidget(b);
    return b;
  };
  auto sep = [&] {
    auto* l = new QLabel(this);
    l->setObjectName("labelSep");
    l->setFixedSize(9, 28);
    layout->addWidget(l);
  };
  auto push = [&](const char* name, const QString& tip) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setMinimumSize(28, 28);
    layout->addWidget(b);
    return b;
  };
  m_move = tool("move", tr("S90"), true);
  // The bar starts with tool 0, for which the overlay draws no shape.
  m_move->setChecked(true);
  sep();
  m_rect = tool("Rectangular", tr("S91"), true);
  m_oval = tool("oval", tr("S92"), true);
  m_lineTool = tool("line", tr("S93"), false);
  m_textTool = tool("textRadio", tr("S94"), true);
  sep();
  m_forward = push("forward", tr("S95"));
  m_backward = push("backward", tr("S96"));
  m_clear = push("clear", tr("S97"));
  m_finish = push("finish", tr("S98"));

  // The popups belong to the bar's parent because they lie above the bar, where a child of the bar
  // would be clipped. The bar must therefore be created with its parent already given.
  m_eraser = new AnnotationToolBarItemEraser(parentWidget());
  m_line = new AnnotationToolBarItemLine(parentWidget());
  m_text = new AnnotationToolBarItemText(parentWidget());
  // They stay hidden until a tool that needs them is clicked.
  m_eraser->hide();
  m_line->hide();
  m_text->hide();

  m_tools = new QButtonGroup(this);
  m_tools->setExclusive(true);
  // The ids are the tool numbers that checkedTool returns and that Annotation and
  // button_click_shape switch on, so they must change together. Ids 1 and 2 have no button in this
  // bar.
  m_tools->addButton(m_move, 0);
  m_tools->addButton(m_rect, 3);
  m_tools->addButton(m_oval, 4);
  m_tools->addButton(m_lineTool, 5);
  m_tools->addButton(m_textTool, 6);

  connect(m_forward, &QPushButton::clicked, this, &AnnotationToolBar::button_click_forward);
  connect(m_backward, &QPushButton::clicked, this, &AnnotationToolBar::button_click_backward);
  connect(m_clear, &QPushButton::clicked, this, &AnnotationToolBar::button_click_clear);
  connect(m_finish, &QPushButton::clicked, this, &AnnotationToolBar::button_click_finish);
  // idClicked comes from user clicks, so checking a tool in code opens no popup and sends no
  // signal.
  connect(m_tools, &QButtonGroup::idClicked, this, &AnnotationToolBar::button_click_shape);
  const auto changed = &QButtonGroup::idClicked;
  connect(m_eraser->sizeGroup, changed, this, &AnnotationToolBar::item_changed);
  connect(m_line->sizeGroup, changed, this, &AnnotationToolBar::item_changed);
  connect(m_line->colorGroup, changed, this, &AnnotationToolBar::item_changed);
  connect(m_text->colorGroup, changed, this, &AnnotationToolBar::item_changed);
  // valueChanged has had overloads in Qt 5, so the int version is picked explicitly.
  connect(m_text->size, qOverload<int>(&QSpinBox::valueChanged), this, &AnnotationToolBar::item_changed);
}

// Gives -1 when no tool is checked, which the overlay's press handler takes as nothing to draw.
int AnnotationToolBar::checkedTool() const { return m_tools->checkedId(); }

int AnnotationToolBar::eraserSize() const {
  const int id = m_eraser->sizeGroup->checkedId();
  // checkedId is -1 when nothing is checked; testing it first keeps at() from throwing.
  return id < 0 ? -1 : annotation::kEraserSizes.at(id);
}

int AnnotationToolBar::penWidth() const {
  const int id = m_line->sizeGroup->checkedId();
  return id < 0 ? -1 : annotation::kPenWidths.at(id);
}

QColor AnnotationToolBar::penColor() const {
  const int id = m_line->colorGroup->checkedId();
  // White is the fallback when no swatch is checked.
  return id < 0 ? QColor(255, 255, 255) : annotation::kPalette.at(id);
}

// Needs no check for a missing choice, as a spin box always has a value.
int AnnotationToolBar::textSize() const { return annotation::kTextSizes.at(m_text->size->value()); }

QColor AnnotationToolBar::textColor() const {
  const int id = m_text->colorGroup->checkedId();
  return id < 0 ? QColor(255, 255, 255) : annotation::kPalette.at(id);
}

// Also called by the overlay at each press, so an open popup does not cover the drawing. The tool
// stays checked.
void AnnotationToolBar::hidePopups() {
  m_eraser->hide();
  m_line->hide();
  m_text->hide();
}

// The popups are not children of the bar, so hiding the bar alone would leave them on screen.
void AnnotationToolBar::hideAll() {
  hidePopups();
  hide();
}

// The new value is not passed on; the receiver reads it through the getters.
void AnnotationToolBar::item_changed(int) { emit shape_changed(); }

// Shows the popup that fits the tool and hides the others, so a click leaves at most one open.
// Tools 3, 4 and 5 share the pen popup.
void AnnotationToolBar::button_click_shape(int id) {
  switch (id) {
    case 0:
    case 2:
      hidePopups();
      break;
    case 1:
      m_line->hide();
      m_text->hide();
      m_eraser->show();
      break;
    case 3:
    case 4:
    case 5:
      m_eraser->hide();
      m_text->hide();
      m_line->show();
      break;
    case 6:
      m_eraser->hide();
      m_line->hide();
      m_text->show();
      break;
    default:
      break;
  }
  // Sent after the popups have been switched, and also for tools without one, so that the cursor
  // follows the tool.
  emit shape_changed();
}

void AnnotationToolBar::button_click_forward() { emit forward(); }
void AnnotationToolBar::button_click_backward() { emit backward(); }
void AnnotationToolBar::button_click_clear() { emit clear(); }
void AnnotationToolBar::button_click_finish() { emit finish(); }

// geometry() is in the parent's coordinates, which the popups share, so it can be used for them
// directly.
void AnnotationToolBar::placeItems() {
  for (AnnotationToolBarItem* item : {static_cast<AnnotationToolBarItem*>(m_eraser),
                                      static_cast<AnnotationToolBarItem*>(m_line),
                                      static_cast<AnnotationToolBarItem*>(m_text)}) {
    // The rectangle must be stored before the move: the popup's moveEvent places it by the stored
    // one, and an old value would pull it back.
    item->setBarRect(geometry());
    item->move(geometry().left(), geometry().top() - item->height());
  }
}

void AnnotationToolBar::paintEvent(QPaintEvent* event) {
  PaintStyled(this);
  QWidget::paintEvent(event);
}

void AnnotationToolBar::showEvent(QShowEvent* event) {
  // Centred, 40 pixels above the parent's lower edge: in an 800 x 600 parent, a 300 x 40 bar goes
  // to x 250, y 520.
  if (QWidget* p = parentWidget()) move(p->width() / 2 - width() / 2, p->height() - height() - 40);
  // Called even though a move also places the popups, because a bar that is already in position
  // gets no move event.
  placeItems();
  QWidget::showEvent(event);
}

// The popups do not follow by themselves, being siblings of the bar.
void AnnotationToolBar::moveEvent(QMoveEvent* event) {
  placeItems();
  QWidget::moveEvent(event);
}

// Refreshes the bar rectangle the popups have stored, which would otherwise keep the old size.
void AnnotationToolBar::resizeEvent(QResizeEvent* event) {
  placeItems();
  QWidget::resizeEvent(event);
}
