/*
 * Reads the wanted language from the registry, maps it to one of two translations and installs
 * that in the application. The window's texts are fetched with tr() while it is being built, so
 * the installation has to come first.
 */
#include "app/Language.h"

#include <QCoreApplication>
#include <QTranslator>
#include <memory>
#include <vector>

#include "ui/QtLanguage.h"
#include "win/registry.h"

namespace lumicast {

UiLanguage ChooseLanguage(const QString& value) {
  if (value.compare("chinesesimple", Qt::CaseInsensitive) == 0) return UiLanguage::Chinese;
  if (value.compare("english", Qt::CaseInsensitive) == 0) return UiLanguage::English;
  return UiLanguage::Chinese;
}

QString ReadRegistryLanguage() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Vellox\\Vellox Book Scanner", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return {};
  DWORD type = 0, size = 0;
  QString result;
  if (RegQueryValueEx(key, u"Language", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      size > 0) {
    // One spare zero element ends the text even if the registry stored no terminator: "english"
    // without one is 14 bytes, giving 8 elements, of which the last stays 0.
    std::vector<char16_t> data(size / 2 + 1, 0);
    DWORD cb = static_cast<DWORD>(data.size() * 2);
    if (RegQueryValueEx(key, u"Language", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &cb) ==
        ERROR_SUCCESS)
      result = QString::fromUtf16(data.data());
  }
  RegCloseKey(key);
  return result;
}

namespace {
bool g_chinese = false;
}  // namespace

bool ChineseInstalled() { return g_chinese; }

void InstallLanguage(UiLanguage language, const QString& folder) {
  static std::unique_ptr<QTranslator> installed;
  // Taken out of the application first, because the assignment below destroys the old translator.
  if (installed) QCoreApplication::removeTranslator(installed.get());
  installed = std::make_unique<QTranslator>();
  const bool chinese = language == UiLanguage::Chinese;
  g_chinese = chinese;
  installed->load(chinese ? "kiosko_zh.qm" : "kiosko_en.qm", folder);
  QCoreApplication::installTranslator(installed.get());
  // Qt's own buttons and dialogs, and the camera property page.
  ui::SetQtLanguage(chinese, folder);
}

}  // namespace lumicast
