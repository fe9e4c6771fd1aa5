// FolderRunLog: the run logs of a call as files in a folder the caller
// names instead of the current one, created there as RunLog creates them
// in the current folder: new files under the same names ("avf Tue Dec 22
// 114205 2026.txt", then " (2)" and so on when taken). A file that cannot
// be created or written is reported to the notices sink as RunLog reports
// its own files, and the run goes on.
#pragma once

#include <string>
#include <string_view>

#include "core/text_sink.h"
#include "runlog/run_log.h"

class FolderRunLog final : public RunLogSink {
 public:
  // Neither the folder's existence nor `notices` (null: none) is checked.
  FolderRunLog(std::string folder, TextSink* notices);

  void Begin(const char* word) override;
  void Write(std::string_view text) override;
  void End() override;

 private:
  std::string folder_;
  RunLog file_;
};
