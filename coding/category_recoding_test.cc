// Other records coded with a fit's categories keep the fit's codes; what
// the fit did not see is no item for Korvath, a code of its own for Selbrin.
#include "coding/category_recoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Rows final : public CategoryTable {
 public:
  explicit Rows(std::vector<std::vector<std::string>> rows) : rows_(std::move(rows)) {}
  size_t CategoryRows() const override { return rows_.size(); }
  std::string_view CategoryCell(size_t row, size_t column) const override {
    return rows_[row][column];
  }

 private:
  std::vector<std::vector<std::string>> rows_;
};

TEST(CategoryRecoding, KnownCategoriesKeepTheirCodesUnseenOnesAsTheMethodNeeds) {
  const CategoryCoding fitted = CodeColumns(Rows({{"y", "n"}, {"n", ""}, {"y", "y"}}), {0, 1});
  // fitted: column 0 {y: 1, n: 2}, column 1 {n: 1, y: 2}.
  const CategoryCoding fresh =
      CodeColumns(Rows({{"n", "maybe"}, {"", "y"}, {"x", "n"}, {"y", "maybe"}}), {0, 1});
  struct Case {
    UnseenCategory unseen;
    std::vector<double> codes;  // column-major
  };
  const Case cases[] = {
      {UnseenCategory::kNoItem, {2, 0, 0, 1, 0, 2, 1, 0}},
      {UnseenCategory::kCodeOfItsOwn, {2, 0, 3, 1, 3, 2, 1, 3}},
  };
  for (const Case& c : cases) {
    const CategoryCoding recoded = RecodeWithCategories(fresh, fitted.categories, c.unseen);
    EXPECT_EQ(recoded.codes.values, c.codes);
    EXPECT_EQ(recoded.categories, fitted.categories);
    EXPECT_EQ(recoded.codes.rows, 4u);
  }
  // Item numbers then follow the fit's columns: "y" of column 1 is item 4.
  const CodedMatrix items =
      ItemNumbers(RecodeWithCategories(fresh, fitted.categories, UnseenCategory::kNoItem));
  EXPECT_EQ(items.values, (std::vector<double>{2, 0, 0, 1, 0, 4, 3, 0}));
}

}  // namespace
