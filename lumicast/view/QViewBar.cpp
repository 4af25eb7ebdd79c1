/*
 * Lays out the tool buttons in one centred row and keeps their look in step with their enabled
 * state. The constructor makes each button through one helper that also installs the bar as its
 * event filter, so a later enabled change reaches eventFilter, which has ShowEnabledState add or
 * drop the fade. The bar places itself against its parent when shown.
 */
#include "view/QViewBar.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

QViewBar::QViewBar(QWidget* parent) : QWidget(parent) {
  setObjectName("QViewBar");
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addStretch();
  auto button = [&](const char* name, const QString& tip, bool checkable) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setMinimumSize(36, 30);
    b->setFixedSize(50, 40);
    b->setCheckable(checkable);
    b->installEventFilter(this);
    layout->addWidget(b);
    return b;
  };
  auto sep = [&](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    l->setFixedSize(10, 40);
    layout->addWidget(l);
  };
  original = button("original", tr("S55"), false);
  adapt = button("adapt", tr("S56"), false);
  sep("LabelSep1");
  ZoomIn = button("ZoomIn", tr("S57"), false);
  ZoomOut = button("ZoomOut", tr("S58"), false);
  sep("LabelSep2");
  rotate_left = button("rotate_left", tr("S59"), false);
  rotate_right = button("rotate_right", tr("S60"), false);
  sep("LabelSep3");
  video_attributes = button("video_attributes", tr("S61"), false);
  sep("LabelSep4");
  marking = button("marking", tr("S62"), true);
  watermark = button("watermark", tr("S63"), false);
  sep("LabelSep5");
  video_recording = button("video_recording", tr("S64"), true);
  videoEdit = button("videoEdit", tr("S65"), false);
  screen_recording = button("screen_recording", tr("S66"), true);
  sep("LabelSep6");
  Compare = button("Compare", tr("S67"), false);
  capture = button("capture", tr("S68"), true);
  layout->addStretch();
  setLayout(layout);
}

void QViewBar::paintEvent(QPaintEvent*) {
  // A plain QWidget subclass draws no style sheet background by itself; PE_Widget asks the style
  // for it.
  QStyleOption opt;
  opt.initFrom(this);
  QPainter p(this);
  style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
}

namespace {
constexpr double kDisabledOpacity = 0.3;
}  // namespace

// Setting an effect deletes the one before, so a null effect restores full opacity and repeated
// disabling never stacks fades.
void QViewBar::ShowEnabledState(QPushButton* button) {
  if (button->isEnabled()) {
    button->setGraphicsEffect(nullptr);
    return;
  }
  auto* faded = new QGraphicsOpacityEffect(button);
  faded->setOpacity(kDisabledOpacity);
  button->setGraphicsEffect(faded);  // the button owns it
}

// Disabling the whole bar also sends this event to its enabled buttons, so they fade without being
// disabled one by one. The event is only observed and still goes on to the button.
bool QViewBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::EnabledChange)
    if (auto* button = qobject_cast<QPushButton*>(watched)) ShowEnabledState(button);
  return QWidget::eventFilter(watched, event);
}

void QViewBar::showEvent(QShowEvent* event) {
  if (QWidget* p = parentWidget()) move(p->width() / 2 - width() / 2, p->height() - height());
  QWidget::showEvent(event);
}
