// The checks of one end-to-end case's result, shared by every batch that runs cases of the table.
#pragma once

#include "e2e/case_batch.h"
#include "e2e/e2e_case.h"

namespace sfx::e2e {

// Everything the case expects of its run on the platform, as GoogleTest failures.
void CheckCase(Platform platform, const E2eCase& c, const CaseResult& result);

}  // namespace sfx::e2e
