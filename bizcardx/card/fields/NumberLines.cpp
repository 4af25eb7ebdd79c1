// Unlabelled number lines: digit lines typed from the label lines around
// them, the mobile beside the name, the postcode beside the address,
// extension lines tied to their phone line, and mobile prefixes.
#include <algorithm>
#include <iterator>

#include "bizcardx/Card50.h"
#include "fields/Scoring.h"
#include "fields/TextCoding.h"

namespace {

// The values index neighbours, neighbourCount and NeighbourBlock, so their order must match the
// enum that Field_FindNeighbours fills those arrays with.
enum Direction { kLeft, kRight, kAbove, kBelow };

bool IsNumberType(int t) { return t == kFieldPhone || t == kFieldFax || t == kFieldMobile; }

// A double-byte code of the text coding (lead + 256 × trail).
bool IsWideCode(uint16_t c) { return (c >> 8) != 0 && (c >> 8) != 0xFF; }

FieldLine& LineAt(FieldContext* ctx, int k) { return ctx->lines[static_cast<size_t>(k)]; }

// Types one open number line from the line above it and the line to its left, and may pass the
// type on to the line below. It holds a reference into the context's lines, so it is meant to live
// only for one Apply call.
class NumberLineRule {
 public:
  // Only the first entry of each direction is used; -1 stands for no line there.
  NumberLineRule(FieldContext* ctx, int line, const NeighbourBlock& block)
      : ctx_(ctx), line_(LineAt(ctx, line)),
        above_(block.count[kAbove] > 0 ? block.lines[kAbove][0] : -1),
        left_(block.count[kLeft] > 0 ? block.lines[kLeft][0] : -1),
        below_(block.count[kBelow] > 0 ? block.lines[kBelow][0] : -1) {}

  void Apply() {
    if (above_ < 0) return LeftRule();
    FieldLine& u = LineAt(ctx_, above_);
    // An untyped line above with a key score of 85 or more is taken as the label of this line, and
    // both get the type. Phone is tried before fax and fax before mobile.
    if (u.type < 0)
      for (int t : {kFieldPhone, kFieldFax, kFieldMobile})
        if (Field_NormalisedKeyScore(u, t) >= 85) return Both(u, t);
    const int t = u.type;
    if (left_ < 0) {
      if (!IsNumberType(t)) return LeftRule();
      return TakeAndPropagate(t);
    }
    const FieldLine& l = LineAt(ctx_, left_);
    // For the left line a trace of a label is enough here: an untyped line with a key score of 1
    // already counts as that type.
    const auto is = [&](int type) { return l.type == type || (l.type < 0 && l.keyScore[type] >= 1); };
    const struct {
      int leftType, other1, other2;
    } pairs[] = {{kFieldFax, kFieldPhone, kFieldMobile},
                 {kFieldPhone, kFieldFax, kFieldMobile},
                 {kFieldMobile, kFieldFax, kFieldPhone}};
    // The line above and the left line name different number types. The left one wins only with a
    // normalised score of 64 or more: with fax above and phone on the left, a score of 70 gives
    // phone and 40 gives fax. Nothing is passed on to the line below in this case.
    for (const auto& p : pairs)
      if (is(p.leftType) && (t == p.other1 || t == p.other2))
        return Field_SetType(ctx_, line_, Field_NormalisedKeyScore(l, p.leftType) >= 64 ? p.leftType : t);
    if (IsNumberType(t)) return TakeAndPropagate(t);
    LeftRule();
  }

 private:
  // Used when the line above settles nothing. A typed number line on the left hands over its type,
  // and an untyped one needs a score of 85, after which both lines are typed.
  void LeftRule() {
    if (left_ < 0) return;
    FieldLine& l = LineAt(ctx_, left_);
    if (IsNumberType(l.type)) return Field_SetType(ctx_, line_, l.type);
    if (l.type == kFieldAddress) {
      // Beside an address only seven or more digits make a phone. A six-digit line stays open,
      // which keeps it within the range Field_PostcodeBelowAddress accepts.
      if (line_.digitCount >= 7) Field_SetType(ctx_, line_, kFieldPhone);
      return;
    }
    if (l.type >= 0) return;
    for (int t : {kFieldPhone, kFieldFax, kFieldMobile})
      if (Field_NormalisedKeyScore(l, t) >= 85) return Both(l, t);
  }
  void Both(FieldLine& other, int t) {
    Field_SetType(ctx_, other, t);
    Field_SetType(ctx_, line_, t);
  }
  // Carries a type down a column of numbers. The line below must still be untyped and hold at
  // least six digits, so an earlier decision is not overwritten.
  void TakeAndPropagate(int t) {
    Field_SetType(ctx_, line_, t);
    if (below_ < 0) return;
    FieldLine& b = LineAt(ctx_, below_);
    if (b.type < 0 && b.digitCount > 5) Field_SetType(ctx_, b, t);
  }

