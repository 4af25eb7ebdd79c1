/*
 * Turns the typed lines of a card into its output fields, type by type. The work records' text and
 * class pointers lead straight into the caller's fields, so building and finishing a record
 * already writes the output; only box and type are copied at the end. Each line is built in the
 * first free slot, passed through Field_FinishRecord, and the slot index moves on by the number of
 * records that came out. A failure therefore has to wipe the fields.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "fields/Fields.h"
#include "fields/RecordWriting.h"
#include "fields/TextCoding.h"

const uint8_t* Field_OutputCodes(const FieldContext& ctx) {
  return ctx.traditional ? ctx.altCodes : ctx.codes;
}

namespace {

// The width of -1 marks a character without a place on the card, which RecordTakeTail and
// RecordCutAt skip when they look for an edge.
constexpr CharBox kSeparatorBox{-1, -1, -1, -1, -1};

void AppendLineChars(FieldRecord* r, const FieldContext& ctx, const FieldLine& l, int type) {
  const uint8_t* codes = Field_OutputCodes(ctx);
  int gap = 1;
  for (int i = 0; i < l.charCount; ++i) {
    const int at = l.firstChar + i;
    RecordAppend(*r, codes[2 * at], codes[2 * at + 1], ctx.classes[at], ctx.charBoxes[at]);
    if (type == kFieldPostcode || type == kFieldMessenger || i + 1 >= l.charCount) continue;
    while (gap <= l.gapCount && l.gapTable[gap] - gap < i) ++gap;
    // Entry gap of the 1-based table holds gap plus the index of the character before the gap, so
    // a value of 8 in entry 2 means a separator after character 6.
    if (gap > l.gapCount || l.gapTable[gap] - gap != i) continue;
    ++gap;
    uint8_t separator = ' ';
    if (type == kFieldEmail || type == kFieldWeb) {
      // In e-mail and web text a gap becomes a dot only between two letters; next to anything else
      // it is ignored.
      const bool letters = Field_IsLetter(Field_Byte(codes + 2 * at)) &&
                           Field_IsLetter(Field_Byte(codes + 2 * (at + 1)));
      if (!letters) continue;
      separator = '.';
    }
    RecordAppend(*r, separator, 0, 'A', kSeparatorBox);
  }
}

}  // namespace

void Field_CopyLineToRecord(FieldRecord* r, const FieldContext& ctx, const FieldLine& l, int type) {
  r->box = l.box;
  r->type = type;
  r->vertical = l.vertical;
  r->pieceCount = 1;
  r->pieces[0] = l.box;
  RecordTerminate(*r, 0);
  AppendLineChars(r, ctx, l, type);
}

void Field_SpacePhoneGaps(const FieldContext& ctx, FieldLine& l) {
  const uint8_t* codes = Field_OutputCodes(ctx) + 2 * l.firstChar;
  const CharBox* box = ctx.charBoxes + l.firstChar;
  const int n = l.charCount;
  const auto alnum = [&](int i) {
    const uint8_t b = Field_Byte(codes + 2 * i);
    return Field_IsLetter(b) || Field_IsDigit(b);
  };
  const auto open = [&](int i) { return Field_Byte(codes + 2 * i) == '('; };
  int widthSum = 0, widthN = 0, gapSum = 0, gapN = 0;
  for (int i = 0; i + 1 < n; ++i) {
    if (alnum(i) || open(i + 1)) {
      widthSum += box[i].width;
      ++widthN;
    }
    const int g = box[i + 1].left - box[i].left - box[i].width;
    // Breaks as wide as the text is high would raise the mean, so they are left out of it.
    if (g < l.textHeight) {
      gapSum += g;
      ++gapN;
    }
  }
  const int W = widthN > 0 ? (widthSum + widthN / 2) / widthN : static_cast<int>(0.6 * l.textHeight);
  const int G = gapN > 0 ? (gapSum + gapN / 2) / gapN : l.textHeight;
  // With a mean width of 10, a mean gap of 2 gives max(6, 8) = 8 and a mean gap of 4 gives 12; a
  // separator needs a gap above that.
  const int T = std::max(static_cast<int>(3 * G + 0.5), static_cast<int>(0.8 * W));
  l.gapCount = 0;
  l.gapTable[0] = -1;
  for (int i = 0; i + 1 < n && l.gapCount < kMaxGaps; ++i) {
    const int g = box[i + 1].left - box[i].left - box[i].width;
    if (g > T && alnum(i) && (alnum(i + 1) || open(i + 1))) {
      ++l.gapCount;
      l.gapTable[l.gapCount] = static_cast<int16_t>(l.gapCount + i);
    }
  }
  // The closing entry points at the last character: with n 11 and 2 gaps, entry 3 is 13, and 13 -
  // 3 = 10. The table therefore needs room for kMaxGaps + 2 entries.
  l.gapTable[l.gapCount + 1] = static_cast<int16_t>(n + l.gapCount);
}

void Field_AppendExtension(FieldRecord* r, const FieldContext& ctx, const FieldLine& phone) {
  Field_CopyLineToRecord(r, ctx, phone, kFieldPhone);
  if (phone.linkedLine < 0 || phone.linkedLine >= ctx.lineCount) return;
  const FieldLine& ext = ctx.lines[static_cast<size_t>(phone.linkedLine)];
  if (2 * RecordLength(*r) + 1 + ext.charCount >= 256) return;
  RecordAppend(*r, 'p', 0, 'a', kSeparatorBox);
  const uint8_t* codes = Field_OutputCodes(ctx);
  for (int i = ext.firstChar; i < ext.firstChar + ext.charCount; ++i)
    RecordAppend(*r, codes[2 * i], codes[2 * i + 1], ctx.classes[i], ctx.charBoxes[i]);
}

int32_t Card_WriteCardFields(CardField* fields, uint16_t* count, FieldContext* ctx) {
  if (count != nullptr) *count = 0;
  if (fields == nullptr || count == nullptr || ctx == nullptr) return kCardBadArgument;
  std::unique_ptr<FieldRecord[]> work(new (std::nothrow) FieldRecord[kCardMaxFields]);
  if (!work) return kCardNoMemory;
  for (int k = 0; k < kCardMaxFields; ++k) {
    std::memset(&work[k], 0, sizeof(FieldRecord));
    work[k].text = fields[k].text;
    work[k].classes = fields[k].classes;
  }
  int produced = 0;
  int32_t code = 0;
  // Two passes for names (Chinese first), then one per type.
  for (int pass = -1; pass < kFieldTypes && code >= 0; ++pass) {
    const int type = pass < 0 ? kFieldName : pass;
    for (int k = 0; k < ctx->lineCount && code >= 0; ++k) {
      FieldLine& l = ctx->lines[static_cast<size_t>(k)];
      if (l.type != type || produced >= kCardMaxFields) continue;
      // Pass -1 takes the name lines with chineseLine 1 and the pass for kFieldName the rest, so
      // no name line is written twice.
      if (type == kFieldName && (l.chineseLine == 1) != (pass < 0)) continue;
      if (type == kFieldPhone && l.lineMark == -17) continue;
      FieldRecord* r = &work[produced];
      if (type == kFieldAddress) {
        code = Field_BuildAddress(r, *ctx, l);
        if (code < 0) break;
      } else {
        // The gaps are measured from left edges and widths, which suits horizontal lines only.
        if (type >= kFieldPhone && type <= kFieldMobile && !l.vertical) Field_SpacePhoneGaps(*ctx, l);
        if (type == kFieldPhone && l.lineMark == 17) Field_AppendExtension(r, *ctx, l);
        else Field_CopyLineToRecord(r, *ctx, l, type);
      }
      RecordRun run{work.get(), produced, 1, ctx->traditional};
      code = Field_FinishRecord(&run);
      // A count of 0 leaves produced where it is, so the next line reuses the slot.
      if (code >= 0) produced += run.count;
      // Address lines the block left over start a record of their own.
      if (type == kFieldAddress && l.type == kFieldAddress) --k;
    }
  }
  if (code < 0) {
    for (int k = 0; k < kCardMaxFields; ++k) {
      std::memset(fields[k].text, 0, sizeof fields[k].text);
      std::memset(fields[k].classes, 0, sizeof fields[k].classes);
    }
    return code;
  }
  for (int k = 0; k < produced; ++k) {
    fields[k].left = work[k].box.left;
    fields[k].top = work[k].box.top;
    fields[k].right = work[k].box.right;
    fields[k].bottom = work[k].box.bottom;
    fields[k].type = work[k].type;
    fields[k].reserved = 0;
  }
  // Slots a dropped record used stay empty.
  for (int k = produced; k < kCardMaxFields; ++k)
    if (work[k].pieceCount != 0) {
      // pieceCount was zeroed at the start and is set when a line is copied, so a non-zero value
      // here shows a slot that was written to.
      std::memset(fields[k].text, 0, sizeof fields[k].text);
      std::memset(fields[k].classes, 0, sizeof fields[k].classes);
    }
  *count = static_cast<uint16_t>(produced);
  return 0;
}
