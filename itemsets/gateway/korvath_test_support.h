// Helpers for the Korvath tests: a scratch current folder (run logs land in
// the current folder), reading files back, and keeping the miner's progress
// lines off the test output while a test looks at them.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/gateway_args.h"
#include "host/standalone/standalone_host.h"
#include "itemsets/gateway/score_result.h"
#include "itemsets/gateway/tessar_apriori_data_provider.h"
#include "itemsets/mining/mining_memory_budget.h"

namespace korvath_test {

// Makes a fresh folder the current one; goes back and removes it after.
class ScratchFolder {
 public:
  ScratchFolder() {
    char templ[] = "/tmp/korvath-test-XXXXXX";
    if (mkdtemp(templ) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
    char* previous = getcwd(nullptr, 0);
    previous_ = previous;
    free(previous);
    if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
  }
  ~ScratchFolder() {
    if (chdir(previous_.c_str()) != 0) return;
    const std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) std::perror("rm");
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  std::string path_;
  std::string previous_;
};

// The names of the current folder's entries that start with `prefix`, sorted.
inline std::vector<std::string> FilesStartingWith(const std::string& prefix) {
  std::vector<std::string> names;
  DIR* folder = opendir(".");
  if (folder == nullptr) return names;
  while (dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  closedir(folder);
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sends the process's standard output to a file while alive; Text() is what
// arrived so far.
class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    char templ[] = "/tmp/korvath-stdout-XXXXXX";
    const int file = mkstemp(templ);
    if (file < 0) throw std::runtime_error("mkstemp failed");
    path_ = templ;
    saved_ = dup(1);
    dup2(file, 1);
    close(file);
  }
  ~StdoutCapture() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    unlink(path_.c_str());
  }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  std::string Text() const {
    std::fflush(stdout);
    return ReadFile(path_);
  }

 private:
  std::string path_;
  int saved_ = -1;
};

// What one direct run of a scoring routine left behind.
struct Scored {
  bool ran = false;
  int32_t recordCount = 0;
  int32_t attributeCount = 0;
  bool arrays = false;  // the result held score and flag arrays
  std::vector<double> scores;
  std::vector<int32_t> flags;
  std::string log;  // the one run log in the folder, if any
  std::vector<std::string> logNames;
  long leakedBlocks = 0;  // host blocks the run left live
};

using Scorer = bool (*)(ScoreResult&, TessarAprioriDataProvider&, double, int32_t, uint64_t);

// Runs `scorer` over `matrix` in a scratch folder, with the miner's progress
// kept off the test output and the record fields preset to -7 so that a
// routine that leaves them alone shows it. Counts the host blocks that the
// run (result record, provider, routine) leaves live. `threads` is the
// result record's thread count.
inline Scored RunScorer(Scorer scorer, const mxArray* matrix, double minimumFrequency, int32_t k,
                        bool logEnabled, const char* logPrefix, int threads = 1) {
  ScratchFolder folder;
  Scored scored;
  const size_t n = mxGetM(matrix);
  scored.scores.reserve(n);
  scored.flags.reserve(n);
  const mxArray* inputs[] = {matrix};
  const GatewayArgs args{0, nullptr, 1, inputs};
  {
    StdoutCapture progress;
    const long liveBefore = standalone::LiveBlocks();
    {
      ScoreResult result;
      result.recordCount = -7;
      result.attributeCount = -7;
      result.logEnabled = logEnabled;
      result.threads = threads;
      TessarAprioriDataProvider provider(standalone::ViewOf(args.prhs[0]));
      scored.ran = scorer(result, provider, minimumFrequency, k, DefaultMiningMemoryBudget());
      scored.recordCount = result.recordCount;
      scored.attributeCount = result.attributeCount;
      scored.arrays = result.HasArrays();
      if (!result.scores.empty() && !result.flags.empty()) {
        scored.scores = result.scores;
        scored.flags = result.flags;
      }
    }
    scored.leakedBlocks = standalone::LiveBlocks() - liveBefore;
  }
  scored.logNames = FilesStartingWith(logPrefix);
  if (scored.logNames.size() == 1) scored.log = ReadFile(scored.logNames[0]);
  return scored;
}

}  // namespace korvath_test
