// The print dialog (dialog 196): prints the page image the preview shows on
// one sheet of the chosen printer, paper, orientation, placement and scale,
// with a live preview of the sheet. The paper and orientation go with the
// job only; the printer's shared defaults stay as they are. A print that
// cannot be made (no printer, an unreadable image, a document the printer
// refuses) is reported and the dialog stays open.
#pragma once

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <functional>
#include <string>

#include "dialogbase/SkinnedDialog.h"
#include "controls/FButton.h"
#include "controls/FRadioButton.h"
#include "controls/FStatic.h"
#include "print/print.h"
#include "win/types.h"

class QPainter;

class CDlg_Print : public SkinnedDialog {
 public:
  static constexpr int IDD = 196;
  explicit CDlg_Print(QWidget* parent = nullptr);
  ~CDlg_Print() override;

  void SetImagePath(std::u16string path) { m_strImagePath = std::move(path); }
  std::u16string m_strImagePath;

  // The chosen paper in millimetres (landscape swapped), and in pixels of the
  // chosen printer; 0 x 0 when the printer cannot be opened.
  SIZE GetPaperSizeMm() const;
  SIZE GetPaperSizePixels() const;
  RECT GetPreviewArea() const;
  // Draws the image file into `target` as the controls place it; false when
  // the image cannot be read or lands on no area.
  bool DrawPage(QPainter& dc, const RECT& target, const std::u16string& path) const;
  // The printer's page, with the image read (and checked) before.
  bool DrawPage(print::HPRINTDC dc, const RECT& target, const QImage& image) const;
  // Repaints the background with the sheet and the image on it.
  void DrawPreview();
  // Prints and ends the dialog; a failure is reported and the dialog stays.
  void OnPrint();
  // The device mode of the job: the chosen paper code and orientation.
  print::DEVMODEW ApplyPrinterDefaults() const;

  // Controls by id (1017 to 1021), for tests.
  QComboBox* Combo(int id);
  controls::FRadioButton& LandscapeRadio() { return m_radLandscape; }
  controls::FRadioButton& PortraitRadio() { return m_radPortrait; }
  QPushButton& PrintButton() { return m_btnPrint; }
  QPushButton& CancelButton() { return m_btnCancel; }
  controls::FButton& CloseButton() { return m_btnClose; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Choice {
    int paper, hPlace, vPlace, scale;
    bool landscape;
  };
  Choice Current() const;
  std::u16string PrinterName() const;
  using DrawFn = std::function<bool(const QImage&, const RECT& source, const RECT& dest)>;
  bool DrawPageImage(const QImage& image, const RECT& target, SIZE paperPx, const DrawFn& draw) const;
  void PaintBackground();
  void InitSkin();
  void FillCombos();
  void SetLandscape(bool landscape);
  void Fail(const std::u16string& message);

  controls::FStatic m_lblTitle;
  controls::FButton m_btnClose;
  controls::FStatic m_lblPrinter, m_lblPaper, m_lblOrient, m_lblLayoutV, m_lblLayoutH, m_lblRatio;
  QComboBox m_cmbPrinter, m_cmbPaper, m_cmbLayoutH, m_cmbLayoutV, m_cmbRatio;
  controls::FRadioButton m_radLandscape, m_radPortrait;
  QPushButton m_btnPrint, m_btnCancel;
};
