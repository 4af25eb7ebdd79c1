// The camera's property page: one row per control (a slider with a number,
// a check box, a list or a button), each change sent to the camera at once
// and every row read back afterwards, since one control can switch others
// (an automatic mode makes its manual value inactive). Defaults puts every
// control back to the driver's default. The row widgets carry the object
// names "control_<id>" (the editor) and, for integers, "value_<id>" (the
// number beside the slider).
#pragma once

#include <QDialog>
#include <vector>

#include "vx/booth/CameraControls.h"

class QCheckBox;
class QComboBox;
class QSlider;
class QSpinBox;

namespace vxbooth {

class PropertyDialog final : public QDialog {
 public:
  // The controls are used, not owned, and must outlive the dialog.
  PropertyDialog(CameraControls& controls, const QString& camera, QWidget* parent);

  void RestoreDefaults();

 private:
  struct Row {
    CameraControl control;
    QWidget* editor = nullptr;
    QSlider* slider = nullptr;
    QSpinBox* spin = nullptr;
    QCheckBox* check = nullptr;
    QComboBox* combo = nullptr;
  };

  QWidget* MakeEditor(Row& row);
  void Apply(uint32_t id, int value);
  // Values and flags as the camera reports them now.
  void Refresh();
  static void ShowValue(Row& row, int value);

  CameraControls& controls_;
  std::vector<Row> rows_;
};

}  // namespace vxbooth
