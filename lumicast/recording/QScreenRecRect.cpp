/*
 * Lets the user lay a frame over the screen and record the area it covers. layoutParts derives the
 * grips, the move area and the button places from the window's size; pressAt and dragTo test the
 * pointer against them, and a resize brings layoutParts back through resizeEvent. Their input
 * comes from the window's mouse events or, without a compositor, also from the pad below the hole
 * in the window. StartScreenRecord asks for a file, hands path and geometry to the grab calls
 * through m_handle and hides the frame; stop() ends the recording.
 */
#include "recording/QScreenRecRect.h"

#include <QBitmap>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>
#include <cstring>

#include "app/Messages.h"
#include "recording/Compositor.h"
#include "recording/InputPad.h"
#include "recording/RecordingCalls.h"
#include "settings/Folders.h"

namespace {

constexpr int kMinSide = 106;  // a width or height must stay above this
const char* const kFilters = "(*.mp4);;(*.wmv);;(*.flv);;(*.avi)";

// Both corners belong to the rectangle: x from 0 to 20 is 21 pixels wide.
QRect Inclusive(int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2, y2)); }

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QPushButton* MakeButton(QWidget* parent, const char* normal, const char* over, const char* mask,
                        const QString& tip, bool transparent = false) {
  auto* b = new QPushButton(parent);
  const QString base = ":/Kiosko/Resources/";
  QString sheet = QString("QPushButton{border-image:url(%1%2);%4}"
                          "QPushButton:hover{border-image:url(%1%3);}"
                          "QPushButton:pressed,QPushButton:checked{border-image:url(%1%3);}")
                      .arg(base, normal, over, transparent ? "background:transparent;" : "");
  b->setStyleSheet(sheet);
  b->setToolTip(tip);
  // Kept on the button, so that ApplyMask can build the shape again at each new size.
  b->setProperty("maskImage", base + mask);
  b->show();
  return b;
}

// The button's clickable shape from its mask image, scaled to the button.
void ApplyMask(QPushButton* b) {
  const QPixmap image(b->property("maskImage").toString());
  if (image.isNull()) return;  // a missing image gives no mask
  b->setMask(image.scaled(b->size()).mask());
}

}  // namespace

// Returns a reference, so a caller can assign a chooser of its own; while it is empty,
// StartScreenRecord opens the Qt dialog.
std::function<QString(QWidget*, QString*)>& QScreenRecRect::fileChooser() {
  static std::function<QString(QWidget*, QString*)> chooser;
  return chooser;
}

QScreenRecRect::QScreenRecRect(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  m_color = QColor(20, 200, 0);
  const QRect avail = Available();
  resize(800, 600);
  move((avail.width() - 800) / 2, (avail.height() - 600) / 2);

  const lumicast::ScreenGrabCalls& grab = lumicast::ScreenGrab();
  grab.init();
  // A handle of 0 stands for no recorder: stop() and the destructor then leave the grab calls
  // alone.
  m_handle = grab.create();

  // Each size button is named for the size it gives the frame.
  const QString area = tr("%1 × %2 pixels");
  m_start = MakeButton(this, "startscreenpre.png", "startscreenon.png", "triangle.png", tr("107"), true);
  m_full = MakeButton(this, "fullscreenarelpress.png", "fullscreenarelon.png", "fullscreenarelpress.png",
                      tr("Full screen"));
  m_one = MakeButton(this, "onearelpre.png", "onearelon.png", "onearelpre.png", area.arg(1024).arg(768));
  m_two = MakeButton(this, "twoarelpre.png", "twoarelon.png", "twoarelon.png", area.arg(800).arg(600));
  m_three = MakeButton(this, "threearelpre.png", "threearelon.png", "threearelpre.png", area.arg(640).arg(480));
  m_cancel = MakeButton(this, "closescreenpre.png", "closescreenon.png", "closescreenpre.png", tr("Cancel"));
  for (QPushButton* b : {m_full, m_one, m_two, m_three}) b->setCheckable(true);
  m_two->setChecked(true);  // the frame starts at the area-two size
  connect(m_start, &QPushButton::clicked, this, &QScreenRecRect::StartScreenRecord);
  connect(m_full, &QPushButton::clicked, this, &QScreenRecRect::SetFullScreen);
  connect(m_one, &QPushButton::clicked, this, &QScreenRecRect::SetOneArelScreen);
  connect(m_two, &QPushButton::clicked, this, &QScreenRecRect::SetTwoArelScreen);
  connect(m_three, &QPushButton::clicked, this, &QScreenRecRect::SetThreeArelScreen);
  connect(m_cancel, &QPushButton::clicked, this, &QScreenRecRect::CanceScreen);

  // Without a compositor the translucent fill shows as black: the window
  // is cut to its border, grips and buttons instead.
  m_masked = !lumicast::DesktopComposes();
  if (m_masked)
    m_pad = lumicast::InputPad::Create(this, {[this](QPoint p) { pressAt(p); }, [this](QPoint p) { dragTo(p); },
                                              [this] { m_dragging = false; }});
  // Comes last, as it needs the buttons, the masked flag and the pad. The resize above does not
  // reach it, since a hidden widget gets its resize event when it is shown.
  layoutParts();
}

