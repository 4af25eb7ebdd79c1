/*
 * Converts text between UTF-16 and byte encodings chosen by Windows code page number. Both
 * directions first turn the system's placeholder pages into real ones, then send UTF-8 to the
 * string helpers and other pages to an iconv descriptor kept per thread. The whole result is built
 * in a string before anything reaches a caller's buffer, so the Win32-shaped calls can measure it,
 * refuse it or copy it. The convenience forms return that string and fall back to UTF-8 when the
 * conversion fails.
 */
#include "win/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "win/strings.h"

namespace {

// One row of the table; several pages may share a converter, as 50220 to 50222 do with
// ISO-2022-JP.
struct CodePageName {
  UINT codePage;
  const char* iconvName;
};

// Windows code pages with a glibc converter. Pages missing here (720, 853,
// most Mac pages, 20000-20005, 20105, 29001, 52936 HZ, the ISCII pages
// 57002-57011) have none on this system.
constexpr CodePageName kCodePages[] = {
    {154, "PT154"},          {437, "CP437"},         {500, "IBM500"},
    {708, "ASMO-708"},       {737, "CP737"},         {775, "CP775"},
    {850, "CP850"},          {852, "CP852"},         {855, "CP855"},
    {857, "CP857"},          {858, "CP858"},         {860, "CP860"},
    {861, "CP861"},          {862, "CP862"},         {863, "CP863"},
    {864, "CP864"},          {865, "CP865"},         {866, "CP866"},
    {869, "CP869"},          {874, "CP874"},         {932, "CP932"},
    {936, "CP936"},          {949, "CP949"},         {950, "CP950"},
    {1125, "CP1125"},        {1133, "IBM1133"},      {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},      {1250, "CP1250"},       {1251, "CP1251"},
    {1252, "CP1252"},        {1253, "CP1253"},       {1254, "CP1254"},
    {1255, "CP1255"},        {1256, "CP1256"},       {1257, "CP1257"},
    {1258, "CP1258"},        {1361, "JOHAB"},        {10000, "MACINTOSH"},
    {10007, "MAC-CYRILLIC"}, {10017, "MACUKRAINIAN"}, {10029, "MAC-CENTRALEUROPE"},
    {10079, "MAC-IS"},       {12000, "UTF-32LE"},    {12001, "UTF-32BE"},
    {20106, "DIN_66003"},    {20107, "SEN_850200_B"}, {20108, "NS_4551-1"},
    {20127, "ANSI_X3.4-1968"}, {20261, "T.61-8BIT"}, {20269, "ISO_6937"},
    {20866, "KOI8-R"},       {20932, "EUC-JP"},      {20936, "EUC-CN"},
    {20949, "EUC-KR"},       {21866, "KOI8-U"},      {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},   {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},   {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},   {28599, "ISO-8859-9"},  {28603, "ISO-8859-13"},
    {28605, "ISO-8859-15"},  {38598, "ISO-8859-8"},  {50220, "ISO-2022-JP"},
    {50221, "ISO-2022-JP"},  {50222, "ISO-2022-JP"}, {50225, "ISO-2022-KR"},
    {50227, "ISO-2022-CN"},  {50229, "ISO-2022-CN-EXT"}, {51932, "EUC-JP"},
    {51936, "EUC-CN"},       {51949, "EUC-KR"},      {54936, "GB18030"},
    {65000, "UTF-7"},        {65001, "UTF-8"},
};

// Resolving twice is harmless, so callers and helpers may both do it: 1 becomes 437, and 437 stays
// 437.
UINT Resolve(UINT cp) {
  switch (cp) {
    case CP_ACP:
    case CP_THREAD_ACP:
      return CP_UTF8;
    case CP_OEMCP:
      return 437;
    case CP_MACCP:
      return 10000;
    default:
      return cp;
  }
}

// One converter per code page and direction and thread: iconv_open is costly
// and an iconv_t keeps shift state, so it is never shared between threads.
class ConverterCache {
 public:
  // Runs when the owning thread ends. Failed opens are in the map as -1 and must not be closed.
  ~ConverterCache() {
    for (auto& [key, cd] : map_)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  iconv_t Get(UINT cp, bool toWide) {
    // The low bit holds the direction: page 437 has key 875 to UTF-16 and 874 from it.
    const uint64_t key = (static_cast<uint64_t>(cp) << 1) | (toWide ? 1 : 0);
    auto it = map_.find(key);
    if (it != map_.end()) return it->second;
    const char* name = win::CodePageConverterName(cp);
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    if (name != nullptr)
      cd = toWide ? iconv_open("UTF-16LE", name) : iconv_open(name, "UTF-16LE");
    // A failure is stored as well, so a page without a converter costs one lookup next time, not
    // another iconv_open.
    map_.emplace(key, cd);
    return cd;
  }

 private:
  std::unordered_map<uint64_t, iconv_t> map_;
};

// The descriptor stays owned by this thread's cache: callers must neither close it nor hand it to
// another thread.
iconv_t Converter(UINT cp, bool toWide) {
  thread_local ConverterCache cache;
  return cache.Get(cp, toWide);
}

// Upper limit of the scratch buffer, so that its size does not grow with the text.
constexpr size_t kPieceBytes = 256 * 1024;

// Bytes → UTF-16 through iconv; a malformed byte becomes '?', and so does
// an incomplete sequence at the end.
bool IconvToWide(iconv_t cd, std::string_view in, std::u16string& out) {
  // The cached descriptor may still hold shift state from the previous text, so it goes back to
  // its initial state first.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.clear();
  out.reserve(in.size());
  // A long text converts through the buffer piece by piece.
  std::vector<char> buf(std::min<size_t>(in.size() * 4 + 64, kPieceBytes));
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  auto append = [&](const char* dst) {
    out.append(reinterpret_cast<const char16_t*>(buf.data()),
               static_cast<size_t>(dst - buf.data()) / sizeof(char16_t));
  };
  while (srcLeft > 0) {
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Taken before the result is checked: iconv may have converted characters before it stopped.
    append(dst);
    // E2BIG only means the buffer is full; src has advanced, so the next round goes on from there.
    // For 200000 bytes of CP437 the buffer is capped at 262144 bytes, and the rounds give 131072
    // and 68928 units.
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (errno == EILSEQ) {
      out.push_back(u'?');
      // Only one byte is skipped, so the byte after it is tried as the start of a character, from
      // the initial shift state.
      ++src;
      --srcLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    } else if (errno == EINVAL) {
      // One '?' stands for all the bytes left, however many the cut sequence has.
      out.push_back(u'?');
      break;
    } else {
      return false;
    }
  }
  return true;
}

// UTF-16 → bytes through iconv; a character the target cannot hold becomes
// the default character and sets lost.
bool IconvFromWide(iconv_t cd, std::u16string_view in, const std::string& defaultChar,
                   std::string& out, bool& lost) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.clear();
  lost = false;
  std::vector<char> buf(std::min<size_t>(in.size() * 4 + 16, kPieceBytes));
  char* src = reinterpret_cast<char*>(const_cast<char16_t*>(in.data()));
  size_t srcLeft = in.size() * sizeof(char16_t);
  bool flushed = false;
  // Once the input is used up, one more call without input writes the sequence that returns a
  // stateful encoding to its initial state. If that does not fit, flushed stays false and the call
  // is repeated with an empty buffer. Empty input goes straight to this step.
  while (!flushed) {
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    size_t r;
    if (srcLeft) {
      r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    } else {
      r = iconv(cd, nullptr, nullptr, &dst, &dstLeft);
      flushed = r != static_cast<size_t>(-1);
    }
    out.append(buf.data(), buf.size() - dstLeft);
    if (r != static_cast<size_t>(-1)) {
      if (r > 0) lost = true;  // irreversible substitutions by iconv itself
      continue;
    }
    if (errno == E2BIG) continue;
    if (errno == EILSEQ || errno == EINVAL) {
      // Skip one character: a surrogate pair or a single unit.
      size_t skip = sizeof(char16_t);
      // srcLeft counts bytes, so a pair needs four. U+1F600 is D83D DE00: both units are skipped
      // together and give one default character, not two; a lone surrogate skips two bytes.
      if (srcLeft >= 4) {
        char16_t hi;
        char16_t lo;
        std::memcpy(&hi, src, 2);
        std::memcpy(&lo, src + 2, 2);
        if (hi >= 0xD800 && hi <= 0xDBFF && lo >= 0xDC00 && lo <= 0xDFFF) skip = 4;
      }
      if (skip > srcLeft) skip = srcLeft;
      src += skip;
      srcLeft -= skip;
      lost = true;
      // Shift back to the initial state before the default character.
      dst = buf.data();
      dstLeft = buf.size();
      iconv(cd, nullptr, nullptr, &dst, &dstLeft);
      out.append(buf.data(), buf.size() - dstLeft);
      // The default character is appended as raw bytes, without conversion; an empty one simply
      // drops the lost character.
      out += defaultChar;
      continue;
    }
    return false;
  }
  return true;
}

// False means no converter or an unexpected iconv error; malformed input still gives true.
bool ToWideImpl(UINT cp, std::string_view in, std::u16string& out) {
  cp = Resolve(cp);
  if (cp == CP_UTF8) {
    out = win::Utf8ToUtf16(in);
    return true;
  }
  iconv_t cd = Converter(cp, true);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  return IconvToWide(cd, in, out);
}

// For UTF-8 the default character is not used and lost stays false. Elsewhere a null defaultChar
// means "?".
bool FromWideImpl(UINT cp, std::u16string_view in, const char* defaultChar, std::string& out,
                  bool& lost) {
  cp = Resolve(cp);
  lost = false;
  if (cp == CP_UTF8) {
    out = win::Utf16ToUtf8(in);
    return true;
  }
  iconv_t cd = Converter(cp, false);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  return IconvFromWide(cd, in, defaultChar ? std::string(defaultChar) : std::string("?"), out,
                       lost);
}

}  // namespace

