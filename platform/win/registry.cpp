#include "win/registry.h"

#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <string_view>

#include "win/paths.h"
#include "win/strings.h"

struct RegistryKey {
  std::u16string path;  // full path, root included, folded to small letters
  bool predefined;
};

namespace {

RegistryKey g_currentUser{u"hkey_current_user", true};

std::u16string Fold(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

std::u16string CleanKeyPath(std::u16string_view s) {
  std::u16string out;
  for (char16_t c : s) {
    if (c == u'/') c = u'\\';
    if (c == u'\\' && (out.empty() || out.back() == u'\\')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == u'\\') out.pop_back();
  return Fold(out);
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// key path (folded) → value name (folded) → value
using Hive = std::map<std::u16string, std::map<std::u16string, std::u16string>>;

Hive ReadHive() {
  Hive hive;
  std::ifstream in(win::RegistryFilePath());
  std::string line;
  std::u16string section;
  bool inSection = false;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      section = CleanKeyPath(win::Utf8ToUtf16(t.substr(1, t.size() - 2)));
      hive[section];
      inSection = true;
      continue;
    }
    const auto eq = t.find('=');
    if (!inSection || eq == std::string::npos) continue;
    std::string name = Trim(t.substr(0, eq));
    // The value stands as written after '=' (blanks included, as a registry
    // string keeps them); a quoted value loses its quotes.
    std::string value = line.substr(line.find('=') + 1);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    hive[section][Fold(win::Utf8ToUtf16(name))] = win::Utf8ToUtf16(value);
  }
  return hive;
}

bool ValidKey(HKEY k) { return k != nullptr; }

}  // namespace

const HKEY HKEY_CURRENT_USER = &g_currentUser;

namespace win {
std::string RegistryFilePath() { return JoinPath(ConfigFolder(), "vellox/registry.ini"); }
}  // namespace win

LONG RegOpenKeyEx(HKEY parent, const WCHAR* subKey, DWORD, DWORD, HKEY* result) {
  if (!ValidKey(parent) || result == nullptr) return ERROR_INVALID_PARAMETER;
  std::u16string path = parent->path;
  if (subKey != nullptr && subKey[0] != 0) path += u"\\" + CleanKeyPath(subKey);
  const Hive hive = ReadHive();
  if (hive.find(path) == hive.end()) return ERROR_FILE_NOT_FOUND;
  auto* key = new (std::nothrow) RegistryKey{path, false};
  if (key == nullptr) return ERROR_INVALID_PARAMETER;
  *result = key;
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const WCHAR* valueName, DWORD*, DWORD* type, BYTE* data,
                     DWORD* cbData) {
  if (!ValidKey(key)) return ERROR_INVALID_HANDLE;
  if (data != nullptr && cbData == nullptr) return ERROR_INVALID_PARAMETER;
  const Hive hive = ReadHive();
  const auto section = hive.find(key->path);
  if (section == hive.end()) return ERROR_FILE_NOT_FOUND;
  const auto value = section->second.find(Fold(valueName != nullptr ? valueName : u""));
  if (value == section->second.end()) return ERROR_FILE_NOT_FOUND;
  const DWORD needed = static_cast<DWORD>((value->second.size() + 1) * sizeof(char16_t));
  if (type != nullptr) *type = REG_SZ;
  if (data == nullptr) {
    if (cbData != nullptr) *cbData = needed;
    return ERROR_SUCCESS;
  }
  if (*cbData < needed) {
    *cbData = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, value->second.c_str(), needed);
  *cbData = needed;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (!ValidKey(key)) return ERROR_INVALID_HANDLE;
  if (!key->predefined) delete key;
  return ERROR_SUCCESS;
}
