/*
 * Pins the exact wording that refusals use for arrays and numbers. One test runs a table of
 * standalone host arrays through DescribeArray, the other passes finite and non-finite values to
 * FormatNumber. A changed article, qualifier order or noun shows up as a string mismatch.
 */
#include "host/array_description.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "host/standalone/standalone_host.h"

namespace {

using standalone::Array;

// The rows with 8, 11, 18 and 18000 expect "an"; 110 and 1800 start with the same digits but are
// read "one hundred" and "one thousand", so they expect "a".
TEST(ArrayDescription, GivesSizeComplexitySparsityAndClassWithTheRightArticle) {
  struct Case {
    Array array;
    const char* expected;
  };
  Case cases[] = {
      {standalone::OfClass(mxINT32_CLASS, {3, 4}), "a 3x4 int32 matrix"},
      {standalone::OfClass(mxDOUBLE_CLASS, {8, 2}), "an 8x2 double matrix"},
      {standalone::OfClass(mxUINT8_CLASS, {11, 3}), "an 11x3 uint8 matrix"},
      {standalone::OfClass(mxLOGICAL_CLASS, {18, 1}), "an 18x1 logical matrix"},
      {standalone::OfClass(mxDOUBLE_CLASS, {18000, 1}), "an 18000x1 double matrix"},
      {standalone::OfClass(mxDOUBLE_CLASS, {110, 1}), "a 110x1 double matrix"},
      {standalone::OfClass(mxDOUBLE_CLASS, {1800, 1}), "a 1800x1 double matrix"},
      {standalone::OfClass(mxDOUBLE_CLASS, {4, 2, 2}), "a 4x2x2 double array"},
      {standalone::OfClass(mxSINGLE_CLASS, {1, 2}, mxCOMPLEX), "a 1x2 complex single matrix"},
      {standalone::SparseDouble(4, 2), "a 4x2 sparse double matrix"},
      {standalone::OfClass(mxCELL_CLASS, {0, 0}), "an empty 0x0 cell array"},
      {standalone::Text("ab"), "a 1x2 char array"},
      {standalone::OfClass(mxFUNCTION_CLASS, {1, 1}), "a function handle"},
      {Array(), "nothing"},
  };
  for (const Case& c : cases) {
    // The std::string copies the text while the returned temporary is alive and makes the
    // comparison go by characters.
    EXPECT_EQ(std::string(DescribeArray(c.array.get()).text), c.expected);
  }
}

// 2147483648 is one above the largest int32_t and must appear in full, because ReadTruncatedInt
// quotes such values when it refuses them. 1e300 needs more than 15 digits and so switches to
// exponent form.
TEST(ArrayDescription, WritesNumbersAsMatlabDoes) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(std::string(FormatNumber(std::numeric_limits<double>::quiet_NaN()).text), "NaN");
  EXPECT_EQ(std::string(FormatNumber(inf).text), "Inf");
  EXPECT_EQ(std::string(FormatNumber(-inf).text), "-Inf");
  EXPECT_EQ(std::string(FormatNumber(2147483648.0).text), "2147483648");
  EXPECT_EQ(std::string(FormatNumber(-0.25).text), "-0.25");
  EXPECT_EQ(std::string(FormatNumber(1e300).text), "1e+300");
}

}  // namespace