  FieldContext* ctx_;
  FieldLine& line_;
  int above_, left_, below_;
};

// Tells whether at least two of the first three characters are letters or wide characters, which
// marks a line that opens with a word. "tel" does; "t02" has one letter and does not, so a
// single-letter label still reaches the switch in Field_TypeNumberLines. With skipNumerals the raw
// two-byte codes are read and Chinese numerals do not count; otherwise the spaced text is used.
bool LettersLead(const FieldLine& l, bool skipNumerals, const uint8_t* codes) {
  int count = 0;
  const int n = std::min(3, static_cast<int>(l.charCount));
  for (int i = 0; i < n; ++i) {
    if (skipNumerals) {
      const uint8_t* c = codes + 2 * (l.firstChar + i);
      count += Field_IsLetter(Field_Byte(c)) || (Field_IsWide(c) && !Card_IsChineseNumeral(c));
    } else if (i < Field_SpacedLength(l)) {
      const uint16_t c = l.spacedText[i];
      count += Field_CodeIsLetter(c) || IsWideCode(c);
    }
  }
  return count >= 2;
}

}  // namespace

// Lines are handled in index order and a type set on one is seen by the later ones, so the order
// of lines affects the outcome. Lines that already have a type are left alone.
int32_t Field_TypeNumberLines(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = LineAt(ctx, k);
    if (l.type >= 0 || l.digitCount < 6) continue;
    // Characters that are not digits. Both directions of writing share the same limits: at most 7
    // on a Chinese line and 19 on another.
    const int others = l.charCount - l.digitCount;
    if (l.vertical == 1) {
      if (others >= (l.chineseLine ? 8 : 20) || LettersLead(l, true, ctx->codes)) continue;
      // A vertical line takes its type only from its first right-hand neighbour, and stays open if
      // that is not a number line.
      if (l.neighbourCount[kRight] > 0) {
        const int t = LineAt(ctx, l.neighbours[kRight][0]).type;
        if (IsNumberType(t)) Field_SetType(ctx, l, t);
      }
      continue;
    }
    if (l.vertical != 0 || others > (l.chineseLine ? 7 : 19) || LettersLead(l, false, ctx->codes)) continue;
    // A lone leading letter is read as the label. The continue inside the switch goes on to the
    // next line, so the neighbour rules run only when no letter matched.
    switch (l.spacedText[0]) {
      case 'm': Field_SetType(ctx, l, kFieldMobile); continue;
      case 't':
      case 'd': Field_SetType(ctx, l, kFieldPhone); continue;
      case 'f': Field_SetType(ctx, l, kFieldFax); continue;
      default: break;
    }
    NeighbourBlock block{};
    // The stored neighbours are used only if one lies to the left. Otherwise all four directions
    // are looked up again without a distance limit, so that a label set far to the left is still
    // found.
    if (l.neighbourCount[kLeft] > 0) {
      for (int d = 0; d < 4; ++d) {
        block.count[d] = l.neighbourCount[d];
        std::copy(std::begin(l.neighbours[d]), std::end(l.neighbours[d]), block.lines[d]);
      }
    } else if (const int32_t code = Field_FindNearestLines(&block, ctx, k); code < 0) {
      // Types set on earlier lines stay in place when the search fails.
      return code;
    }
    NumberLineRule(ctx, k, block).Apply();
  }
  return 0;
}