UINT GetACP() { return CP_UTF8; }
UINT GetOEMCP() { return 437; }

BOOL IsValidCodePage(UINT codePage) {
  // Placeholder pages count as valid through the page they stand for: CP_OEMCP is looked up as
  // 437.
  return win::CodePageConverterName(Resolve(codePage)) != nullptr ? TRUE : FALSE;
}

int MultiByteToWideChar(UINT codePage, DWORD, const char* src, int srcLen, WCHAR* dst,
                        int dstLen) {
  // A length of 0 is a bad argument here, not an empty text.
  if (src == nullptr || srcLen == 0 || srcLen < -1 || dstLen < 0) return 0;
  // With -1 the terminator is converted and counted too: "abc" gives 4.
  const size_t n = srcLen == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
  std::u16string out;
  if (!ToWideImpl(codePage, std::string_view(src, n), out)) return 0;
  // Comes before the check of dst, so a length query may pass a null buffer.
  if (dstLen == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(dstLen) || dst == nullptr) return 0;
  std::memcpy(dst, out.data(), out.size() * sizeof(WCHAR));
  return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD, const WCHAR* src, int srcLen, char* dst,
                        int dstLen, const char* defaultChar, BOOL* usedDefaultChar) {
  // Cleared before the arguments are checked, so a failing call leaves FALSE and not an old value.
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  if (src == nullptr || srcLen == 0 || srcLen < -1 || dstLen < 0) return 0;
  size_t n;
  if (srcLen == -1) {
    n = 0;
    while (src[n] != 0) ++n;
    ++n;
  } else {
    n = static_cast<size_t>(srcLen);
  }
  std::string out;
  bool lost = false;
  if (!FromWideImpl(codePage, std::u16string_view(src, n), defaultChar, out, lost)) return 0;
  // For pages that cannot report loss the flag stays FALSE even when characters were replaced.
  if (usedDefaultChar && win::CodePageReportsLoss(Resolve(codePage)))
    *usedDefaultChar = lost ? TRUE : FALSE;
  if (dstLen == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(dstLen) || dst == nullptr) return 0;
  std::memcpy(dst, out.data(), out.size());
  return static_cast<int>(out.size());
}

