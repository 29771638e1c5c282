#pragma once

#include <gtest/gtest.h>

#include <string>

#include "guarded_text.h"

namespace kelpa::testing {

// Runs a check with the text ending on the last readable byte and again starting on the first,
// so a read past the terminator or before the text's start faults.
template <typename Check>
void InBothLayouts(const std::string& bytes, Check check) {
  {
    SCOPED_TRACE("text ends at an inaccessible page");
    check(GuardedText::EndingAtGuard(bytes));
  }
  {
    SCOPED_TRACE("text starts after an inaccessible page");
    check(GuardedText::StartingAtGuard(bytes));
  }
}

}  // namespace kelpa::testing
