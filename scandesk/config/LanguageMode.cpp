// Language modes from the registry value, and the file-name test.
#include "config/LanguageMode.h"

#include "config/CRegistry.h"

namespace {

// Translates between the language names in the registry and the interface's modes, with kModes as
// the one table for both directions. Reading goes through CRegistry and
// LanguageModeFromRegistryValue, writing through RegistryValueFromLanguageMode. A name without a
// row passes through instead of failing, so callers can receive modes the table does not list.
constexpr std::u16string_view kKey = u"Software\\Vellox\\Vellox Book Scanner";

bool IsBlankUnit(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

struct ModeValue {
  std::u16string_view value;  // as the registry holds it
  std::u16string_view mode;
};
constexpr ModeValue kModes[] = {
    {u"ChineseSimple", kChineseLanguageMode}, {u"English", u"English"},
    {u"TraditionalChinese", u"繁体"},         {u"Deutsch", u"Deutsch"},
    {u"French", u"French"},                   {u"Japanese", u"Japanese"},
    {u"Korean", u"Korean"},                   {u"Russian", u"Russian"},
    {u"Thai", u"Thai"},                       {u"Vietnamese", u"Vietnamese"},
};

// Changes ASCII letters alone; accented and Chinese characters stay as they are.
std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

}  // namespace

std::u16string LanguageModeFromRegistryValue(std::u16string_view value) {
  size_t from = 0;
  size_t to = value.size();
  while (from < to && IsBlankUnit(value[from])) ++from;
  while (to > from && IsBlankUnit(value[to - 1])) --to;
  // Case and outer blanks do not matter: " ENGLISH " becomes "english" and matches the row that
  // yields "English". Without a row, "Italian" comes back as "italian".
  const std::u16string mode = Lower(std::u16string(value.substr(from, to - from)));
  for (const ModeValue& m : kModes)
    if (mode == Lower(std::u16string(m.value))) return std::u16string(m.mode);
  return mode;
}

// Unlike the reading direction, this compares modes exactly, so "english" finds no row and is
// returned unchanged.
std::u16string RegistryValueFromLanguageMode(std::u16string_view mode) {
  for (const ModeValue& m : kModes)
    if (mode == m.mode) return std::u16string(m.value);
  return std::u16string(mode);
}

bool WriteLanguageModeToRegistry(std::u16string_view mode) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, std::u16string(kKey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                     nullptr) != ERROR_SUCCESS)
    return false;
  const std::u16string value = RegistryValueFromLanguageMode(mode);
  // The size is in bytes and includes the terminator: "English" takes (7 + 1) * 2 = 16.
  const LONG rc = RegSetValueEx(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

std::u16string LanguageModeFromRegistry() {
  // Preset because a failed Open or ReadString leaves it untouched and the default then goes
  // through the same translation.
  std::u16string value = u"ChineseSimple";
  CRegistry registry(HKEY_CURRENT_USER);
  if (registry.Open(std::u16string(kKey))) registry.ReadString(u"Language", value);
  registry.Close();
  return LanguageModeFromRegistryValue(value);
}

bool IsChineseLanguageMode(std::u16string_view mode) {
  return mode.empty() || mode == kChineseLanguageMode || mode == u"繁体";
}

bool IsPlainLanguageMode(std::u16string_view mode) {
  if (mode.empty() || mode == u"." || mode == u"..") return false;
  for (char16_t c : mode)
    if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\') return false;
  return true;
}
