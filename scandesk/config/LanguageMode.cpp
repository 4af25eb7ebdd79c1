// Language modes from the registry value, and the file-name test.
#include "config/LanguageMode.h"

#include "config/CRegistry.h"

namespace {

bool IsBlankUnit(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

std::u16string LanguageModeFromRegistryValue(std::u16string_view value) {
  size_t from = 0;
  size_t to = value.size();
  while (from < to && IsBlankUnit(value[from])) ++from;
  while (to > from && IsBlankUnit(value[to - 1])) --to;
  std::u16string mode(value.substr(from, to - from));
  for (char16_t& c : mode)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  static constexpr struct {
    std::u16string_view value;
    std::u16string_view mode;
  } kModes[] = {
      {u"chinesesimple", kChineseLanguageMode}, {u"english", u"English"},
      {u"traditionalchinese", u"繁体"},         {u"deutsch", u"Deutsch"},
      {u"french", u"French"},                   {u"japanese", u"Japanese"},
      {u"korean", u"Korean"},                   {u"russian", u"Russian"},
      {u"thai", u"Thai"},                       {u"vietnamese", u"Vietnamese"},
  };
  for (const auto& m : kModes)
    if (mode == m.value) return std::u16string(m.mode);
  return mode;
}

std::u16string LanguageModeFromRegistry() {
  std::u16string value = u"ChineseSimple";
  CRegistry registry(HKEY_CURRENT_USER);
  if (registry.Open(u"Software\\Vellox\\Vellox Book Scanner")) registry.ReadString(u"Language", value);
  registry.Close();
  return LanguageModeFromRegistryValue(value);
}

bool IsPlainLanguageMode(std::u16string_view mode) {
  if (mode.empty() || mode == u"." || mode == u"..") return false;
  for (char16_t c : mode)
    if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\') return false;
  return true;
}
