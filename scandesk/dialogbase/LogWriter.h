// Diagnostic log: one line per call appended to a text file, serialised
// across threads and processes by the named lock "mirkLog".
//
// A line is "[ProcessID:%d][ThreadID:%d][MM-DD hh:mm:ss_mmm]" followed by the
// caller's text and CR LF, in the system code page. A line that does not fit
// 260 bytes (with its line feed and terminating zero) is dropped. While the
// writer is off nothing is formatted and no file is created.
#pragma once

#include <cstdarg>
#include <memory>
#include <mutex>
#include <string>

#include "win/strings.h"
#include "win/types.h"

namespace win {
class NamedLock;
}

class LogWriter {
 public:
  LogWriter();
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  void SetEnabled(bool enabled);
  // While on: the path becomes MakeFullPath(name), or of "szDefault.log" for
  // an empty name. While off: nothing. Always TRUE.
  BOOL SetPath(const std::u16string& name);
  // An empty or absolute name is returned unchanged; a relative one is taken
  // under the program folder.
  static std::u16string MakeFullPath(const std::u16string& name);
  // The program's folder, with or without the trailing separator.
  static std::u16string GetModuleFolder(bool withSeparator);

  // printf-style with wide-printf conventions: %s takes any string type
  // (std::u16string, std::string in UTF-8, wide or C strings of each).
  template <class... Args>
  BOOL Printf(const wchar_t* format, const Args&... args) {
    if (!enabled_) return TRUE;
    const std::wstring text = win::Format(format, args...);
    return WriteText(text);
  }
  // The same for a C argument list (wide-printf conventions, %s = wide).
  BOOL WriteLine(const wchar_t* format, va_list args);

  bool IsEnabled() const { return enabled_ != 0; }
  const std::u16string& Path() const { return path_; }

 private:
  BOOL WriteText(const std::wstring& text);

  std::u16string path_;
  std::unique_ptr<win::NamedLock> event_;
  std::once_flag eventOnce_;
  int enabled_ = 0;
};
