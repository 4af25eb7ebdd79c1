/*
 * Serves registry-style calls from one INI text file and caches nothing: a query, open, create or
 * set reads the file again. Opening or creating a key yields a heap handle that holds little more
 * than a path, and later calls find their section by the folded form of that path. Queries go
 * through a parsed map, while writes edit the raw lines, so comments, blank lines and order
 * survive. A handle got from open or create belongs to the caller until it is passed to the close
 * call.
 */
#include "win/registry.h"

#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <string_view>
#include <vector>

#include "win/atomicfile.h"
#include "win/paths.h"
#include "win/strings.h"

struct RegistryKey {
  // Compared for exact equality with section names, so it must stay in the form CleanKeyPath
  // gives.
  std::u16string path;   // full path, root included, folded to small letters
  std::u16string shown;  // the same as the caller spelt it, for a new section
  // Marks the static root, which must not be deleted and takes no values through its own handle.
  bool predefined;
};

namespace {

RegistryKey g_currentUser{u"hkey_current_user", u"HKEY_CURRENT_USER", true};

// Only A to Z are folded; other letters, such as É, keep their case and have to match exactly.
std::u16string Fold(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

// Tidies a key path but leaves its case alone: slashes become backslashes, runs shrink to one, and
// those at either end go, so "/Software//App/" becomes "Software\App".
std::u16string Spelt(std::u16string_view s) {
  std::u16string out;
  for (char16_t c : s) {
    if (c == u'/') c = u'\\';
    if (c == u'\\' && (out.empty() || out.back() == u'\\')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == u'\\') out.pop_back();
  return out;
}

std::u16string CleanKeyPath(std::u16string_view s) { return Fold(Spelt(s)); }

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// key path (folded) → value name (folded) → value
using Hive = std::map<std::u16string, std::map<std::u16string, std::u16string>>;

// Parses the whole file into the map. A file that cannot be opened gives an empty map, so its keys
// simply are not found.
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
      // Makes the entry even when no values follow, so that an empty section still counts as an
      // existing key.
      hive[section];
      inSection = true;
      continue;
    }
    // The cut is at the first '=', so a value may hold more of them: "a=b=c" gives the name "a"
    // and the value "b=c".
    const auto eq = t.find('=');
    if (!inSection || eq == std::string::npos) continue;
    std::string name = Trim(t.substr(0, eq));
    // The value stands as written after '=' (blanks included, as a registry
    // string keeps them); a quoted value loses its quotes.
    std::string value = line.substr(line.find('=') + 1);
    // getline leaves the '\r' of a CRLF file on the line; it has to go before the closing quote is
    // looked for.
    if (!value.empty() && value.back() == '\r') value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    hive[section][Fold(win::Utf8ToUtf16(name))] = win::Utf8ToUtf16(value);
  }
  return hive;
}

bool ValidKey(HKEY k) { return k != nullptr; }

// Keeps comments and blank lines, since the result is edited and written back whole. Dropping '\r'
// here means that a CRLF file gets plain '\n' ends when it is rewritten.
std::vector<std::string> ReadLines() {
  std::vector<std::string> lines;
  std::ifstream in(win::RegistryFilePath());
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool WriteLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  const std::string path = win::RegistryFilePath();
  // The folder is made first because it may not exist before the first write.
  return win::MakeDirectories(path.substr(0, path.rfind('/'))) && win::WriteFileAtomically(path, text).ok;
}

// The line of the key's section header, or -1.
int SectionLine(const std::vector<std::string>& lines, const RegistryKey& key) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string t = Trim(lines[i]);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']' &&
        CleanKeyPath(win::Utf8ToUtf16(t.substr(1, t.size() - 2))) == key.path)
      return static_cast<int>(i);
  }
  return -1;
}

// Adds the key's section when it is missing; its header line.
int EnsureSection(std::vector<std::string>& lines, const RegistryKey& key, bool* added) {
  int at = SectionLine(lines, key);
  *added = at < 0;
  if (at >= 0) return at;
  // A blank line sets the new header apart, unless the file is empty or already ends in one.
  if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
  lines.push_back("[" + win::Utf16ToUtf8(key.shown) + "]");
  return static_cast<int>(lines.size()) - 1;
}

// Builds a handle without touching the file; the caller owns it. A null or empty subKey gives a
// second handle to the parent's own path, not marked predefined, so closing it frees it.
HKEY NewKey(HKEY parent, const WCHAR* subKey) {
  std::u16string path = parent->path, shown = parent->shown;
  if (subKey != nullptr && subKey[0] != 0) {
    path += u"\\" + CleanKeyPath(subKey);
    shown += u"\\" + Spelt(subKey);
  }
  return new (std::nothrow) RegistryKey{path, shown, false};
}

}  // namespace

const HKEY HKEY_CURRENT_USER = &g_currentUser;

