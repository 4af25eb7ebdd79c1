// Safety tests for node names and node folders.
#include "config/NodeNames.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "win/strings.h"

// Decides whether a name can be a folder and whether a folder lies below a base. Names are tested
// one component at a time; paths are walked by ComponentsBelow, which both folder tests share.
// StaysInside suits folders about to be created, while IsStrictlyInside needs them to exist and
// also compares the resolved paths, as deletion requires.
bool NodeNameFits(std::u16string_view name) { return win::Utf16ToUtf8(name).size() <= kNameMaxBytes; }

// A node name must stay a single path component, so separators and the two dot names are out, as
// are control characters and the others that Windows reserves.
bool IsSafeNodeName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u".." || !NodeNameFits(name)) return false;
  for (char16_t c : name) {
    if (c < 0x20 || c == 0x7F) return false;
    switch (c) {
      case u'<': case u'>': case u':': case u'"': case u'/': case u'\\': case u'|': case u'?':
      case u'*':
        return false;
      default:
        break;
    }
  }
  return true;
}

namespace {

// Empty when the path cannot be resolved, which IsStrictlyInside takes as a no. realpath allocates
// the result with malloc, hence the free deleter.
std::string Canonical(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// Stops at one character so that "/" survives.
std::string WithoutTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace

namespace {

// The folder lies lexically below the absolute base with no "..", "." or
// empty component and no symlink among the components that exist; with
// mustExist every component must exist.
bool ComponentsBelow(const std::string& folderPath, const std::string& basePath, bool mustExist) {
  if (basePath.empty() || basePath[0] != '/') return false;
  const std::string base = WithoutTrailingSlash(basePath);
  const std::string folder = WithoutTrailingSlash(folderPath);
  // The slash test stops a shared prefix from passing: for base "/out", "/outer/x" has "e" at
  // position 4. The size test refuses the base itself.
  if (folder.size() <= base.size() + 1 || folder.compare(0, base.size(), base) != 0 ||
      folder[base.size()] != '/')
    return false;
  for (size_t pos = base.size() + 1; pos <= folder.size();) {
    size_t next = folder.find('/', pos);
    if (next == std::string::npos) next = folder.size();
    const std::string component = folder.substr(pos, next - pos);
    if (component.empty() || component == "." || component == "..") return false;
    struct stat st {};
    // Tests each longer prefix in turn, "/out/A" and then "/out/A/B". lstat reports a link itself
    // instead of its target. The base's own components are not looked at, so the base may be
    // reached through a link.
    if (lstat(folder.substr(0, next).c_str(), &st) != 0) {
      if (mustExist) return false;
    } else if (S_ISLNK(st.st_mode)) {
      return false;
    }
    pos = next + 1;
  }
  return true;
}

}  // namespace

bool StaysInside(const std::string& folder, const std::string& base) {
  return ComponentsBelow(folder, base, false);
}

bool IsStrictlyInside(const std::string& folderPath, const std::string& basePath) {
  if (!ComponentsBelow(folderPath, basePath, true)) return false;
  // Both sides are resolved, so a link in the base's own path changes them alike and the prefix
  // comparison still holds.
  const std::string canonicalBase = Canonical(WithoutTrailingSlash(basePath));
  const std::string canonicalFolder = Canonical(WithoutTrailingSlash(folderPath));
  return !canonicalBase.empty() && canonicalFolder.size() > canonicalBase.size() + 1 &&
         canonicalFolder.compare(0, canonicalBase.size(), canonicalBase) == 0 &&
         canonicalFolder[canonicalBase.size()] == '/';
}
