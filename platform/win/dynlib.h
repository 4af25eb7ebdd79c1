// Loading shared libraries by bare file name, as the system loads its format
// and engine libraries: always from the folder of the module that asks,
// never from the current directory or a search path.
//
// A bare name "HtmlOut.dll", "HtmlOut" or "libHtmlOut.so" finds the file
// libHtmlOut.so (else HtmlOut.so, else the name as given) in that folder,
// matched ignoring ASCII case. Names with a path separator are refused.
#pragma once

#include <string>

#include "win/types.h"

struct LoadedModule;
using HMODULE = LoadedModule*;

// Loads from the folder of the calling module. Null on failure.
VX_EXPORT HMODULE LoadLibraryA(const char* bareName);
VX_EXPORT void* GetProcAddress(HMODULE module, const char* symbol);
VX_EXPORT BOOL FreeLibrary(HMODULE module);

namespace win {

// Loads `bareName` from `folder`. Null on failure; error says why.
VX_EXPORT HMODULE LoadLibraryFromFolder(const std::string& folder, const std::string& bareName,
                                        std::string* error = nullptr);
// The file a bare name maps to in a folder, or empty when none exists.
VX_EXPORT std::string FindLibraryFile(const std::string& folder, const std::string& bareName);
// Why the last LoadLibraryA on this thread failed.
VX_EXPORT std::string LastLoadError();

// Owns a loaded module.
class Library {
 public:
  Library() = default;
  explicit Library(HMODULE m) : m_(m) {}
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  Library(Library&& o) noexcept : m_(o.m_) { o.m_ = nullptr; }
  Library& operator=(Library&& o) noexcept {
    if (this != &o) {
      reset();
      m_ = o.m_;
      o.m_ = nullptr;
    }
    return *this;
  }
  ~Library() { reset(); }
  void reset() {
    if (m_ != nullptr) FreeLibrary(m_);
    m_ = nullptr;
  }
  explicit operator bool() const { return m_ != nullptr; }
  HMODULE get() const { return m_; }
  template <class Fn>
  Fn Symbol(const char* name) const {
    return reinterpret_cast<Fn>(GetProcAddress(m_, name));
  }

 private:
  HMODULE m_ = nullptr;
};

}  // namespace win