// Types at most one line: the first open horizontal line with at least 7 digits, at most 6 letters
// and at most 2 wide characters that has a name above it or to its left. Returning 0 does not tell
// whether one was found.
int32_t Field_MobileNearName(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = LineAt(ctx, k);
    if (l.type >= 0 || l.vertical || l.digitCount <= 6 || l.letterCount >= 7 || l.wideCount >= 3) continue;
    // Looks at all stored neighbours in the direction, not just the first.
    const auto hasName = [&](int d) {
      for (int j = 0; j < l.neighbourCount[d]; ++j)
        if (LineAt(ctx, l.neighbours[d][j]).type == kFieldName) return true;
      return false;
    };
    if (hasName(kAbove) || hasName(kLeft)) {
      Field_SetType(ctx, l, kFieldMobile);
      return 0;
    }
  }
  return 0;
}

// Takes open horizontal lines of 5 or 6 digits and at most 7 characters whose first left-hand
// neighbour is an address. Several lines can be typed in one call.
int32_t Field_PostcodeBelowAddress(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = LineAt(ctx, k);
    if (l.type >= 0 || l.vertical || l.digitCount < 5 || l.digitCount > 6 || l.charCount >= 8 ||
        l.neighbourCount[kLeft] < 1)
      continue;
    if (LineAt(ctx, l.neighbours[kLeft][0]).type == kFieldAddress) Field_SetType(ctx, l, kFieldPostcode);
  }
  return 0;
}

namespace {

// Only the first length codes are filled; the others are zero and are not compared.
struct ExtensionLabel {
  uint16_t codes[4];
  int length;
};

// "分机", "ext.", "ext" in the text coding.
const ExtensionLabel kExtensionLabels[] = {
    {{static_cast<uint16_t>(0xB7 + 256 * 0xD6), static_cast<uint16_t>(0xBB + 256 * 0xFA)}, 2},
    {{'e', 'x', 't', '.'}, 4},
    {{'e', 'x', 't'}, 3},
};

bool HoldsExtensionLabel(const FieldLine& l, MatchMatrix* table) {
  const int n = Field_SpacedLength(l);
  for (const ExtensionLabel& label : kExtensionLabels) {
    // Skips labels longer than the text, and texts too long for the rows of the match table.
    if (n < label.length || n >= kMatchRows) continue;
    ApproxResult r{};
    // The two-character label must match exactly, since one error would leave half of it; the
    // longer ones may have one.
    const int errors = label.length >= 3 ? 1 : 0;
    if (Field_ApproxSearch(&r, table, l.spacedText, n, n, label.codes, label.length, errors, 0) == 0 &&
        r.errors <= errors)
      return true;
  }
  return false;
}

// A phone line that can own an extension: not an extension itself and not
// owning one already (a second link would drop the first one's text).
bool CanOwn(const FieldContext* ctx, int k, int self) {
  // Accepts -1 as no line, so callers can pass an index without testing it.
  if (k < 0 || k == self) return false;
  const FieldLine& l = ctx->lines[static_cast<size_t>(k)];
  return l.type == kFieldPhone && l.lineMark != 17 && l.lineMark != -17;
}

// Prefers the nearest line on the left, then the one above. If neither can own the extension,
// every candidate on the card is considered, whatever its distance. A single candidate is taken;
// among several, the lowest index lying wholly above the extension wins, or else the last
// candidate. Returns -1 when there is none.
int OwnerOf(const FieldContext* ctx, int self, const NeighbourBlock& nearest) {
  if (nearest.count[kLeft] > 0 && CanOwn(ctx, nearest.lines[kLeft][0], self)) return nearest.lines[kLeft][0];
  if (nearest.count[kAbove] > 0 && CanOwn(ctx, nearest.lines[kAbove][0], self)) return nearest.lines[kAbove][0];
  const FieldLine& ext = ctx->lines[static_cast<size_t>(self)];
  int count = 0, firstAbove = -1, last = -1;
  for (int k = 0; k < ctx->lineCount; ++k) {
    if (!CanOwn(ctx, k, self)) continue;
    ++count;
    last = k;
    if (firstAbove < 0 && ctx->lines[static_cast<size_t>(k)].box.bottom < ext.box.top) firstAbove = k;
  }
  if (count <= 1) return last;
  return firstAbove >= 0 ? firstAbove : last;
}

}  // namespace

