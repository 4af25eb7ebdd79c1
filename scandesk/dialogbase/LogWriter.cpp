/*
 * Both public write calls format their text and pass it to WriteText, which takes the named lock,
 * opens the file, appends one line and closes it again. No file handle is kept between lines. The
 * path is settled by SetPath or, failing that, at the first write.
 */
#include "dialogbase/LogWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "win/codepage.h"
#include "win/namedlock.h"
#include "win/paths.h"
#include "win/system.h"

namespace {

constexpr size_t kLineBufferBytes = 260;
constexpr char16_t kDefaultName[] = u"szDefault.log";

// write may take only part of the data, so the loop goes on from where it stopped. An interrupted
// call is retried; a result of 0 counts as failure, which prevents an endless loop.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

LogWriter::LogWriter() = default;
LogWriter::~LogWriter() = default;

void LogWriter::SetEnabled(bool enabled) { enabled_ = enabled ? 1 : 0; }

BOOL LogWriter::SetPath(const std::u16string& name) {
  // Enable the writer first: a name given while it is off is dropped, and an empty path later
  // falls back to the default name.
  if (!enabled_) return TRUE;
  path_ = MakeFullPath(name.empty() ? std::u16string(kDefaultName) : name);
  return TRUE;
}

std::u16string LogWriter::MakeFullPath(const std::u16string& name) {
  if (name.empty() || name[0] == u'/') return name;
  return win::Utf8ToUtf16(win::JoinPath(win::WritableProgramFolder(), win::Utf16ToUtf8(name)));
}

std::u16string LogWriter::GetModuleFolder(bool withSeparator) {
  std::u16string folder = win::Utf8ToUtf16(win::ProgramFolder());
  if (withSeparator && (folder.empty() || folder.back() != u'/')) folder.push_back(u'/');
  return folder;
}

BOOL LogWriter::WriteLine(const wchar_t* format, va_list args) {
  if (!enabled_) return TRUE;
  return WriteText(win::FormatWideV(format, args));
}

BOOL LogWriter::WriteText(const std::wstring& text) {
  if (!enabled_) return TRUE;

  // Created at the first enabled write, and only once even when several threads arrive together.
  std::call_once(eventOnce_, [this] { event_ = std::make_unique<win::NamedLock>("mirkLog"); });
  // Without a lock file the line is written unserialised.
  const bool locked = event_->Acquire();

  if (path_.empty()) SetPath(std::u16string());

  // O_APPEND puts each write at the file's current end, even if another process has extended it
  // meanwhile.
  const int fd = open(win::Utf16ToUtf8(path_).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                      0666);
  if (fd >= 0) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    std::wstring line = win::FormatWideC(
        L"[ProcessID:%d][ThreadID:%d][%02d-%02d %02d:%02d:%02d_%03d]",
        static_cast<int>(GetCurrentProcessId()), static_cast<int>(GetCurrentThreadId()),
        t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    line += text;
    line += L'\n';

    // Converted into a zeroed 260-byte buffer; a line that does not fit
    // leaves it empty.
    char buffer[kLineBufferBytes] = {};
    const std::u16string wide = win::WideToUtf16(line);
    const int needed =
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // The count includes the terminating zero, so 259 bytes with the line feed just fit and 260 do
    // not. The CR is added later and does not count.
    if (needed > 0 && static_cast<size_t>(needed) <= kLineBufferBytes)
      WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, buffer, needed, nullptr, nullptr);

    // Bytes up to the first zero, each line feed written as CR LF.
    std::string out;
    for (const char* p = buffer; *p; ++p) {
      if (*p == '\n') out.push_back('\r');
      out.push_back(*p);
    }
    if (!out.empty()) WriteAll(fd, out.data(), out.size());
    close(fd);
  }

  if (locked) event_->Release();
  // TRUE even when the file could not be opened or the line was dropped, so callers cannot detect
  // a lost line.
  return TRUE;
}
