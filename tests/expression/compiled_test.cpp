// The compiled form against the module as the text is read.
#include "expression/compiled.h"

#include <gtest/gtest.h>

#include "expression/expression.h"

namespace {

TEST(Compiled, Placeholder) { EXPECT_EQ(CompiledFunction("sin(").value(0.0), composite2("sin(", 0.0)); }

}  // namespace
