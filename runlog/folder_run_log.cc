/*
 * Passes each log call on to an own RunLog that opens its files in the given folder.
 */
#include "runlog/folder_run_log.h"

#include <climits>
#include <utility>

FolderRunLog::FolderRunLog(std::string folder, TextSink* notices) : folder_(std::move(folder)) {
  // The null sink leaves file_ to write files itself, with notices for its failures.
  file_.Route(notices, nullptr);
}

void FolderRunLog::Begin(const char* word) { file_.OpenIn(folder_.c_str(), word); }

void FolderRunLog::Write(std::string_view text) {
  // In pieces an int can count.
  while (!text.empty()) {
    const size_t piece = text.size() < INT_MAX ? text.size() : INT_MAX;
    file_.Printf("%.*s", static_cast<int>(piece), text.data());
    text.remove_prefix(piece);
  }
}

void FolderRunLog::End() { file_.Close(); }
