// The online OCR login dialog (dialog 199): account, SMS code and quick
// registration with the recognition service. A member of the main window,
// constructed and destroyed with it; the main window does not open it.
#pragma once

class QWidget;

class CTQOnlineOcr {
 public:
  explicit CTQOnlineOcr(QWidget* parent = nullptr);
  ~CTQOnlineOcr();
  CTQOnlineOcr(const CTQOnlineOcr&) = delete;
  CTQOnlineOcr& operator=(const CTQOnlineOcr&) = delete;
};