QScreenRecRect::~QScreenRecRect() {
  if (m_handle != 0) {
    lumicast::ScreenGrab().destroy(m_handle);
    m_handle = 0;
  }
}

bool QScreenRecRect::stop() {
  if (m_handle == 0) return false;
  // If the recorder refuses to stop, m_recording stays true and the caller learns of it from the
  // false result.
  if (lumicast::ScreenGrab().stop(m_handle) != 0) return false;
  m_recording = false;
  return true;
}

void QScreenRecRect::layoutParts() {
  const int w = width(), h = height();
  // The grips are 21 pixels deep and 17 long, centred on their sides. In an 800 x 600 frame the
  // left one spans x 0 to 20 and y 583 / 2 = 291 to 615 / 2 = 307.
  m_left = Inclusive(0, (h - 1 - 16) / 2, 20, (h - 1 + 16) / 2);
  m_right = Inclusive(w - 21, (h - 1 - 16) / 2, w - 1, (h - 1 + 16) / 2);
  m_top = Inclusive((w - 1 - 16) / 2, 0, (w - 1 + 16) / 2, 20);
  m_bottom = Inclusive((w - 1 - 16) / 2, h - 21, (w - 1 + 16) / 2, h - 1);
  m_moveArea = Inclusive(20, 20, w - 21, h - 21);
  m_close = Inclusive(w - 29, h - 30, w - 1, h - 4);
  m_startRect = Inclusive((w - 1) / 2 - 32, (h - 1) / 2 - 32, (w - 1) / 2 + 32, (h - 1) / 2 + 32);
  // The row is measured from the right edge, with one pixel between neighbours. At a width of 800
  // the buttons span 489 to 559, 561 to 629, 631 to 699 and 701 to 769, and the close area begins
  // at 771.
  m_fullRect = Inclusive(w - 311, h - 31, w - 241, h - 3);
  m_oneRect = Inclusive(w - 239, h - 31, w - 171, h - 3);
  m_twoRect = Inclusive(w - 169, h - 31, w - 101, h - 3);
  m_threeRect = Inclusive(w - 99, h - 31, w - 31, h - 3);
  const std::pair<QPushButton*, QRect> placed[] = {{m_cancel, m_close},  {m_start, m_startRect},
                                                   {m_full, m_fullRect}, {m_one, m_oneRect},
                                                   {m_two, m_twoRect},   {m_three, m_threeRect}};
  for (const auto& [button, rect] : placed) {
    // The size must be set before the mask, which is scaled to it.
    button->setGeometry(rect);
    ApplyMask(button);
  }
  if (m_masked) {
    // A ring 3 pixels wide, enough for the border paintEvent draws. The inside becomes a hole
    // where the window gets no presses, so moving the frame from there depends on the pad.
    QRegion shape = QRegion(rect()).subtracted(QRegion(rect().adjusted(3, 3, -3, -3)));
    for (const QRect& r : {m_left, m_top, m_right, m_bottom}) shape += r;
    // Buttons count by their own shape where they have one.
    for (const auto& [button, r] : placed)
      shape += button->mask().isEmpty() ? QRegion(r) : button->mask().translated(r.topLeft());
    setMask(shape);
  }
  // cover() also shows the pad, so it must not run for a hidden frame.
  if (m_pad && isVisible()) m_pad->cover();
  update();
}

void QScreenRecRect::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutParts();
}

void QScreenRecRect::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The pad is a separate X window and does not follow the frame by itself.
  if (m_pad && isVisible()) m_pad->cover();
}

void QScreenRecRect::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_pad) m_pad->cover();
}

void QScreenRecRect::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Left in place, the pad would go on taking presses over the desktop after the frame has gone.
  if (m_pad) m_pad->hide();
}

void QScreenRecRect::mousePressEvent(QMouseEvent* event) { pressAt(event->pos()); }

