// The store's settings and interface texts, for the panels and jobs that
// need no more of the store. The main dialog implements it.
#pragma once

class AppSettings;
class UiTextTable;

class StoreSettings {
 public:
  virtual ~StoreSettings() = default;

  virtual AppSettings& Settings() = 0;
  virtual const UiTextTable& UiTexts() = 0;
};
