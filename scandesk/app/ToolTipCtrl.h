// The main window's hover texts: one text per control, added once and
// replaced after a language change.
#pragma once

#include <string>

class QWidget;

class ToolTipCtrl {
 public:
  void AddTool(QWidget* control, const std::u16string& text);
  void UpdateTipText(QWidget* control, const std::u16string& text);
  bool Exists() const { return created_; }
  void Create() { created_ = true; }

 private:
  bool created_ = false;
};
