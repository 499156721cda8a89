// The extended records behind the end marker, read strictly forward through RecordHandle between
// members: at most one comment record is pending, shown when its member index comes up.
#pragma once

#include "run/run_context.h"

namespace sfx {

// Reads up to the next comment record, passing over records of other types; leaves nothing pending
// when the records have ended.
void NextExtRecord(RunContext& run);

// Shows the pending comment when its index is CommentIndex, then advances CommentIndex.
void ShowComment(RunContext& run);

}  // namespace sfx