// Takes window coordinates, from the window's own events or from the pad. The press point is kept
// because dragTo picks the part to drag by where the press fell, not by where the pointer is now.
void QScreenRecRect::pressAt(QPoint pos) {
  m_dragging = true;
  m_pressX = pos.x();
  m_pressY = pos.y();
  // The close area cancels, as its button does: hiding alone would leave
  // the main tool bar disabled.
  if (m_close.contains(pos)) {
    // Cleared before cancelling, so a later move does not drag the closed frame.
    m_dragging = false;
    CanceScreen();
  }
}

void QScreenRecRect::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }

void QScreenRecRect::mouseMoveEvent(QMouseEvent* event) { dragTo(event->pos()); }

void QScreenRecRect::dragTo(QPoint p) {
  if (!m_dragging) return;
  const QPoint press(m_pressX, m_pressY);
  const QRect g = geometry();
  // The grips are tested before the move area, which shares the pixel line at 20 with the left and
  // top ones.
  if (m_left.contains(press)) {
    const int d = p.x() - m_pressX;
    // The window's origin moves with the pointer, so the press point stays right as it is. With
    // the frame at x 100 and 800 wide, a drag of 10 gives x 110 and width 790, and the right edge
    // stays at 900. A width of 107 is the smallest allowed.
    if (g.width() - d > kMinSide) setGeometry(g.x() + d, g.y(), g.width() - d, g.height());
  } else if (m_top.contains(press)) {
    const int d = p.y() - m_pressY;
    if (g.height() - d > kMinSide) setGeometry(g.x(), g.y() + d, g.width(), g.height() - d);
  } else if (m_right.contains(press)) {
    const int w = g.width() + p.x() - m_pressX;
    if (w > kMinSide) {
      resize(w, g.height());
      // Here the origin stays, so the press point must follow the pointer, or the next move would
      // add the same distance again. It also keeps the point inside the grip: a press at 790
      // dragged to 810 widens 800 to 820, and the new grip spans 799 to 819.
      m_pressX = p.x();
    }
  } else if (m_bottom.contains(press)) {
    const int h = g.height() + p.y() - m_pressY;
    if (h > kMinSide) {
      resize(g.width(), h);
      m_pressY = p.y();
    }
  } else if (m_moveArea.contains(press)) {
    // The origin moves by the pointer's distance from the press, which brings the press point back
    // under the pointer.
    move(pos() + (p - press));
  }
}

void QScreenRecRect::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(28, 28, 28, 28));
  QPen pen(Qt::blue, 2, Qt::DashDotLine);
  painter.setPen(pen);
  painter.drawRect(Inclusive(1, 1, width() - 2, height() - 2));
  for (const QRect& r : {m_left, m_top, m_right, m_bottom}) painter.fillRect(r, QColor(128, 255, 128));
  painter.drawPixmap(m_close, QPixmap(":/Kiosko/Resources/close.png"));
}

void QScreenRecRect::showPressed(QPushButton* pressed) {
  // A click toggles a checkable button, so pressing the checked one would clear it; setting all
  // four leaves just the chosen one checked.
  for (QPushButton* b : {m_full, m_one, m_two, m_three}) b->setChecked(b == pressed);
}

void QScreenRecRect::setArea(int width, int height, QPushButton* pressed) {
  const QRect avail = Available();
  resize(width, height);
  // Centres by size: in an available area of 1920 x 1040, a 1024 x 768 frame goes to 448, 136.
  move((avail.width() - width) / 2, (avail.height() - height) / 2);
  showPressed(pressed);
  // Called directly too, since resize() brings no immediate resizeEvent when the size is unchanged
  // or the frame is hidden.
  layoutParts();
}

void QScreenRecRect::SetFullScreen() {
  const QRect avail = Available();
  resize(avail.width(), avail.height());
  move(0, 0);
  showPressed(m_full);
  layoutParts();
}

void QScreenRecRect::SetOneArelScreen() { setArea(1024, 768, m_one); }
void QScreenRecRect::SetTwoArelScreen() { setArea(800, 600, m_two); }
void QScreenRecRect::SetThreeArelScreen() { setArea(640, 480, m_three); }

void QScreenRecRect::restoreSlot() {
  m_color = Qt::black;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Takes the whole screen, where SetFullScreen keeps to the area the desktop leaves available.
  setGeometry(0, 0, screen.width(), screen.height());
  layoutParts();
}

