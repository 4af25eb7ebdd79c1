/*
 * Gives the text for an errno value, and swaps such texts inside a finished message, both by
 * scanning one table of errno values and their Chinese wording.
 */
#include "win/reasons.h"

#include <cerrno>
#include <cstring>

namespace win {
namespace {

struct Reason {
  int error;
  const char* chinese;
};

// The values file, folder and device work meets, in the words of the
// system's own Chinese catalogue.
constexpr Reason kReasons[] = {
    {EPERM, "不允许的操作"},
    {ENOENT, "没有那个文件或目录"},
    {EIO, "输入/输出错误"},
    {ENXIO, "没有那个设备或地址"},
    {ENOMEM, "无法分配内存"},
    {EACCES, "权限不够"},
    {EBUSY, "设备或资源忙"},
    {EEXIST, "文件已存在"},
    {EXDEV, "无效的跨设备链接"},
    {ENODEV, "没有那个设备"},
    {ENOTDIR, "不是目录"},
    {EISDIR, "是一个目录"},
    {EINVAL, "无效的参数"},
    {ENFILE, "系统中打开的文件过多"},
    {EMFILE, "打开的文件过多"},
    {ETXTBSY, "文本文件忙"},
    {EFBIG, "文件过大"},
    {ENOSPC, "设备上没有空间"},
    {EROFS, "只读文件系统"},
    {ENAMETOOLONG, "文件名过长"},
    {ENOTEMPTY, "目录非空"},
    {ELOOP, "符号连接的层数过多"},
    {EDQUOT, "超出磁盘限额"},
};

}  // namespace

std::string ReasonText(int error, bool chinese) {
  if (chinese)
    for (const Reason& r : kReasons)
      if (r.error == error) return r.chinese;
  return std::strerror(error);
}

std::string ReasonsInChinese(std::string text) {
  // Table order matters: the C library's ENODEV text, "No such device", begins its ENXIO text, "No
  // such device or address", so ENXIO has to be replaced first or "or address" would be left over
  // in English. ENFILE stands before EMFILE for the same reason.
  for (const Reason& r : kReasons) {
    const std::string english = std::strerror(r.error);
    for (size_t at = text.find(english); at != std::string::npos; at = text.find(english, at)) {
      text.replace(at, english.size(), r.chinese);
      at += std::strlen(r.chinese);
    }
  }
  return text;
}

}  // namespace win
