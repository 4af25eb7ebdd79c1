/*
 * Finds the user's and the program's folders and turns loosely spelled relative paths into names
 * that exist on disk. Folder functions that consult an environment variable fall back to another
 * place when its value is unusable. ResolvePath normalises and splits a path, then ResolveParts
 * walks it recursively, asking MatchEntries for candidates by name. The program folder is the base
 * for resource paths, and an override shared between threads under a mutex can replace it.
 */
#include "win/paths.h"

#include "win/strings.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

namespace win {
namespace {

std::mutex g_overrideMutex;
std::string g_programFolderOverride;

// "/opt/app/run" gives "/opt/app", "/run" gives "/" and a bare "run" gives ".", so the result is
// never empty.
std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Entries of `dir` named `name`: the exact one first, then those equal
// ignoring ASCII case, in sorted order so that the choice is stable.
std::vector<std::string> MatchEntries(const std::string& dir, std::string_view name) {
  std::vector<std::string> found;
  struct stat st;
  // lstat counts a symbolic link whose target is missing as an entry, and it finds the exact name
  // even in a folder that may be entered but not listed.
  const bool exact = lstat(JoinPath(dir, name).c_str(), &st) == 0;
  if (exact) found.emplace_back(name);
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return found;
  std::vector<std::string> others;
  while (dirent* e = readdir(d)) {
    std::string_view n(e->d_name);
    if (n == "." || n == ".." || n == name) continue;
    if (EqualsIgnoreAsciiCase(n, name)) others.emplace_back(n);
  }
  closedir(d);
  std::sort(others.begin(), others.end());
  found.insert(found.end(), others.begin(), others.end());
  return found;
}

// Resolves parts[i..] under `dir`. Where several entries match a component
// ("Resource" and "resource"), the first one under which the whole rest
// exists wins; when none does, the one that matched deepest.
std::string ResolveParts(const std::string& dir, const std::vector<std::string>& parts,
                         size_t i, size_t& depth) {
  // depth reports how far the components matched. With parts resource, image, x.png, an empty
  // "resource" gives 1 while a "Resource" holding just "image" gives 2, so the result is the path
  // under "Resource".
  if (i == parts.size()) {
    depth = i;
    return dir;
  }
  // ".." stays in the path instead of cancelling the component before it, so the system resolves
  // it, also behind a symbolic link.
  if (parts[i] == "..") return ResolveParts(JoinPath(dir, ".."), parts, i + 1, depth);
  std::string best;
  size_t bestDepth = 0;
  bool any = false;
  for (const std::string& entry : MatchEntries(dir, parts[i])) {
    size_t d = 0;
    std::string r = ResolveParts(JoinPath(dir, entry), parts, i + 1, d);
    if (d == parts.size()) {
      depth = d;
      return r;
    }
    // The strict comparison keeps the earlier candidate on a tie, so the exact spelling wins over
    // a case variant of equal depth.
    if (!any || d > bestDepth) {
      best = std::move(r);
      bestDepth = d;
      any = true;
    }
  }
  if (any) {
    depth = bestDepth;
    return best;
  }
  // Nothing matches: the rest is kept as written.
  std::string out = dir;
  for (size_t k = i; k < parts.size(); ++k) out = JoinPath(out, parts[k]);
  depth = i;
  return out;
}

// Creating a file in a folder needs both the write and the search permission.
bool Writable(const std::string& dir) { return access(dir.c_str(), W_OK | X_OK) == 0; }

}  // namespace

std::string ProgramFolder() {
  {
    std::lock_guard lock(g_overrideMutex);
    if (!g_programFolderOverride.empty()) return g_programFolderOverride;
  }
  // Found once, at the first call without an override, and kept. readlink writes no terminating
  // zero, so the string is built from the returned length.
  static const std::string folder = [] {
    std::vector<char> buf(4096);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return std::string(".");
    return ParentOf(std::string(buf.data(), static_cast<size_t>(n)));
  }();
  return folder;
}

void OverrideProgramFolder(std::string folder) {
  std::lock_guard lock(g_overrideMutex);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  g_programFolderOverride = std::move(folder);
}

std::string ModuleFolder(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
      map == nullptr || map->l_name == nullptr || map->l_name[0] == 0)
    return ProgramFolder();  // the main program has no name of its own here
  std::string path = map->l_name;
  // Links are resolved so that a library reached through a link reports the folder of its real
  // file; if that fails, the loader's name is used.
  char* real = realpath(path.c_str(), nullptr);
  if (real != nullptr) {
    path = real;
    std::free(real);
  }
  return ParentOf(path);
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
    return pw->pw_dir;
  return "/";
}

