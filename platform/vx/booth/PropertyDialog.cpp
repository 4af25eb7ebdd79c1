/*
 * Builds one row for each control the camera lists, with an editor suited to its kind, and keeps
 * the editors in step with the camera. A user's change goes to Apply, which sets the control and
 * then refreshes all rows, because one control can alter another's value or usability. Refresh
 * writes through ShowValue with signals blocked, so that values read back are not sent out again.
 * The rows are fixed at construction; later lists only update their state. The controls are held
 * by reference and must outlive the dialog.
 */
#include "vx/booth/PropertyDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace vxbooth {
namespace {

// Without a matching translation Qt returns the source text itself, so names unknown to the
// translations appear as the driver gave them.
QString Text(const char* source) { return QCoreApplication::translate("vxPropertyDialog", source); }
// A control's or camera's own name, in the interface language where the
// translations know it.
QString Name(const std::string& name) { return Text(name.c_str()); }

}  // namespace

PropertyDialog::PropertyDialog(CameraControls& controls, const QString& camera, QWidget* parent)
    : QDialog(parent), controls_(controls) {
  setObjectName("vxPropertyDialog");
  setWindowTitle(Text("%1 properties").arg(Name(camera.toStdString())));

  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  for (CameraControl& c : controls_.List()) rows_.push_back(Row{std::move(c)});
  for (Row& row : rows_) {
    row.editor = MakeEditor(row);
    // A button carries its name on its face, so its label stays empty.
    const bool button = row.control.kind == CameraControl::Kind::kButton;
    form->addRow(button ? QString() : Name(row.control.name), row.editor);
  }
  if (rows_.empty()) form->addRow(new QLabel(Text("This camera has no adjustable controls.")));

  auto* scroll = new QScrollArea;
  scroll->setWidget(page);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  buttons->button(QDialogButtonBox::Close)->setText(Text("Close"));
  // The Close button has the reject role, so it arrives here as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Only where the driver names defaults (the box would show a hidden button again).
  if (std::any_of(rows_.begin(), rows_.end(),
                  [](const Row& r) { return r.control.defaultValue.has_value() && !r.control.readOnly; })) {
    QPushButton* defaults = buttons->addButton(QDialogButtonBox::RestoreDefaults);
    defaults->setText(Text("Defaults"));
    connect(defaults, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroll);
  layout->addWidget(buttons);
  // Five rows give 120 + 200 = 320 pixels. From 13 rows on the height stays at 640 and the scroll
  // area takes the rest.
  resize(460, std::min(120 + 40 * static_cast<int>(rows_.size()), 640));
  // Until this call the editors show only their initial state, not the camera's values.
  Refresh();
}

QWidget* PropertyDialog::MakeEditor(Row& row) {
  const CameraControl& c = row.control;
  // The handlers capture the id by value, so they do not depend on where rows_ keeps the row.
  const uint32_t id = c.id;
  const QString name = QString("control_%1").arg(id);
  QWidget* editor = nullptr;
  switch (c.kind) {
    case CameraControl::Kind::kInteger: {
      editor = new QWidget;
      auto* line = new QHBoxLayout(editor);
      line->setContentsMargins(0, 0, 0, 0);
      row.slider = new QSlider(Qt::Horizontal);
      row.slider->setObjectName(name);
      // A range that excludes 0 moves the slider and makes it emit a change. The handlers are
      // connected further down, so that opening the dialog does not write to the camera.
      row.slider->setRange(c.minimum, c.maximum);
      row.slider->setSingleStep(c.step);
      // A tenth of the range, but no less than one step: 0 to 255 gives 25, -14 to -3 gives 1.
      row.slider->setPageStep(std::max(c.step, (c.maximum - c.minimum) / 10));
      row.spin = new QSpinBox;
      row.spin->setObjectName(QString("value_%1").arg(id));
      row.spin->setRange(c.minimum, c.maximum);
      row.spin->setSingleStep(c.step);
      line->addWidget(row.slider, 1);
      line->addWidget(row.spin);
      // The slider sends; the number only moves it.
      connect(row.spin, qOverload<int>(&QSpinBox::valueChanged), row.slider, &QSlider::setValue);
      connect(row.slider, &QSlider::valueChanged, this, [this, id](int v) { Apply(id, v); });
      // Returns early because here the slider carries the control's object name; below, the editor
      // itself does.
      return editor;
    }
    case CameraControl::Kind::kBoolean:
      row.check = new QCheckBox;
      connect(row.check, &QCheckBox::toggled, this, [this, id](bool on) { Apply(id, on ? 1 : 0); });
      editor = row.check;
      break;
    case CameraControl::Kind::kMenu:
      row.combo = new QComboBox;
      for (const auto& [value, item] : c.items) row.combo->addItem(QString::fromStdString(item), value);
      // activated fires only on a user's choice. It passes the position, so the menu value is
      // taken from the item's data, which can differ when the menu has gaps.
      connect(row.combo, qOverload<int>(&QComboBox::activated), this,
              [this, id, combo = row.combo](int i) { Apply(id, combo->itemData(i).toInt()); });
      editor = row.combo;
      break;
    case CameraControl::Kind::kButton: {
      auto* button = new QPushButton(Name(c.name));
      connect(button, &QPushButton::clicked, this, [this, id] { Apply(id, 1); });
      editor = button;
      break;
    }
  }
  editor->setObjectName(name);
  return editor;
}

// The result of Set is not needed here: after a refusal, Refresh puts the value the camera reports
// back into the editor.
void PropertyDialog::Apply(uint32_t id, int value) {
  controls_.Set(id, value);
  Refresh();
}

void PropertyDialog::ShowValue(Row& row, int value) {
  if (row.slider != nullptr) {
    // Both are blocked: the number box drives the slider and the slider drives Apply, which would
    // call Refresh again from within a refresh.
    const QSignalBlocker a(row.slider), b(row.spin);
    row.slider->setValue(value);
    row.spin->setValue(value);
  } else if (row.check != nullptr) {
    const QSignalBlocker block(row.check);
    row.check->setChecked(value != 0);
  } else if (row.combo != nullptr) {
    const QSignalBlocker block(row.combo);
    // A value the menu does not contain gives -1, which leaves the box with no selection.
    row.combo->setCurrentIndex(row.combo->findData(value));
  }
}

void PropertyDialog::Refresh() {
  // One list serves all rows, so their usability is judged from the same state.
  const std::vector<CameraControl> now = controls_.List();
  for (Row& row : rows_) {
    auto it = std::find_if(now.begin(), now.end(), [&](const CameraControl& c) { return c.id == row.control.id; });
    // A control the driver no longer lists stays shown, but cannot be used.
    const bool usable = it != now.end() && !it->readOnly && !it->inactive;
    row.editor->setEnabled(usable);
    if (row.control.kind == CameraControl::Kind::kButton) continue;
    // When the read fails, the editor keeps showing its previous value.
    if (const std::optional<int> value = controls_.Get(row.control.id)) ShowValue(row, *value);
  }
}

// Sets the controls directly instead of through Apply, so the editors are refreshed once at the
// end. The list is read anew before each write, since the write before it may have changed what is
// active.
void PropertyDialog::RestoreDefaults() {
  for (const Row& row : rows_) {
    // Buttons have no default, so restoring does not press them.
    if (!row.control.defaultValue || row.control.readOnly) continue;
    // An automatic mode set back a moment ago may have made this one inactive.
    const std::vector<CameraControl> now = controls_.List();
    auto it = std::find_if(now.begin(), now.end(), [&](const CameraControl& c) { return c.id == row.control.id; });
    if (it == now.end() || it->inactive) continue;
    controls_.Set(row.control.id, *row.control.defaultValue);
  }
  Refresh();
}

}  // namespace vxbooth
