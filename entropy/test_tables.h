// Helpers for the Selbrin tests: small tables written row by row, a scratch
// folder to catch run logs in, and reading files back.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "entropy/categorical_data_set.h"

namespace selbrintest {

// A table of entries written row by row, held column-major as the data set
// reads it.
struct Table {
  Table(uint32_t rowCount, uint32_t columnCount, std::initializer_list<double> rowMajor)
      : Table(rowCount, columnCount, std::vector<double>(rowMajor)) {}
  Table(uint32_t rowCount, uint32_t columnCount, const std::vector<double>& rowMajor)
      : rows(rowCount), columns(columnCount), entries(rowMajor.size()) {
    EXPECT_EQ(rowMajor.size(), static_cast<size_t>(rows) * columns);
    for (uint32_t i = 0; i < rows; ++i) {
      for (uint32_t j = 0; j < columns; ++j) {
        entries[i + static_cast<size_t>(j) * rows] = rowMajor[i * columns + j];
      }
    }
  }

  void BindTo(CategoricalDataSet& dataSet) const { dataSet.Bind(entries.data(), rows, columns); }

  uint32_t rows;
  uint32_t columns;
  std::vector<double> entries;  // column-major
};

inline std::vector<int32_t> FlagsOf(const CategoricalDataSet& dataSet) {
  return dataSet.flags;
}

// Flags with ones at the given records.
inline std::vector<int32_t> Ones(uint32_t n, std::initializer_list<uint32_t> records) {
  std::vector<int32_t> flags(n, 0);
  for (const uint32_t r : records) flags.at(r) = 1;
  return flags;
}

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh folder made current for the life of the object, then removed
// with the files left in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/selbrin-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    path_ = made == nullptr ? "" : made;
    char previous[4096];
    previous_ = getcwd(previous, sizeof previous) == nullptr ? "/" : previous;
    EXPECT_EQ(chdir(path_.c_str()), 0);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    for (const std::string& name : Files()) unlink((path_ + "/" + name).c_str());
    if (chdir(previous_.c_str()) != 0) return;
    rmdir(path_.c_str());
  }

  // The names of the files in the folder, in no particular order.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    if (DIR* folder = opendir(path_.c_str())) {
      while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(folder);
    }
    return names;
  }
  void Clear() const {
    for (const std::string& name : Files()) unlink((path_ + "/" + name).c_str());
  }

 private:
  std::string path_;
  std::string previous_;
};

// True when `name` is "<word>Www Mmm dd hhmmss yyyy.txt", the day of month
// right-aligned in its field (a blank before a one-digit day).
inline bool IsRunLogName(const std::string& name, const std::string& word) {
  if (name.compare(0, word.size(), word) != 0) return false;
  const std::string rest = name.substr(word.size());
  // @: letter, #: digit, ?: blank or digit.
  const std::string shape = "@@@ @@@ ?# ###### ####.txt";
  if (rest.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(rest[i]);
    bool fits = c == static_cast<unsigned char>(shape[i]);
    if (shape[i] == '@') fits = isalpha(c) != 0;
    if (shape[i] == '#') fits = isdigit(c) != 0;
    if (shape[i] == '?') fits = c == ' ' || isdigit(c) != 0;
    if (!fits) return false;
  }
  return true;
}

}  // namespace selbrintest
