/*
 * Runs the field stage for one card: the recognised text is prepared in place, a heap context is
 * built from it, and a fixed chain of steps works on that context until the card fields are
 * written. A negative code from any link ends the chain and reaches the caller, while other
 * results become 0. The exported entry checks its arguments first and turns a failed allocation
 * into a return code.
 */
#include <memory>
#include <new>

#include "CardStages.h"
#include "fields/Fields.h"

namespace {

int32_t Classify(CharBuffer* result, CardField* fields, uint16_t* count, const CardBox* rect,
                 int16_t width, int16_t height, int32_t language) {
  Card_DropLeadingMarks(result);
  if (const int32_t code = Card_SplitRecognisedLines(result); code < 0) return code;
  // Tested after both calls above, so they receive the buffer even when it holds no characters.
  if (result->chars == nullptr || result->codes == nullptr || result->count == 0)
    return kCardUnsupported;
  // Not cleared: every field is written before it is read.
  std::unique_ptr<FieldContext> ctx(new (std::nothrow) FieldContext);
  if (!ctx) return kCardNoMemory;
  using Step = int32_t (*)(FieldContext*);
  int32_t code = Card_BuildFieldContext(result, ctx.get(), rect, width, height, language);
  // After a negative code the remaining steps and the write are skipped, which leaves fields
  // untouched and *count at the 0 set by the entry.
  for (Step step : {Field_ScoreLines, Field_StripLabels, Field_CleanByType})
    if (code >= 0) code = step(ctx.get());
  if (code >= 0) code = Card_WriteCardFields(fields, count, ctx.get());
  return code < 0 ? code : 0;
}

}  // namespace

int32_t Card_ClassifyFields(CharBuffer* result, CardField* fields, uint16_t* count,
                            const CardBox* rect, int16_t width, int16_t height, int32_t language) {
  if (result == nullptr || width < 1 || height < 1) return kCardBadArgument;
  if (count == nullptr || fields == nullptr) return kCardBadArgument;
  *count = 0;
  try {
    return Classify(result, fields, count, rect, width, height, language);
  } catch (const std::bad_alloc&) {
    // A work buffer of a step.
    *count = 0;
    return kCardNoMemory;
  }
}