namespace win {

const char* CodePageConverterName(UINT codePage) {
  codePage = Resolve(codePage);
  for (const auto& e : kCodePages)
    if (e.codePage == codePage) return e.iconvName;
  return nullptr;
}

// True when the page reports lost characters through usedDefaultChar; the pages listed here and
// 57002 to 57011 do not.
bool CodePageReportsLoss(UINT cp) {
  cp = Resolve(cp);
  switch (cp) {
    case 50220:
    case 50221:
    case 50222:
    case 50225:
    case 50227:
    case 50229:
    case 52936:
    case 54936:
    case 65000:
    case 65001:
      return false;
    default:
      return !(cp >= 57002 && cp <= 57011);
  }
}

std::u16string ToUtf16(std::string_view bytes, UINT codePage) {
  std::u16string out;
  if (!ToWideImpl(codePage, bytes, out)) out = Utf8ToUtf16(bytes);
  return out;
}

std::string FromUtf16(std::u16string_view text, UINT codePage, bool* lostCharacters) {
  std::string out;
  bool lost = false;
  if (!FromWideImpl(codePage, text, nullptr, out, lost)) {
    // Replaces whatever the failed attempt left in out; its loss flag goes too, since it described
    // the discarded bytes.
    out = Utf16ToUtf8(text);
    lost = false;
  }
  if (lostCharacters) *lostCharacters = lost;
  return out;
}

}  // namespace win
