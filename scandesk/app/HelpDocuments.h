// The main menu's help documents, by language mode: the detailed operation
// guide (command 1066) and the scanning-requirements picture (1072). Paths
// are relative to the program folder, in the system's own spelling.
#pragma once

#include <string>

namespace help {

inline constexpr int kCommandOperatorDetail = 1066;
inline constexpr int kCommandScanRequirement = 1072;

// "resource\doc\zendrik\zendrik_chi_sim.pdf" for "中文",
// "…_chi_tra.pdf" for "繁体", "…_eng.pdf" for any other mode.
std::string OperatorGuidePath(const std::u16string& languageMode);
// "resource\doc\Attention cn.jpg" for "中文" (compared lower-cased), else
// "resource\doc\Attention en.jpg".
std::string ScanRequirementPath(const std::u16string& languageMode);

}  // namespace help
