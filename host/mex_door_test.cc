/*
 * Checks how InCallTerms rewrites core messages, with one table row for each situation: the phrase
 * at the start, inside the text, without a name in the call, or no subject at all.
 */
#include "host/mex_door.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MexDoor, ACoreRefusalTakesTheCallsNameOfItsSubject) {
  // The null stands for a call without a minimum support input; the "no name in this call" row
  // depends on it.
  const CallInputNames names{"input 1 (the data matrix)", nullptr, "input 2 (k)"};
  struct Case {
    const char* name;
    Refusal refusal;
    const char* expected;
  };
  // The expected texts keep their final line break, since InCallTerms does not trim it;
  // RefuseInput does that later.
  const Case cases[] = {
      {"subject first",
       Refusal{RefusalKind::kOutlierCount, "k must be 3 or less, got 4\n", RefusalSubject::kK},
       "input 2 (k) must be 3 or less, got 4\n"},
      {"subject inside, a word only",
       Refusal{RefusalKind::kInput, "kept as is: the k here is wrong\n", RefusalSubject::kK},
       "kept as is: the input 2 (k) here is wrong\n"},
      {"phrase in the middle",
       Refusal{RefusalKind::kInput, "too wide; the input matrix has 67\n", RefusalSubject::kTable},
       "too wide; input 1 (the data matrix) has 67\n"},
      {"no name in this call",
       Refusal{RefusalKind::kInput, "the minimum support must be ...\n",
               RefusalSubject::kMinimumSupport},
       "the minimum support must be ...\n"},
      {"no subject", Refusal{RefusalKind::kInput, "k and the input matrix\n"},
       "k and the input matrix\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(InCallTerms(c.refusal, names).text), c.expected) << c.name;
  }
}

}  // namespace
