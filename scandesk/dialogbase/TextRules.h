// Text rules of the frame: brand words out of window titles, the product
// title per language, the about text, message line breaks, and the title of
// the main window.
#pragma once

#include <string>

namespace text {

// Lower-cases the text, then removes every "tovaro" and then every "vellox"
// (so any letter case of the brand words goes). The result is lower case.
std::u16string StripBrandWords(const std::u16string& text);

// Lower case of every letter (Unicode simple case mapping).
std::u16string ToLower(std::u16string text);

// The product title for a language mode: "繁体" traditional Chinese, "中文"
// simplified Chinese, anything else English.
std::u16string ProductTitle(const std::u16string& languageMode);

// The about dialog's text: caption, line feed, version text, "3.0(0)", line
// feed, with "Vellox" and "Tovaro" removed from these (as spelled); then a
// line feed and the copyright line, which keeps them.
std::u16string AboutText(const std::u16string& caption, const std::u16string& version,
                         const std::u16string& copyright);

// Two words as one caption ("Save" "Image" → "Save Image"): a space
// between them unless one of them is Chinese, which runs together.
std::u16string JoinWords(const std::u16string& first, const std::u16string& second);

// The message box's line breaks: each backslash followed by "n" becomes CR
// LF; real line feeds stay.
std::u16string ExpandLineBreaks(std::u16string message);

// The main window's title before StripBrandWords: the caption, in the
// correction mode followed by "  -  " and the correction-mode name.
std::u16string MainTitle(const std::u16string& caption, bool correctionMode,
                         const std::u16string& correctionName);

// The title in the correction mode: caption, "  -  ", the mode's name, and
// for a current page "  -  ", the list's caption prefix and its position
// (zero-based index plus one) as four digits; then StripBrandWords.
std::u16string CorrectionTitle(const std::u16string& caption, const std::u16string& modeName,
                               bool hasPage, const std::u16string& prefix, int pageIndex);

// A fixed text by language mode ("中文", "繁体", else English): a companion
// program that did not start (with the reason).
std::u16string CompanionStartFailed(const std::u16string& languageMode, const std::u16string& reason);

}  // namespace text