namespace win {
std::string RegistryFilePath() { return JoinPath(ConfigFolder(), "vellox/registry.ini"); }
}  // namespace win

// The handle is built first because its folded path is what gets looked up, and it is deleted
// again when no such section exists. `result` is written on success only.
LONG RegOpenKeyEx(HKEY parent, const WCHAR* subKey, DWORD, DWORD, HKEY* result) {
  if (!ValidKey(parent) || result == nullptr) return ERROR_INVALID_PARAMETER;
  HKEY key = NewKey(parent, subKey);
  if (key == nullptr) return ERROR_INVALID_PARAMETER;
  const Hive hive = ReadHive();
  if (hive.find(key->path) == hive.end()) {
    delete key;
    return ERROR_FILE_NOT_FOUND;
  }
  *result = key;
  return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY parent, const WCHAR* subKey, DWORD, WCHAR*, DWORD, DWORD, void*, HKEY* result,
                    DWORD* disposition) {
  if (!ValidKey(parent) || result == nullptr) return ERROR_INVALID_PARAMETER;
  HKEY key = NewKey(parent, subKey);
  if (key == nullptr) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> lines = ReadLines();
  bool added = false;
  EnsureSection(lines, *key, &added);
  // Opening a key that already has a section leaves the file unwritten.
  if (added && !WriteLines(lines)) {
    delete key;
    return ERROR_ACCESS_DENIED;
  }
  if (disposition != nullptr) *disposition = added ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = key;
  return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const WCHAR* valueName, DWORD, DWORD type, const BYTE* data, DWORD cbData) {
  if (!ValidKey(key) || key->predefined) return ERROR_INVALID_HANDLE;
  if (type != REG_SZ || (data == nullptr && cbData != 0)) return ERROR_INVALID_PARAMETER;
  // cbData counts bytes, so 16 bytes make 8 units; an odd last byte is dropped.
  std::u16string value(cbData / sizeof(char16_t), u'\0');
  if (!value.empty()) std::memcpy(value.data(), data, value.size() * sizeof(char16_t));
  // Cuts at the first zero: "English" sent with its terminator arrives as 8 units and is kept as
  // 7.
  value = value.c_str();
  if (value.find_first_of(u"\r\n") != std::u16string::npos) return ERROR_INVALID_PARAMETER;
  const std::u16string name = valueName != nullptr ? valueName : u"";
  // These characters would upset the line format: '=' would end the name early, and a leading '['
  // would end the section in the scan below.
  if (name.empty() || name.find_first_of(u"=[]\r\n") != std::u16string::npos) return ERROR_INVALID_PARAMETER;

  std::vector<std::string> lines = ReadLines();
  bool added = false;
  const int header = EnsureSection(lines, *key, &added);
  // A value in quotes keeps them: the reader takes one pair off.
  std::string text = win::Utf16ToUtf8(value);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = '"' + text + '"';
  const std::string line = win::Utf16ToUtf8(name) + "=" + text;
  // The value's own line within the section, else after its last line.
  size_t end = static_cast<size_t>(header) + 1, last = end;
  for (; end < lines.size(); ++end) {
    const std::string t = Trim(lines[end]);
    if (!t.empty() && t.front() == '[') break;
    if (!t.empty()) last = end + 1;
    const auto eq = t.find('=');
    if (eq != std::string::npos && t[0] != ';' && t[0] != '#' &&
        Fold(win::Utf8ToUtf16(Trim(t.substr(0, eq)))) == Fold(name)) {
      lines[end] = line;
      return WriteLines(lines) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    }
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last), line);
  return WriteLines(lines) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// A call with null data reports the size, so a caller can allocate and call again. The file is
// read afresh each time, so the value may have grown in between and the second call can still give
// ERROR_MORE_DATA.
LONG RegQueryValueEx(HKEY key, const WCHAR* valueName, DWORD*, DWORD* type, BYTE* data,
                     DWORD* cbData) {
  if (!ValidKey(key)) return ERROR_INVALID_HANDLE;
  if (data != nullptr && cbData == nullptr) return ERROR_INVALID_PARAMETER;
  const Hive hive = ReadHive();
  const auto section = hive.find(key->path);
  if (section == hive.end()) return ERROR_FILE_NOT_FOUND;
  const auto value = section->second.find(Fold(valueName != nullptr ? valueName : u""));
  if (value == section->second.end()) return ERROR_FILE_NOT_FOUND;
  // In bytes, terminator included: "English" needs (7 + 1) * 2 = 16.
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

// Closing the root succeeds and does nothing; any other handle is freed and must not be used
// again.
LONG RegCloseKey(HKEY key) {
  if (!ValidKey(key)) return ERROR_INVALID_HANDLE;
  if (!key->predefined) delete key;
  return ERROR_SUCCESS;
}
