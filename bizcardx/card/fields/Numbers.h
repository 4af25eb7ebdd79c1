// Clean-up and splitting of phone, fax, mobile and postcode records. Each
// step works on the records of one line and removes the characters it
// marked deleted; 0 or 0x80000002 for a missing run.
#pragma once

#include <cstdint>

#include "fields/RecordText.h"

int32_t Field_MarkExtensions(RecordRun* run);
int32_t Field_FixDigitConfusions(RecordRun* run);
int32_t Field_DropParentheses(RecordRun* run);
int32_t Field_SplitAtPunctuation(RecordRun* run);
int32_t Field_SplitAtSpaces(RecordRun* run);
int32_t Field_SplitAtSlash(RecordRun* run);
int32_t Field_SplitMobilesAtSlashes(RecordRun* run);
int32_t Field_ExtensionAfterDash(RecordRun* run);
int32_t Field_KeepDialChars(RecordRun* run);
int32_t Field_DropShortRecords(RecordRun* run);

// The chains of types 6 and 8 to 11.
int32_t Field_CleanPostcode(RecordRun* run);
int32_t Field_CleanPhone(RecordRun* run);
int32_t Field_CleanHomePhone(RecordRun* run);
int32_t Field_CleanFax(RecordRun* run);
int32_t Field_CleanMobile(RecordRun* run);
