/*
 * Builds the preview's operator messages as finished strings, with nothing stored between calls.
 * Each public function tests the mode for Simplified Chinese, then for Traditional, and falls
 * through to English, so an empty or unknown mode still gives a readable text. A path is inserted
 * exactly as passed, and nothing here shows the message or touches a file.
 */
#include "book/PreviewNotices.h"

#include "win/strings.h"

namespace previewnotice {

namespace {

// The mode is compared with the whole literal, so another spelling of the same language, such as a
// locale code, ends in the English branch.
bool Simplified(const std::u16string& mode) { return mode == u"中文"; }
bool Traditional(const std::u16string& mode) { return mode == u"繁体"; }

}  // namespace

std::u16string FileNotWritten(const std::u16string& mode, const std::u16string& path) {
  if (Simplified(mode)) return u"无法写入页面文件：" + path + u"\\n页面保留原有文件。";
  if (Traditional(mode)) return u"無法寫入頁面檔案：" + path + u"\\n頁面保留原有檔案。";
  return u"The page file could not be written: " + path + u"\\nThe page keeps its files.";
}

std::u16string UnusablePath(const std::u16string& mode, const std::u16string& path) {
  if (Simplified(mode)) return u"无法使用此页面文件路径：" + path;
  if (Traditional(mode)) return u"無法使用此頁面檔案路徑：" + path;
  return u"This page file path cannot be used: " + path;
}

std::u16string FlattenNotStarted(const std::u16string& mode) {
  if (Simplified(mode)) return u"无法开始展平，页面文件未改变。";
  if (Traditional(mode)) return u"無法開始展平，頁面檔案未改變。";
  return u"The flatten could not be started; the page files are unchanged.";
}

std::u16string ColorModeNotChanged(const std::u16string& mode, const std::u16string& path) {
  if (Simplified(mode)) return u"无法转换色彩模式：" + path + u"\\n页面保持原色彩模式。";
  if (Traditional(mode)) return u"無法轉換色彩模式：" + path + u"\\n頁面保持原色彩模式。";
  return u"The colour mode could not be changed: " + path + u"\\nThe page keeps its colour mode.";
}

std::u16string NotABook(const std::u16string& mode) {
  if (Simplified(mode)) return u"请先在左侧选择一本书，页面只能保存到书中。";
  if (Traditional(mode)) return u"請先在左側選擇一本書，頁面只能保存到書中。";
  return u"Select a book first: pages can only be filed into a book.";
}

std::u16string NotOpened(const std::u16string& mode, const std::u16string& path, const std::string& why) {
  // The reason arrives as UTF-8 and is converted once, before the language is chosen. It is
  // appended untranslated in all three branches, and an empty one adds neither separator nor text,
  // so the message then ends with the path.
  const std::u16string reason = why.empty() ? std::u16string() : u"\\n" + win::Utf8ToUtf16(why);
  if (Simplified(mode)) return u"无法打开：" + path + reason;
  if (Traditional(mode)) return u"無法開啟：" + path + reason;
  return u"Could not open: " + path + reason;
}

std::u16string NotRenamed(const std::u16string& mode, const std::u16string& path) {
  if (Simplified(mode)) return u"无法重命名页面文件：" + path + u"\\n页面保留原有文件。";
  if (Traditional(mode)) return u"無法重新命名頁面檔案：" + path + u"\\n頁面保留原有檔案。";
  return u"The page file could not be renamed: " + path + u"\\nThe page keeps its files.";
}

std::u16string NotDeleted(const std::u16string& mode, const std::u16string& path) {
  if (Simplified(mode)) return u"无法删除页面文件：" + path;
  if (Traditional(mode)) return u"無法刪除頁面檔案：" + path;
  return u"The page file could not be deleted: " + path;
}

}  // namespace previewnotice