// Looks for short phone lines, of 2 to 5 digits and under 12 characters, that carry an extension
// label, and ties each to an owner. The link is stored on the owner: linkedLine holds the
// extension's index, with lineMark 17 on the owner and -17 on the extension.
int32_t Field_LinkExtensions(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  MatchMatrix* table = nullptr;
  int32_t code = 0;
  for (int k = 0; k < ctx->lineCount && code >= 0; ++k) {
    FieldLine& l = LineAt(ctx, k);
    if (l.type != kFieldPhone || l.lineMark == 17 || l.charCount >= 12 || l.digitCount < 2 ||
        l.digitCount > 5)
      continue;
    // The table is allocated at the first line that needs it and reused for the others.
    if (table == nullptr && (table = Field_AllocMatchMatrix()) == nullptr) return kCardNoMemory;
    if (!HoldsExtensionLabel(l, table)) continue;
    NeighbourBlock nearest;
    // Leaves by break rather than return so that the table is still freed below.
    if ((code = Field_FindNearestLines(&nearest, ctx, k)) < 0) break;
    const int owner = OwnerOf(ctx, k, nearest);
    // Without an owner the line stays a phone number of its own.
    if (owner < 0) continue;
    // Both marks must be set before the next line is handled, because CanOwn reads them to keep
    // extensions and taken owners out.
    l.lineMark = -17;
    FieldLine& o = LineAt(ctx, owner);
    o.linkedLine = static_cast<int16_t>(k);
    o.lineMark = 17;
  }
  Field_FreeMatchMatrix(table);
  return code;
}

namespace {

// A '+' before the first digit: the number's country code follows.
bool International(const FieldLine& l, const uint8_t* codes) {
  // Each character takes two bytes, and codes must point at the line's first character. A '+'
  // after the first digit does not count.
  for (int i = 0; i < l.charCount; ++i) {
    if (Field_IsDigit(codes[2 * i])) return false;
    if (codes[2 * i] == '+') return true;
  }
  return false;
}

}  // namespace

bool Field_ChineseMobileForm(const FieldLine& l, const uint8_t* codes) {
  char d[24];
  int n = 0;
  // Digits beyond 24 are ignored without harm to the result, since only totals of 11, or 13 with a
  // leading 86, can pass.
  for (int i = 0; i < l.charCount && n < 24; ++i)
    if (Field_IsDigit(codes[2 * i])) d[n++] = static_cast<char>(codes[2 * i]);
  const int from = n == 13 && d[0] == '8' && d[1] == '6' ? 2 : 0;
  // "+1 650 ..." is a foreign number, whatever its digits.
  if (from == 0 && International(l, codes)) return false;
  // The length test comes first, so d is read only where it was filled. 11 digits starting with 13
  // to 19 pass, as do 13 digits starting with 8613 to 8619.
  return n - from == 11 && d[from] == '1' && d[from + 1] >= '3' && d[from + 1] <= '9';
}

// Works on lines of at least 10 digits in two ways: by the full Chinese mobile form for unlabelled
// phone and fax lines, then by a 13, 15 or 18 prefix for open and phone lines.
int32_t Field_MobileByPrefix(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = LineAt(ctx, k);
    if (l.digitCount < 10) continue;
    // A phone or fax type taken from the lines around (no label of its
    // own) does not hold against a mobile number's own form.
    if ((l.type == kFieldPhone || l.type == kFieldFax) && l.keyEnd[l.type] == 0 && l.keyScore[l.type] < 64 &&
        Field_ChineseMobileForm(l, ctx->codes + 2 * l.firstChar)) {
      Field_SetType(ctx, l, kFieldMobile);
      continue;
    }
    const bool open = l.type < 0 || l.type == kFieldOther || l.type == kFieldNumber;
    if (!open && l.type != kFieldPhone) continue;
    // An open line may have stray digits before the number, so its first four digits are tried as
    // the start; a phone line must begin with the prefix.
    const int tests = open ? 4 : 1;
    const uint8_t* codes = ctx->codes + 2 * l.firstChar;
    // After a '+' the digits open with a country code, not a mobile prefix;
    // "+86" leads into a Chinese number.
    if (International(l, codes)) {
      int i = 0;
      while (i < l.charCount && !Field_IsDigit(codes[2 * i])) ++i;
      if (i + 1 >= l.charCount || codes[2 * i] != '8' || codes[2 * i + 2] != '6') continue;
    }
    // Counts the digits from the current one to the end, so that a prefix is accepted only with at
    // least 10 digits from there on. With 12 digits the first three can be tried and the fourth,
    // with 9 left, ends the search.
    int remaining = 0;
    for (int i = 0; i < l.charCount; ++i) remaining += Field_IsDigit(codes[2 * i]);
    int counted = 0;
    for (int i = 0; i + 1 < l.charCount && counted < tests; ++i) {
      const uint8_t c = codes[2 * i];
      if (!Field_IsDigit(c)) continue;
      if (remaining-- < 10) break;
      ++counted;
      // This is the next character, not the next digit, so "1 38" is not a prefix. In an open
      // "+8613..." the 8 and the 6 fail and the third try finds 13.
      const uint8_t next = codes[2 * i + 2];
      if (c == '1' && (next == '3' || next == '5' || next == '8')) {
        Field_SetType(ctx, l, kFieldMobile);
        break;
      }
    }
  }
  return 0;
}

