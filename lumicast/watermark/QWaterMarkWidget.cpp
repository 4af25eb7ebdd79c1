/*
 * Shows the watermark settings in a form, with two small painted pickers for position and angle.
 * The constructor fills each control from the settings store before connecting its signal, so
 * loading writes nothing back; after that each slot saves its control's value. A picker stores the
 * click in its public fields, then emits clicked, and the dialog's slot reads those fields.
 * Closing only shows a message, as the values are already stored.
 */
#include "watermark/QWaterMarkWidget.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/Messages.h"
#include "settings/settingsStore.h"
#include "watermark/WatermarkRules.h"

namespace {
QPen MarkPen(const QColor& c) { return QPen(QBrush(c), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin); }
}  // namespace

// ---- position picker ----

void WaterMark_pos::mousePressEvent(QMouseEvent* event) {
  markerX = event->pos().x();
  markerY = event->pos().y();
  update();
  emit clicked();
}

void WaterMark_pos::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (preview != nullptr) p.drawPixmap(rect(), *preview);
  p.setPen(MarkPen(Qt::red));
  p.drawLine(markerX - 4, markerY, markerX + 4, markerY);
  p.drawLine(markerX, markerY - 4, markerX, markerY + 4);
}

// ---- angle dial ----

void WaterMark_angle::mousePressEvent(QMouseEvent* event) {
  const int cx = width() / 2, cy = height() / 2;
  angle = static_cast<float>(lumicast::DialAngle(event->pos().x() - cx, event->pos().y() - cy));
  repaint();
  emit clicked();
}

void WaterMark_angle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  const int cx = width() / 2, cy = height() / 2;
  const int r = std::min(width(), height()) / 2 - 5;
  p.setPen(MarkPen(Qt::green));
  p.drawEllipse(QPoint(cx, cy), r, r);
  p.drawLine(cx, cy, cx + r, cy);
  p.setPen(MarkPen(Qt::red));
  // Negated because the dial counts counterclockwise while screen y grows downward. In the 100 ×
  // 100 dial r is 45, so 90 degrees puts the tip at (50, 5).
  const double t = -angle * M_PI / 180.0;
  const double ex = cx + std::cos(t) * r, ey = cy + std::sin(t) * r;
  // The arrow head: both strokes run 6 pixels back from the tip, 0.5 radians to either side of the
  // line. v is measured from the y axis, with sine and cosine swapped to match, which puts its
  // stroke on the other side.
  const double u = std::atan2(ey - cy, ex - cx) - 0.5;
  const double v = std::atan2(ex - cx, ey - cy) - 0.5;
  const QPoint end(static_cast<int>(ex), static_cast<int>(ey));
  p.drawLine(end, QPoint(static_cast<int>(ex - 6 * std::cos(u)), static_cast<int>(ey - 6 * std::sin(u))));
  p.drawLine(end, QPoint(static_cast<int>(ex - 6 * std::sin(v)), static_cast<int>(ey - 6 * std::cos(v))));
  p.drawLine(QPoint(cx, cy), end);
}

// ---- dialog ----

