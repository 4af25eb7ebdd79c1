/*
 * Builds the frame's titles and messages as UTF-16 strings; the only thing kept between calls is
 * one cached locale. StripBrandWords works on the output of ToLower, and CorrectionTitle applies
 * it as its last step, whereas MainTitle leaves it to the caller. Texts that vary by language
 * compare the mode name exactly and fall back to English.
 */
#include "dialogbase/TextRules.h"

#include <locale.h>
#include <wctype.h>

#include <cstdio>

namespace text {
namespace {

// Case mapping must not depend on the process's locale.
locale_t CaseLocale() {
  // Created on first use and kept for the life of the process. If newlocale fails it is null, and
  // ToLower then maps only A to Z.
  static const locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return l;
}

void RemoveAll(std::u16string& s, const std::u16string& word) {
  // The search resumes at the cut, so two words in a row both go. The word must not be empty: an
  // empty one is found again at the same place forever.
  for (size_t at = s.find(word); at != std::u16string::npos; at = s.find(word, at))
    s.erase(at, word.size());
}

}  // namespace

std::u16string ToLower(std::u16string text) {
  const locale_t l = CaseLocale();
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') {
      c = static_cast<char16_t>(c - u'A' + u'a');
    } else if (c >= 0x80 && (c < 0xD800 || c > 0xDFFF) && l) {
      // Surrogates never get here, as half a pair is no character by itself, so letters beyond
      // 0xFFFF keep their case. A result too big for one unit is dropped as well.
      const wint_t lower = towlower_l(c, l);
      if (lower <= 0xFFFF) c = static_cast<char16_t>(lower);
    }
  }
  return text;
}

std::u16string StripBrandWords(const std::u16string& text) {
  std::u16string s = ToLower(text);
  RemoveAll(s, u"tovaro");
  RemoveAll(s, u"vellox");
  return s;
}

std::u16string ProductTitle(const std::u16string& languageMode) {
  if (languageMode == u"繁体") return u"Vellox 書刊掃描";
  if (languageMode == u"中文") return u"Vellox 书刊扫描";
  return u"Vellox Book Scanner";
}

std::u16string AboutText(const std::u16string& caption, const std::u16string& version,
                         const std::u16string& copyright) {
  std::u16string s = caption + u"\n" + version + u"3.0(0)" + u"\n";
  RemoveAll(s, u"Vellox");
  RemoveAll(s, u"Tovaro");
  return s + u"\n" + copyright;
}

std::u16string JoinWords(const std::u16string& first, const std::u16string& second) {
  if (first.empty() || second.empty()) return first + second;
  // Only the two units at the seam decide. The CJK blocks start at 0x2E80, so a higher unit on
  // either side means no space.
  const bool runTogether = first.back() >= 0x2E80 || second.front() >= 0x2E80;
  return runTogether ? first + second : first + u" " + second;
}

std::u16string ExpandLineBreaks(std::u16string message) {
  // Two characters replace two, so stepping on by 2 lands just behind the inserted CR LF.
  for (size_t at = message.find(u"\\n"); at != std::u16string::npos;
       at = message.find(u"\\n", at + 2))
    message.replace(at, 2, u"\r\n");
  return message;
}

std::u16string MainTitle(const std::u16string& caption, bool correctionMode,
                         const std::u16string& correctionName) {
  return correctionMode ? caption + u"  -  " + correctionName : caption;
}

std::u16string CorrectionTitle(const std::u16string& caption, const std::u16string& modeName,
                               bool hasPage, const std::u16string& prefix, int pageIndex) {
  std::u16string title = caption + u"  -  " + modeName;
  if (hasPage) {
    char digits[16];
    // Index 0 gives "0001" and index 12344 gives "12345", as the width is a minimum. The buffer
    // has room for every int.
    std::snprintf(digits, sizeof digits, "%04d", pageIndex + 1);
    title += u"  -  " + prefix;
    for (const char* p = digits; *p; ++p) title.push_back(static_cast<char16_t>(*p));
  }
  // Covers the whole title, mode name and prefix included: "Vellox Book Scanner" becomes " book
  // scanner", with its leading space, and a prefix "IMG_" becomes "img_".
  return StripBrandWords(title);
}

std::u16string CompanionStartFailed(const std::u16string& languageMode, const std::u16string& reason) {
  if (languageMode == u"中文") return u"程序无法启动：" + reason;
  if (languageMode == u"繁体") return u"程式無法啟動：" + reason;
  return u"The program could not be started: " + reason;
}

}  // namespace text
