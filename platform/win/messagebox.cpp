/*
 * Hands a message box to the installed hook, or prints it to stderr and answers with a default
 * button; the narrow entry point converts its texts and calls the wide one, so both share that
 * choice.
 */
#include "win/messagebox.h"

#include <cstdio>
#include <mutex>

#include "win/strings.h"

namespace win {
namespace {

std::mutex g_hookMutex;
MessageBoxHook g_hook;

int DefaultButton(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return IDYES;
    default:
      return IDOK;
  }
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard lock(g_hookMutex);
  std::swap(g_hook, hook);
  return hook;
}

}  // namespace win

int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type) {
  const std::u16string t = text ? text : u"";
  const std::u16string c = caption ? caption : u"";
  win::MessageBoxHook hook;
  {
    // The hook is copied under the mutex but called after its release, so a box waiting for an
    // answer blocks no other thread here and a hook may raise a box itself.
    std::lock_guard lock(win::g_hookMutex);
    hook = win::g_hook;
  }
  if (hook) return hook(owner, t, c, type);
  std::fprintf(stderr, "[message box] %s: %s\n", win::Utf16ToUtf8(c).c_str(),
               win::Utf16ToUtf8(t).c_str());
  return win::DefaultButton(type);
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  const std::u16string t = win::Utf8ToUtf16(text ? text : "");
  const std::u16string c = win::Utf8ToUtf16(caption ? caption : "");
  return MessageBoxW(owner, t.c_str(), c.c_str(), type);
}
