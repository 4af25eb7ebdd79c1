// Result records: the diagnostic log an XmlDocument keeps of what its parses
// and file transfers met, as a text of empty elements such as
//   <lone_end_tag tagname="a" offset="17"/>
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct XmlResult {
  std::u16string_view name;       // record name, e.g. u"unended_start_tag"
  std::u16string_view textName;   // u"type", u"encoding", u"msg", u"tagname" or empty
  std::u16string text;
  std::u16string_view numberName; // u"n", u"count", u"length", u"offset" or empty
  long long number = 0;
  std::optional<long long> offset2;
  // Set the text attribute on the first record of this name instead of
  // appending a new record.
  bool update = false;

  static XmlResult Plain(std::u16string_view recordName) {
    XmlResult r;
    r.name = recordName;
    return r;
  }
};

// Record names.
namespace xml_result {
inline constexpr std::u16string_view kNoRootElement = u"no_root_element";
inline constexpr std::u16string_view kRootHasSibling = u"root_has_sibling";
inline constexpr std::u16string_view kLoneEndTag = u"lone_end_tag";
inline constexpr std::u16string_view kUnendedStartTag = u"unended_start_tag";
inline constexpr std::u16string_view kUnterminatedTagSyntax = u"unterminated_tag_syntax";
inline constexpr std::u16string_view kFirstTagSyntax = u"first_tag_syntax";
inline constexpr std::u16string_view kExclamationTagSyntax = u"exclamation_tag_syntax";
inline constexpr std::u16string_view kCommentTagSyntax = u"comment_tag_syntax";
inline constexpr std::u16string_view kCdataSectionSyntax = u"cdata_section_syntax";
inline constexpr std::u16string_view kDoctypeTagSyntax = u"doctype_tag_syntax";
inline constexpr std::u16string_view kFileError = u"file_error";
inline constexpr std::u16string_view kBom = u"bom";
inline constexpr std::u16string_view kRead = u"read";
inline constexpr std::u16string_view kNullsRemoved = u"nulls_removed";
inline constexpr std::u16string_view kEndianSwap = u"endian_swap";
inline constexpr std::u16string_view kUtf8Detection = u"utf8_detection";
inline constexpr std::u16string_view kConvertedTo = u"converted_to";
inline constexpr std::u16string_view kConvertedFrom = u"converted_from";
inline constexpr std::u16string_view kConversionLoss = u"conversion_loss";
inline constexpr std::u16string_view kWrite = u"write";
}  // namespace xml_result
