// The main window as one class: the union of the role interfaces (roles/)
// the panels take, which the main dialog implements. Only the names that
// more than one role declares are taken up here, once each. No panel is
// handed out: the roles ask for actions, and the tree's selection and the
// page list's pages and files are passed on once (book/BookPanelActions.h),
// the preview's flattens and passes likewise (book/PagePassActions.h).
// The capture panels are reached through the host's actions and the roles
// they implement.
#pragma once

#include <string>

#include "dialogbase/MainUiTexts.h"
#include "roles/BookTreeHost.h"
#include "roles/CameraHost.h"
#include "roles/CaptureIntakeHost.h"
#include "roles/CaptureToolbarHost.h"
#include "roles/JobsHost.h"
#include "roles/PageListHost.h"
#include "roles/PreviewHost.h"
#include "roles/SettingsHost.h"
#include "win/types.h"

class ScanOptions;
class StoreBooks;

class MainWindow : public SettingsHost,
                   public PreviewHost,
                   public CameraHost,
                   public CaptureToolbarHost,
                   public BookTreeHost,
                   public PageListHost,
                   public CaptureIntakeHost,
                   public JobsHost {
 public:
  ~MainWindow() override;

  // Calls more than one role names: one implementation serves them all.
  QWidget* Window() override = 0;
  StoreBooks& Store() override = 0;
  void WriteLog(const std::u16string& line) override = 0;
  void AddToolTip(QWidget* control, const std::u16string& text) override = 0;
  void UpdateToolTipText(QWidget* control, const std::u16string& text) override = 0;
  int GetUiMode() const override = 0;
  void SetUiMode(int mode) override = 0;
  bool IsPreviewMode() const override = 0;
  void HighlightColorMode(int colorCode) override = 0;
  void SetToolbarState(int state) override = 0;
  void ShowEditButtons(bool show) override = 0;
  void ShowScanButtons(bool show) override = 0;
  int CameraModelNumber() const override = 0;
  const ScanOptions* ScanChoices() override = 0;
  void SetCameraButtonBusy(bool busy) override = 0;
  void OnShowAttention() override = 0;
  // The deskew animation works for this window.
  BatchHost* DeskewAnimationHost() override { return this; }
};
