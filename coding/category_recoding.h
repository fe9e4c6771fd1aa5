// Codes other records with the categories of an earlier coding (what a
// fitted estimator keeps), so that a category has the code it had then:
// the records are coded on their own first (CodeColumns, CodeKeyColumn),
// then each column's codes are translated through the category strings.
// A missing value stays 0; a category the earlier coding did not have gets
// the code the method can take for "none of the fitted categories".
#pragma once

#include <string>
#include <vector>

#include "coding/table_coding.h"

enum class UnseenCategory {
  kNoItem,         // 0, as a missing value: Korvath's items, where it is no item
  kCodeOfItsOwn,   // one past the column's categories: Selbrin's, where it counts 0
};

// `fresh` with its codes translated into `categories` (categories[j] the
// strings of matrix column j, code c - 1 at entry c - 1), which the result
// carries. REQUIRES: fresh has as many matrix columns as categories has.
CategoryCoding RecodeWithCategories(const CategoryCoding& fresh,
                                    const std::vector<std::vector<std::string>>& categories,
                                    UnseenCategory unseen);