QWaterMarkWidget::QWaterMarkWidget(QWidget* parent, int frameWidth, int frameHeight)
    : QDialog(parent), m_frameWidth(frameWidth), m_frameHeight(frameHeight) {
  QSettings* s = settingsStore();
  setWindowTitle(tr("S69"));
  setWindowIcon(QIcon(":/Kiosko/Resources/vellox.ico"));
  auto* box = new QVBoxLayout;
  box->addWidget(new QLabel(tr("S106"), this));
  m_form = new QFormLayout;
  box->addLayout(m_form);
  box->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  m_close = new QPushButton(tr("Close"), this);
  m_close->setMinimumSize(90, 28);  // the sheet gives buttons no padding
  connect(m_close, &QPushButton::clicked, this, &QWidget::close);
  bottom->addWidget(m_close);
  box->addLayout(bottom);
  setLayout(box);

  m_check = new QCheckBox(tr("S70"), this);
  m_check->setChecked(s->value("WaterMark", false).toBool());
  connect(m_check, &QCheckBox::clicked, this, &QWaterMarkWidget::check_clicked);
  m_form->addRow(tr("S71"), m_check);

  m_text = new QLineEdit(this);
  m_text->setMaxLength(20);
  m_text->setFixedWidth(200);
  m_text->setText(s->value("text", tr("S72")).toString());
  connect(m_text, &QLineEdit::textChanged, this, &QWaterMarkWidget::TextChanged);
  m_form->addRow(tr("S73"), m_text);

  m_size = new QComboBox(this);
  m_size->setFixedWidth(100);
  for (int i = 0; i < lumicast::kFontSizeCount; ++i) m_size->addItem(QString("%1").arg(getFontSize(i)));
  // Clamped so that a stored index off the list still selects an entry; the default 8 is 26
  // points.
  m_size->setCurrentIndex(std::clamp(s->value("size", 8).toInt(), 0, lumicast::kFontSizeCount - 1));
  connect(m_size, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &QWaterMarkWidget::boxTextSize_currentIndexChanged);
  m_form->addRow(tr("S74"), m_size);

  m_pos = new WaterMark_pos(this);
  // A 1920 × 1080 frame gives a picker of 100 × 56. A frame width of 0 skips this, as it would
  // divide by zero. The size has to be set before the marker, which is worked out from it.
  if (m_frameWidth != 0) m_pos->setFixedSize(100, m_frameHeight * 100 / m_frameWidth);
  m_pos->markerX = m_pos->width() * std::clamp(s->value("poxX", 50).toInt(), 0, 100) / 100;
  m_pos->markerY = m_pos->height() * std::clamp(s->value("poxY", 50).toInt(), 0, 100) / 100;
  connect(m_pos, &WaterMark_pos::clicked, this, &QWaterMarkWidget::pos_cliked);
  m_form->addRow(tr("S75"), m_pos);

  m_color = new QComboBox(this);
  m_color->setFixedWidth(100);
  // Entries carry a swatch and no text. The saved index means a place in QColor::colorNames(), the
  // list WatermarkColor also reads, so the order here must stay the same.
  for (const QString& name : QColor::colorNames()) {
    QPixmap swatch(80, 20);
    swatch.fill(QColor(name));
    m_color->addItem(QIcon(swatch), QString());
  }
  m_color->setIconSize(QSize(80, 20));
  m_color->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  m_color->setCurrentIndex(lumicast::ReadChoice("color", m_color->count(), 2));
  connect(m_color, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &QWaterMarkWidget::Color_currentIndexChanged);
  m_form->addRow(tr("S76"), m_color);

  m_angle = new WaterMark_angle(this);
  m_angle->setFixedSize(100, 100);
  // Read as a whole number in text: anything else, such as 12.5, gives 0. angle_cliked saves whole
  // degrees to match.
  m_angle->angle = static_cast<float>(s->value("angle", 0).toString().toInt(nullptr, 10));
  connect(m_angle, &WaterMark_angle::clicked, this, &QWaterMarkWidget::angle_cliked);
  m_form->addRow(tr("S77"), m_angle);

  auto* row = new QHBoxLayout;
  m_labelBefore = new QLabel(tr("S79"), this);
  m_slider = new QSlider(Qt::Horizontal, this);
  m_slider->setFixedWidth(100);
  // The range comes before the value: QSlider's default maximum of 99 would cut a stored 200.
  m_slider->setRange(0, 255);
  m_slider->setValue(s->value("transparent", 0).toInt());
  connect(m_slider, &QSlider::valueChanged, this, &QWaterMarkWidget::sliderTransparent_valueChanged);
  m_labelAfter = new QLabel(tr("S78"), this);
  row->addWidget(m_labelBefore);
  row->addWidget(m_slider);
  row->addWidget(m_labelAfter);
  row->addStretch();
  m_form->addRow(tr("S80"), row);
}

// Only the pointer is kept, so the pixmap has to live as long as the picker may paint it.
void QWaterMarkWidget::setPreviewPixmap(QPixmap* pixmap) {
  m_preview = pixmap;
  if (m_pos != nullptr) m_pos->preview = pixmap;
}

int QWaterMarkWidget::getFontSize(int index) { return lumicast::DialogFontSize(index); }

void QWaterMarkWidget::check_clicked(bool) { settingsStore()->setValue("WaterMark", m_check->isChecked()); }
void QWaterMarkWidget::TextChanged(const QString&) { settingsStore()->setValue("text", m_text->text()); }
void QWaterMarkWidget::boxTextSize_currentIndexChanged(int) {
  settingsStore()->setValue("size", m_size->currentIndex());
}
void QWaterMarkWidget::angle_cliked() { settingsStore()->setValue("angle", static_cast<int>(m_angle->angle)); }
void QWaterMarkWidget::pos_cliked() {
  // The guard avoids a division by zero. Positions are saved as truncated percentages, which do
  // not depend on the picker's size: at a height of 56 a click at 15 saves 1500 / 56 = 26, which
  // loads as 14.
  if (m_pos->width() <= 0 || m_pos->height() <= 0) return;
  settingsStore()->setValue("poxX", m_pos->markerX * 100 / m_pos->width());
  settingsStore()->setValue("poxY", m_pos->markerY * 100 / m_pos->height());
}
void QWaterMarkWidget::Color_currentIndexChanged(int) { settingsStore()->setValue("color", m_color->currentIndex()); }
void QWaterMarkWidget::sliderTransparent_valueChanged(int) {
  settingsStore()->setValue("transparent", m_slider->value());
}

// QDialog::closeEvent is not called: it would call reject(), which here leads back to close().
void QWaterMarkWidget::closeEvent(QCloseEvent* event) {
  lumicast::InfoBox(this, tr("S81"), m_check->isChecked() ? tr("S82") : tr("S83"));
  event->accept();
}

// Esc reaches a dialog as reject(), which by default hides it without a close event; going through
// close() lets closeEvent show its message.
void QWaterMarkWidget::reject() { close(); }