namespace {

bool DigitLike(uint8_t b) {
  return b == 'o' || b == 'O' || b == 'q' || b == 'g' || b == 'l' || b == 'I' || b == 'S' || b == 'z' ||
         b == 'Z';
}
bool DialMark(uint8_t b) { return b == ' ' || b == '-' || b == '(' || b == ')' || b == '+' || b == '.' || b == '/'; }

// A number line whatever its label was read as: at most three label
// characters before a ':' or ';', then digits and dial marks only, with
// at most two letters that look like digits, each beside a digit; 7 to
// 15 digits.
bool PhoneForm(const FieldContext& ctx, const FieldLine& l) {
  if (l.vertical || l.wideCount > 2 || l.digitCount < 7) return false;
  const uint8_t* codes = ctx.codes + 2 * l.firstChar;
  const int n = l.charCount;
  // Stays 0 when no colon or semicolon is among the first four characters; the whole line must
  // then pass as a number.
  int from = 0;
  for (int i = 0; i < std::min(n, 4); ++i) {
    const uint8_t b = Field_Byte(codes + 2 * i);
    if (b == ':' || b == ';' || Field_Is(codes + 2 * i, 0xA3, 0xBA) || Field_Is(codes + 2 * i, 0xA3, 0xBB)) {
      from = i + 1;
      break;
    }
  }
  int digits = 0, alike = 0;
  for (int i = from; i < n; ++i) {
    const uint8_t* c = codes + 2 * i;
    const uint8_t b = Field_Byte(c);
    if (Field_IsWide(c)) return false;
    if (Field_IsDigit(b)) {
      ++digits;
    } else if (DigitLike(b)) {
      // A look-alike counts only next to a real digit on the number side of the label, so two of
      // them in a row need a digit on their outer sides.
      const bool beside = (i > from && Field_IsDigit(Field_Byte(c - 2))) || (i + 1 < n && Field_IsDigit(Field_Byte(c + 2)));
      if (!beside || ++alike > 2) return false;
    } else if (!DialMark(b)) {
      return false;
    }
  }
  return digits >= 7 && digits <= 15 && 3 * alike < digits;
}

}  // namespace

// Serves only when the card has no phone line: meeting one ends the call before anything is
// changed. Otherwise the topmost line in phone form, and the leftmost among equals, becomes the
// phone.
int32_t Field_PhoneByForm(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  int best = -1;
  for (int k = 0; k < ctx->lineCount; ++k) {
    const FieldLine& l = LineAt(ctx, k);
    if (l.type == kFieldPhone) return 0;
    // An address with at most two letters is also open to retyping, as a bare number may have
    // ended up there.
    const bool open = l.type < 0 || l.type == kFieldOther || l.type == kFieldNumber ||
                      (l.type == kFieldAddress && l.letterCount <= 2);
    // Type -116 is negative and would pass as open, so it is ruled out by itself.
    if (l.type == -116 || !open || !PhoneForm(*ctx, l)) continue;
    const FieldLine* b = best < 0 ? nullptr : &LineAt(ctx, best);
    if (b == nullptr || l.box.top < b->box.top || (l.box.top == b->box.top && l.box.left < b->box.left)) best = k;
  }
  if (best >= 0) Field_SetType(ctx, LineAt(ctx, best), kFieldPhone);
  return 0;
}
