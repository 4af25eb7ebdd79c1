/*
 * Builds the frameless main window, a title bar with a video view below it that takes the
 * remaining space.
 */
#include "app/Kiosko.h"

#include <QIcon>
#include <QVBoxLayout>

#include "app/QTitleBar.h"
#include "view/QVideoView.h"

Kiosko::Kiosko(QWidget* parent) : QWidget(parent) {
  move(100, 100);
  setMinimumSize(1000, 600);
  setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint);
  auto* layout = new QVBoxLayout;
  layout->setContentsMargins(1, 1, 1, 1);
  setWindowIcon(QIcon(":/Kiosko/Resources/vellox.ico"));
  auto* titleBar = new QTitleBar(this);
  // Must precede setWindowTitle: the bar fills its label from the change event that call sends.
  installEventFilter(titleBar);
  setWindowTitle(tr("S1"));
  layout->addWidget(titleBar);
  m_pView = new QVideoView(this);
  m_pView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  layout->addWidget(m_pView);
  setLayout(layout);
  setMouseTracking(true);
}

// Destroys the view before the other children; deleting it also detaches it, so QWidget's
// destructor does not delete it again.
Kiosko::~Kiosko() { delete m_pView; }
