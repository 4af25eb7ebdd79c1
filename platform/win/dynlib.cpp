/*
 * Loads shared libraries by bare name from one given folder and hands each out as a small heap
 * object around its dlopen handle. The name is first mapped to an existing file, then opened;
 * LoadLibraryA does this for its caller's folder and keeps the error text per thread. Each
 * successful load needs its own FreeLibrary.
 */
#include "win/dynlib.h"

#include <dlfcn.h>

#include <new>

#include "win/paths.h"

struct LoadedModule {
  void* handle;
};

namespace win {
namespace {

thread_local std::string t_lastError;

// The case of the ending is ignored: "Abc.DLL" gives "Abc", while ".dll" alone stays as it is.
std::string StripDll(const std::string& name) {
  if (name.size() > 4) {
    std::string ext = name.substr(name.size() - 4);
    for (auto& c : ext)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == ".dll") return name.substr(0, name.size() - 4);
  }
  return name;
}

bool IsBareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

}  // namespace

std::string FindLibraryFile(const std::string& folder, const std::string& bareName) {
  if (!IsBareName(bareName)) return {};
  const std::string stem = StripDll(bareName);
  // A name that already ends in ".so" is tried only as it stands.
  const bool hasSo = stem.size() > 3 && stem.compare(stem.size() - 3, 3, ".so") == 0;
  std::string candidates[3];
  int n = 0;
  if (!hasSo) {
    candidates[n++] = "lib" + stem + ".so";
    candidates[n++] = stem + ".so";
  }
  candidates[n++] = stem;
  for (int i = 0; i < n; ++i) {
    const std::string path = ResolvePath(folder, candidates[i]);
    if (FileExists(path)) return path;
  }
  return {};
}

HMODULE LoadLibraryFromFolder(const std::string& folder, const std::string& bareName,
                              std::string* error) {
  auto fail = [&](std::string why) -> HMODULE {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!IsBareName(bareName)) return fail("not a bare library name: " + bareName);
  const std::string path = FindLibraryFile(folder, bareName);
  if (path.empty()) return fail(bareName + " not found in " + folder);
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
  // library's symbols out of the lookups of others.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    const char* e = dlerror();
    return fail(e != nullptr ? e : "cannot load " + path);
  }
  auto* m = new (std::nothrow) LoadedModule{h};
  if (m == nullptr) {
    // No module object owns the handle yet, so it is closed here.
    dlclose(h);
    return fail("out of memory");
  }
  return m;
}

std::string LastLoadError() { return t_lastError; }

}  // namespace win

// Must not be inlined: the return address would then belong to the caller's own caller, and the
// wrong folder could be searched.
__attribute__((noinline)) HMODULE LoadLibraryA(const char* bareName) {
  // The folder of whoever called us: the return address lies in its code.
  const void* caller = __builtin_extract_return_addr(__builtin_return_address(0));
  const std::string folder = win::ModuleFolder(caller);
  std::string error;
  HMODULE m = win::LoadLibraryFromFolder(folder, bareName ? bareName : "", &error);
  win::t_lastError = m ? std::string() : error;
  return m;
}

void* GetProcAddress(HMODULE module, const char* symbol) {
  if (module == nullptr || symbol == nullptr) return nullptr;
  return dlsym(module->handle, symbol);
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) return FALSE;
  const int rc = dlclose(module->handle);
  // The object goes even when dlclose fails, so the module must not be used again whatever is
  // returned.
  delete module;
  return rc == 0 ? TRUE : FALSE;
}
