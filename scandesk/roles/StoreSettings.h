// The store's settings and interface texts, for the panels and jobs that
// need no more of the store. The main dialog implements it.
#pragma once

#include <string>

class AppSettings;
class UiTextTable;

class StoreSettings {
 public:
  virtual ~StoreSettings() = default;

  virtual AppSettings& Settings() = 0;
  virtual const UiTextTable& UiTexts() = 0;
  // The books folder (the OutputDir setting), as it is now.
  virtual std::u16string BooksFolder() = 0;
};
