// Loads a .mexw64 module as MATLAB does (LoadLibrary, then its exports by
// name) over the stand-in host DLLs, and calls its mexFunction once:
//
//   mex_module_driver MODULE.mexw64 MATRIX.csv RESULT.csv NLHS [SCALAR...]
//
// The first input is the matrix of MATRIX.csv (rows of numbers, as
// korvath-outliers --write-matrix writes them), the others are the scalars.
// Writes "record,flag[,score]" and a line per record into RESULT.csv, as
// korvath-outliers does (the score with NLHS = 3), so that both compare byte
// for byte; standard output keeps what the module prints (the miner's
// progress). Exit
// status: 0 done, 1 the call raised its host error (on standard error), 2 a
// wrong use or a module that does not load, 3 the call left mxMalloc blocks
// live or wrote past its outputs.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/standalone/standalone_host.h"

namespace {

using ApiVersion = void (*)(unsigned int*, unsigned int*);

bool ReadMatrix(const char* path, size_t& rows, size_t& columns, std::vector<double>& rowMajor) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string line;
  rows = 0;
  columns = 0;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::stringstream fields(line);
    std::string field;
    size_t count = 0;
    while (std::getline(fields, field, ',')) {
      rowMajor.push_back(field == "NaN" ? NAN : std::strtod(field.c_str(), nullptr));
      ++count;
    }
    if (rows > 0 && count != columns) return false;
    columns = count;
    ++rows;
  }
  return rows > 0;
}

void WriteNumber(std::FILE* out, double value) {
  if (std::isnan(value)) {
    std::fputs("NaN", out);
  } else if (std::isinf(value)) {
    std::fputs(value > 0 ? "Inf" : "-Inf", out);
  } else {
    std::fprintf(out, "%.17g", value);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: mex_module_driver MODULE.mexw64 MATRIX.csv RESULT.csv NLHS [SCALAR...]\n");
    return 2;
  }
  HMODULE module = LoadLibraryA(argv[1]);
  if (module == nullptr) {
    std::fprintf(stderr, "%s: LoadLibrary failed (error %lu)\n", argv[1], GetLastError());
    return 2;
  }
  auto entry = reinterpret_cast<standalone::Entry>(
      reinterpret_cast<void*>(GetProcAddress(module, "mexFunction")));
  auto version = reinterpret_cast<ApiVersion>(
      reinterpret_cast<void*>(GetProcAddress(module, "mexfilerequiredapiversion")));
  if (entry == nullptr || version == nullptr) {
    std::fprintf(stderr, "%s: no mexFunction or mexfilerequiredapiversion export\n", argv[1]);
    return 2;
  }
  unsigned int release = 0;
  unsigned int api = 0;
  version(&release, &api);
  if (api != 0x07300000u) {
    std::fprintf(stderr, "%s: API version %#x, expected 0x7300000\n", argv[1], api);
    return 2;
  }

  size_t rows = 0;
  size_t columns = 0;
  std::vector<double> values;
  if (!ReadMatrix(argv[2], rows, columns, values)) {
    std::fprintf(stderr, "%s: not a matrix of numbers\n", argv[2]);
    return 2;
  }
  const int nlhs = std::atoi(argv[4]);
  std::vector<standalone::Array> inputs;
  inputs.push_back(standalone::Matrix(rows, columns, values));
  for (int i = 5; i < argc; ++i) inputs.push_back(standalone::Scalar(std::strtod(argv[i], nullptr)));
  std::vector<const mxArray*> pointers;
  for (const standalone::Array& input : inputs) pointers.push_back(input.get());

  standalone::CallResult result = standalone::Call(entry, nlhs, pointers);
  if (result.failed) {
    std::fprintf(stderr, "%s: %s\n", result.errorIdentifier.c_str(), result.errorMessage.c_str());
    return 1;
  }
  if (result.leakedBlocks != 0 || result.outputOverrun) {
    std::fprintf(stderr, "the call left %ld blocks live%s\n", result.leakedBlocks,
                 result.outputOverrun ? " and wrote past its outputs" : "");
    return 3;
  }
  const std::vector<double> flags = result.outputs.at(0).Values();
  const bool scored = nlhs >= 3 && result.outputs.at(2);
  const std::vector<double> scores = scored ? result.outputs[2].Values() : std::vector<double>();
  std::FILE* out = std::fopen(argv[3], "wb");  // "\n" as the tool writes it
  if (out == nullptr) {
    std::fprintf(stderr, "%s: cannot create\n", argv[3]);
    return 2;
  }
  std::fputs(scored ? "record,flag,score\n" : "record,flag\n", out);
  for (size_t i = 0; i < flags.size(); ++i) {
    std::fprintf(out, "%zu,%d", i + 1, static_cast<int>(flags[i]));
    if (scored) {
      std::fputc(',', out);
      WriteNumber(out, scores.at(i));
    }
    std::fputc('\n', out);
  }
  return std::fclose(out) == 0 ? 0 : 2;
}
