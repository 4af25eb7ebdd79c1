// The output of a settled ring slot: its ResultChar, the hand-over of a
// finished line's characters, the space before it and the line text that
// the progress callback receives.
#pragma once

#include "recog/WorkContext.h"

namespace sylla32 {

// Returns 1, or -1 when no result character could be allocated (the pending
// characters are freed and ctx->failed is set).
int EmitRingChar(int slot, WorkContext* ctx);
// Gives the pending characters to the waiting line, if one waits.
void HandPendingToLine(WorkContext* ctx);
// Reports text, then a line feed, through the progress callback of ctx.
void ReportLineText(WorkContext* ctx, char* text);
// Stands in for a null progress callback.
void NoLineProgress(char* text);

}  // namespace sylla32
