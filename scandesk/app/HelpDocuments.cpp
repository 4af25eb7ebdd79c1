/*
 * Picks a help document's path by exact comparison of the language mode, with the English document
 * as the fallback.
 */
#include "app/HelpDocuments.h"

#include "dialogbase/TextRules.h"

namespace help {

std::string OperatorGuidePath(const std::u16string& languageMode) {
  if (languageMode == u"中文") return "resource\\doc\\zendrik\\zendrik_chi_sim.pdf";
  if (languageMode == u"繁体") return "resource\\doc\\zendrik\\zendrik_chi_tra.pdf";
  return "resource\\doc\\zendrik\\zendrik_eng.pdf";
}

std::string ScanRequirementPath(const std::u16string& languageMode) {
  // Only 中文 gets the Chinese picture; 繁体, which has its own guide, gets the English one.
  const std::u16string mode = text::ToLower(languageMode);
  return std::string("resource\\doc\\") + (mode == u"中文" ? "Attention cn.jpg" : "Attention en.jpg");
}

}  // namespace help