void QScreenRecRect::setWightColorSlot() {
  QColorDialog dialog(m_color, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const QColor chosen = dialog.selectedColor();
  m_color = chosen.isValid() ? chosen : QColor(Qt::black);
}

void QScreenRecRect::setOpacitySlot() {
  QDialog dialog(this, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  dialog.setWindowTitle(tr("Opacity"));
  dialog.setFixedSize(260, 100);
  auto* group = new QGroupBox(tr("Opacity"), &dialog);
  auto* slider = new QSlider(Qt::Horizontal, group);
  slider->setRange(0, 100);
  slider->setValue(static_cast<int>(windowOpacity() * 100));
  auto* value = new QLabel(QString::number(slider->value()), group);
  auto* row = new QHBoxLayout(group);
  row->addWidget(slider);
  row->addWidget(value);
  auto* box = new QVBoxLayout(&dialog);
  box->addWidget(group);
  // Connected after the slider has its value, so opening the dialog does not change the opacity.
  // Changes apply at once and stay however the dialog is closed. With the dialog as context, the
  // connection ends with it.
  connect(slider, &QSlider::valueChanged, &dialog, [this, value](int v) {
    value->setText(QString::number(v));
    setWindowOpacity(v / 100.0);
  });
  dialog.exec();
}

void QScreenRecRect::CanceScreen() {
  emit close_clecked();
  close();
}

void QScreenRecRect::failed(const QString& text) {
  lumicast::InfoBox(this, tr("Screen recording"), text);
}

void QScreenRecRect::StartScreenRecord() {
  const QRect area = geometry();
  QString filter;
  const QString documents = lumicast::DocumentsFolder();
  lumicast::MakeFolder(documents);  // the dialog opens there; a new account has none
  QString file = fileChooser() ? fileChooser()(this, &filter)
                               : QFileDialog::getSaveFileName(this, tr("Save the screen recording as"),
                                                              documents, kFilters, &filter);
  // No name means the user cancelled; the frame stays up for another try.
  if (file.isEmpty()) return;
  // A name without one of the four extensions gets the chosen filter's.
  static const QStringList kExtensions = {".mp4", ".wmv", ".flv", ".avi"};
  bool known = false;
  // The case is ignored, so "clip.MP4" is left as it is.
  for (const QString& ext : kExtensions) known = known || file.endsWith(ext, Qt::CaseInsensitive);
  if (!known) {
    // "clip" with the filter "(*.wmv)" becomes "clip.wmv"; without a known filter it becomes
    // "clip.mp4". An unlisted extension is kept and added to: "clip.mov" becomes "clip.mov.wmv".
    QString ext = ".mp4";
    for (const QString& e : kExtensions)
      if (filter.contains(e)) ext = e;
    file += ext;
  }
  const lumicast::ScreenGrabCalls& grab = lumicast::ScreenGrab();
  grab.audioDevNum();
  m_fileName = file;
  const QByteArray path = file.toUtf8();
  // The limit counts UTF-8 bytes, not characters, so a name with accents reaches it sooner.
  if (path.size() > lumicast::kMaxRecordPath) {
    failed(tr("The file path is too long for a recording."));
    return;
  }
  // Zeroed first, because the copy below brings no terminator; kMaxRecordPath has to leave room
  // for one in the path field.
  SnapgrabParams params{};
  std::memcpy(params.path, path.constData(), static_cast<size_t>(path.size()));
  params.audioDevice = -1;
  params.frameRate = 20;
  params.left = area.left();
  params.top = area.top();
  params.width = area.width();
  params.height = area.height();
  params.quality = 3;
  params.reserved = 0;
  const QString folder = lumicast::FolderOf(file);
  QString problem = lumicast::MakeFolder(folder);
  // The checks run in order and stop at the first failure: the folder must exist before preCap,
  // and start follows when preCap has returned 0.
  if (problem.isEmpty() && grab.preCap(m_handle, &params) == 0 && grab.start(m_handle) == 0) {
    m_recording = true;
    // Hidden before the signal goes out, so its receivers find the frame and its pad already gone.
    hide();
    emit start_ScreenRec();
    return;
  }
  // A reason from MakeFolder is kept as it is, since the recorder was not called in that case.
  if (problem.isEmpty()) {
    // The recorder's own reason, else what stops a write into the folder.
    char reason[512] = {};
    if (grab.lastError(m_handle, reason, sizeof reason) == 0) problem = QString::fromUtf8(reason);
    if (problem.isEmpty()) problem = lumicast::WriteProblem(folder);
  }
  // The frame stays open after a failure, so the user can pick another file and start again.
  failed(tr("The screen recording could not be started.") + "\n" + file +
         (problem.isEmpty() ? QString() : "\n" + problem));
}
