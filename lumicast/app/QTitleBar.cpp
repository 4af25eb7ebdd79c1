/*
 * Draws and runs the title bar of a window that has no system frame. Clicks on its buttons and
 * presses on its surface act on the top-level window around it, while the event filter carries
 * changes the other way, from the window to the label, the icon and the maximise button. The
 * filter has to be installed on the window by its owner. Dragging is left to the system where
 * possible, and otherwise done here between press and release.
 */
#include "app/QTitleBar.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QWindow>

QTitleBar::QTitleBar(QWidget* parent) : QWidget(parent) {
  setFixedHeight(30);
  m_pIconLabel = new QLabel(this);
  m_pTitleLabel = new QLabel(this);
  m_pMinimizeButton = new QPushButton(this);
  m_pMaximizeButton = new QPushButton(this);
  m_pCloseButton = new QPushButton(this);
  m_pHelpButton = new QPushButton(this);

  m_pIconLabel->setFixedSize(20, 20);
  m_pIconLabel->setScaledContents(true);
  m_pTitleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  const std::pair<QPushButton*, const char*> buttons[] = {{m_pMinimizeButton, "minimizeButton"},
                                                         {m_pMaximizeButton, "maximizeButton"},
                                                         {m_pCloseButton, "closeButton"},
                                                         {m_pHelpButton, "helpButton"}};
  for (auto [b, name] : buttons) {
    b->setFixedSize(27, 22);
    // The object names are what a style sheet selects the buttons by, so renaming one drops its
    // #name rules.
    b->setObjectName(name);
  }
  m_pIconLabel->setObjectName("IconLabel");
  m_pTitleLabel->setObjectName("titleLabel");
  m_pMinimizeButton->setToolTip(tr("S9"));
  m_pMaximizeButton->setToolTip(tr("S10"));
  m_pCloseButton->setToolTip(tr("S11"));
  m_pHelpButton->setToolTip(tr("S12"));
  // A hidden widget takes no room in the layout, so the title reaches up to the minimise button.
  m_pHelpButton->hide();

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_pIconLabel);
  layout->addSpacing(5);
  layout->addWidget(m_pTitleLabel);
  layout->addWidget(m_pHelpButton);
  layout->addWidget(m_pMinimizeButton);
  layout->addWidget(m_pMaximizeButton);
  layout->addWidget(m_pCloseButton);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);

  connect(m_pMinimizeButton, &QPushButton::clicked, this, &QTitleBar::onClicked);
  connect(m_pMaximizeButton, &QPushButton::clicked, this, &QTitleBar::onClicked);
  connect(m_pCloseButton, &QPushButton::clicked, this, &QTitleBar::onClicked);
}

void QTitleBar::onClicked() {
  // The three buttons share this slot and are told apart by sender(), which is null when the slot
  // is called directly; then no branch matches.
  auto* button = qobject_cast<QPushButton*>(sender());
  QWidget* w = window();
  if (!w->isWindow()) return;
  if (button == m_pMaximizeButton) {
    if (m_maximized) {
      w->setGeometry(m_restoreGeometry);
      m_maximized = false;
    } else {
      // Saved before setGeometry replaces it: a window of 1000 by 600 at (100, 100) fills the
      // screen area and comes back to exactly that place and size.
      m_restoreGeometry = w->geometry();
      // The available area's own top left: a top panel may take (0, 0).
      QScreen* screen = QGuiApplication::primaryScreen();
      w->setGeometry(screen != nullptr ? screen->availableGeometry() : w->geometry());
      m_maximized = true;
    }
  } else if (button == m_pCloseButton) {
    w->close();
  } else if (button == m_pMinimizeButton) {
    w->showMinimized();
  }
}

void QTitleBar::mousePressEvent(QMouseEvent* event) {
  QWidget* w = window();
  if (w->isWindow() && event->button() == Qt::LeftButton) {
    QWindow* handle = w->windowHandle();
    // The handle is null until the native window exists, and startSystemMove returns false where
    // the platform cannot do it; both lead to the manual drag.
    if (handle == nullptr || !handle->startSystemMove()) {
      // No system move loop (no window manager, some platforms): the window
      // follows the mouse until the release.
      m_dragging = true;
      // With the window at (100, 100), a press at (350, 110) stores (250, 10); moving the mouse to
      // (400, 150) then puts the window at (150, 140).
      m_dragOffset = event->globalPos() - w->frameGeometry().topLeft();
    }
  }
  event->ignore();
}

void QTitleBar::mouseMoveEvent(QMouseEvent* event) {
  // Tests buttons(), the ones held down, because button() is NoButton in a move event.
  if (m_dragging && (event->buttons() & Qt::LeftButton)) window()->move(event->globalPos() - m_dragOffset);
  QWidget::mouseMoveEvent(event);
}

void QTitleBar::mouseReleaseEvent(QMouseEvent* event) {
  m_dragging = false;
  QWidget::mouseReleaseEvent(event);
}

// Empty on purpose: QWidget's version calls mousePressEvent, so a double click would start another
// move.
void QTitleBar::mouseDoubleClickEvent(QMouseEvent*) {}

void QTitleBar::paintEvent(QPaintEvent*) {
  // A QWidget subclass gets its style sheet background and border only if it draws PE_Widget
  // itself.
  QStyleOption opt;
  opt.initFrom(this);
  QPainter p(this);
  style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
}

bool QTitleBar::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::WindowTitleChange:
      if (widget != nullptr) {
        m_pTitleLabel->setText(widget->windowTitle());
        // True ends the event here, so the window's own handlers do not see title and icon
        // changes. State changes and resizes return false below and go on to the window.
        return true;
      }
      break;
    case QEvent::WindowIconChange:
      if (widget != nullptr) {
        m_pIconLabel->setPixmap(widget->windowIcon().pixmap(m_pIconLabel->size()));
        return true;
      }
      break;
    case QEvent::WindowStateChange:
    case QEvent::Resize:
      break;
    default:
      return QWidget::eventFilter(watched, event);
  }
  updateMaximize();
  return false;
}

void QTitleBar::updateMaximize() {
  QWidget* w = window();
  if (!w->isWindow()) return;
  if (w->isMaximized()) {
    m_pMaximizeButton->setToolTip(tr("S13"));
    m_pMaximizeButton->setProperty("maximizeProperty", "restore");
  } else {
    m_pMaximizeButton->setProperty("maximizeProperty", "maximize");
    m_pMaximizeButton->setToolTip(tr("S14"));
  }
  // Changing a dynamic property does not re-evaluate style sheets; setting the style again makes
  // rules on maximizeProperty take effect.
  m_pMaximizeButton->setStyle(QApplication::style());
}