std::string ConfigFolder() {
  std::string v = Env("XDG_CONFIG_HOME");
  // A relative value is ignored, since the folder it names would change with the working
  // directory.
  if (!v.empty() && v[0] == '/') return v;
  return JoinPath(HomeFolder(), ".config");
}

std::string DataFolder() {
  std::string v = Env("XDG_DATA_HOME");
  std::string base = (!v.empty() && v[0] == '/') ? v : JoinPath(HomeFolder(), ".local/share");
  std::string folder = JoinPath(base, "vellox");
  // The name comes back even when the folder could not be made, so callers must still expect their
  // own open or write to fail.
  MakeDirectories(folder);
  return folder;
}

std::string DocumentsFolder() {
  // ~/.config/user-dirs.dirs holds XDG_DOCUMENTS_DIR="$HOME/Documents".
  std::ifstream in(JoinPath(ConfigFolder(), "user-dirs.dirs"));
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // With home "/home/u", "$HOME/Docs" becomes "/home/u/Docs"; 5 is the length of "$HOME". A
    // value that is still not absolute is passed over and the search goes on with the next line.
    if (v.rfind("$HOME", 0) == 0) v = HomeFolder() + v.substr(5);
    if (!v.empty() && v[0] == '/') return v;
  }
  return JoinPath(HomeFolder(), "Documents");
}

std::string TempFolder() {
  std::string v = Env("TMPDIR");
  while (v.size() > 1 && v.back() == '/') v.pop_back();
  if (!v.empty() && v[0] == '/' && DirectoryExists(v)) return v;
  return "/tmp";
}

std::string RuntimeFolder() {
  std::string v = Env("XDG_RUNTIME_DIR");
  if (!v.empty() && v[0] == '/' && DirectoryExists(v)) return v;
  // A private folder of this user, not one a stranger may have planted.
  std::string folder = JoinPath(TempFolder(), "vellox-runtime-" + std::to_string(getuid()));
  // EEXIST is the normal case after the first call. The lstat below then demands a real directory
  // owned by this user; with stat, a link to one would pass too.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return TempFolder();
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
    return TempFolder();
  return folder;
}

std::string NormalizeSeparators(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    // Comparing with the output's last character, after the conversion, makes mixed runs of both
    // separators collapse as well.
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

std::string JoinPath(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string out(a);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  size_t start = 0;
  while (start < b.size() && b[start] == '/') ++start;
  // The root keeps its slash through the trimming above, so adding another would turn "/" and "a"
  // into "//a".
  if (out != "/") out.push_back('/');
  out.append(b.substr(start));
  return out;
}

std::string ResolvePath(std::string_view base, std::string_view relative) {
  std::string rel = NormalizeSeparators(relative);
  if (!rel.empty() && rel[0] == '/') return rel;
  std::string root = NormalizeSeparators(base);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos < rel.size()) {
    size_t next = rel.find('/', pos);
    if (next == std::string::npos) next = rel.size();
    std::string part = rel.substr(pos, next - pos);
    // "." parts are dropped, so "a/./b" is walked as a, then b.
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    pos = next + 1;
  }
  size_t depth = 0;
  std::string out = ResolveParts(root, parts, 0, depth);
  // Splitting loses a trailing slash; it is put back so that a path spelled as a folder stays one.
  if (!rel.empty() && rel.back() == '/' && out.back() != '/') out.push_back('/');
  return out;
}

std::string ResolveProgramPath(std::string_view relative) {
  return ResolvePath(ProgramFolder(), relative);
}

std::string WritableProgramFolder() {
  const std::string folder = ProgramFolder();
  // Asked anew on each call, so the answer follows a change in the folder's permissions.
  return Writable(folder) ? folder : DataFolder();
}

std::string ResolveWritableProgramPath(std::string_view relative) {
  return ResolvePath(WritableProgramFolder(), relative);
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  std::string p = NormalizeSeparators(path);
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      const std::string part = p.substr(0, i);
      // EEXIST is passed over because parents often exist already. It also arises when a file
      // holds the name, which the closing DirectoryExists catches for the last component.
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  return DirectoryExists(path);
}

std::string U8(std::u16string_view path) { return Utf16ToUtf8(path); }

bool Exists(std::u16string_view path) { return !path.empty() && FileExists(U8(path)); }

std::u16string WithSlash(std::u16string folder) {
  // An empty folder stays empty; a slash added to it would name the root.
  if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
  return folder;
}

std::u16string Trim(std::u16string_view text) {
  const size_t from = text.find_first_not_of(u" \t\r\n");
  if (from == std::u16string_view::npos) return {};
  // For " ab " the first kept index is 1 and the last is 2, so the length is 2 - 1 + 1 = 2. The
  // return above ensures that a last one exists.
  return std::u16string(text.substr(from, text.find_last_not_of(u" \t\r\n") - from + 1));
}

std::u16string Lower(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

}  // namespace win
