// Stand-in for the address block assembly, kept until it is built: the
// address line alone becomes the type-5 record.
#include "card/fields/RecordWriting.h"

int32_t Field_BuildAddress(FieldRecord* record, FieldContext& ctx, FieldLine& line) {
  if (record == nullptr) return kCardBadArgument;
  Field_CopyLineToRecord(record, ctx, line, kFieldAddress);
  return 0;
}
