/*
 * Re-expresses a freshly coded table in the codes of a given category list, matching by string, so
 * that equal values get equal codes in both.
 */
#include "coding/category_recoding.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>

CategoryCoding RecodeWithCategories(const CategoryCoding& fresh,
                                    const std::vector<std::vector<std::string>>& categories,
                                    UnseenCategory unseen) {
  CategoryCoding coding;
  coding.sourceColumns = fresh.sourceColumns;
  coding.categories = categories;
  coding.codes = fresh.codes;
  CodedMatrix& codes = coding.codes;
  std::unordered_map<std::string_view, uint32_t> codeOf;
  std::vector<double> translation;
  for (size_t j = 0; j < codes.columns; ++j) {
    codeOf.clear();
    const std::vector<std::string>& names = coding.categories[j];
    for (size_t c = 0; c < names.size(); ++c) {
      // A string listed twice keeps its first code.
      codeOf.try_emplace(names[c], static_cast<uint32_t>(c + 1));
    }
    // Unless unseen strings are to be no item, they share one code past the list: 3 when the
    // column has 2 categories.
    const double none = unseen == UnseenCategory::kNoItem ? 0.0 : names.size() + 1.0;
    const std::vector<std::string>& freshNames = fresh.categories[j];
    // Entry 0 stays 0, so missing values stay missing.
    translation.assign(freshNames.size() + 1, 0.0);
    for (size_t c = 0; c < freshNames.size(); ++c) {
      const auto found = codeOf.find(freshNames[c]);
      translation[c + 1] = found != codeOf.end() ? found->second : none;
    }
    double* column = codes.values.data() + j * codes.rows;
    for (size_t i = 0; i < codes.rows; ++i) {
      // If z is fresh code 1 but second in the list, translation[1] is 2.
      column[i] = translation[static_cast<size_t>(column[i])];
    }
  }
  return coding;
}
