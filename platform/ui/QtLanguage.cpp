/*
 * Swaps the application's Qt translators: each call first takes out whatever an earlier call
 * installed, then for Chinese loads the catalogs one by one and keeps those that load.
 */
#include "ui/QtLanguage.h"

#include <QCoreApplication>
#include <QTranslator>
#include <memory>
#include <vector>

namespace ui {
namespace {

// Qt does not take ownership, so this list keeps each installed translator alive.
std::vector<std::unique_ptr<QTranslator>>& Installed() {
  static std::vector<std::unique_ptr<QTranslator>> translators;
  return translators;
}

}  // namespace

QStringList QtTranslationFiles() { return {"qt_zh_CN.qm", "vxbooth_zh_CN.qm"}; }

bool SetQtLanguage(bool chinese, const QString& folder) {
  auto& installed = Installed();
  for (const auto& t : installed) QCoreApplication::removeTranslator(t.get());
  installed.clear();
  if (!chinese) return true;
  bool all = true;
  for (const QString& file : QtTranslationFiles()) {
    auto t = std::make_unique<QTranslator>();
    if (!t->load(file, folder)) {
      all = false;
      continue;
    }
    QCoreApplication::installTranslator(t.get());
    installed.push_back(std::move(t));
  }
  return all;
}

}  // namespace ui
