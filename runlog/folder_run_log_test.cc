// Run logs routed into a named folder: the file has the name it would get
// in the current folder and holds the whole log; a taken name is never
// written over; a folder that cannot take it gives RunLog's one notice and
// nothing else; a path too long for the system is refused, never truncated
// into another file.
#include "runlog/folder_run_log.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A fresh temporary directory, removed with its files at the end. Tests declare it before the
// sink, so it is destroyed after it.
class Folder {
 public:
  Folder() {
    // mkdtemp fills in the X characters in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/folder-run-log-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~Folder() {
    // rmdir takes only an empty directory, so the files go first.
    for (const std::string& name : Names()) unlink((path + "/" + name).c_str());
    rmdir(path.c_str());
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (DIR* folder = opendir(path.c_str())) {
      while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(folder);
    }
    return names;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string path;
};

TEST(FolderRunLog, WritesTheLogIntoTheFolderUnderItsUsualName) {
  // The folder may be named with or without a closing slash.
  for (const char* ending : {"", "/"}) {
    Folder folder;
    StringSink notices;
    FolderRunLog sink(folder.path + ending, &notices);
    RunLog log;
    log.Route(&notices, &sink);
    log.Open("avf ");
    log.Printf("AVF Scores:\n\n");
    log.Printf("Point %d\n", 0);
    log.Close();
    const std::vector<std::string> names = folder.Names();
    ASSERT_EQ(names.size(), 1u) << ending;
    char expected[128];
    // The clock may move on between the making of the two names, so only the prefix and the length
    // are compared.
    RunLogFileName("avf ", 0, expected, sizeof expected);
    EXPECT_EQ(names[0].rfind("avf ", 0), 0u) << names[0];
    EXPECT_EQ(names[0].size(), std::string(expected).size()) << names[0];
    EXPECT_EQ(folder.Read(names[0]), "AVF Scores:\n\nPoint 0\n");
    EXPECT_EQ(notices.Text(), "");
  }
}

TEST(FolderRunLog, ATakenNameIsNeverWrittenOver) {
  Folder folder;
  StringSink notices;
  FolderRunLog sink(folder.path, &notices);
  // Quick starts with one word usually ask for the same time-stamped name, and all three texts
  // must survive that.
  for (const char* text : {"first", "second", "third"}) {
    sink.Begin("greedy ");
    sink.Write(text);
    sink.End();
  }
  std::vector<std::string> texts;
  for (const std::string& name : folder.Names()) texts.push_back(folder.Read(name));
  // readdir promises no order, so the texts are sorted before the comparison.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(notices.Text(), "");
}

TEST(FolderRunLog, AFolderThatCannotTakeTheLogGivesOneNotice) {
  StringSink notices;
  FolderRunLog sink("/nonexistent-folder", &notices);
  sink.Begin("greedy ");
  sink.Write("lost");
  sink.End();
  // rfind with position 0 matches at the start only, so no other text may precede the notice. The
  // time in the file name falls between the two checks.
  EXPECT_EQ(notices.Text().rfind("Could not create the run log \"/nonexistent-folder/greedy ", 0),
            0u)
      << notices.Text();
  EXPECT_NE(notices.Text().find("(No such file or directory); the run goes on without it.\n"),
            std::string::npos)
      << notices.Text();
}

TEST(FolderRunLog, APathTooLongIsRefusedNotTruncated) {
  Folder folder;
  StringSink notices;
  // 5000 characters are more than Linux takes for one name (255) or a whole path (4096).
  FolderRunLog sink(folder.path + "/" + std::string(5000, 'x'), &notices);
  sink.Begin("avf ");
  sink.Write("lost");
  sink.End();
  EXPECT_NE(notices.Text().find("(File name too long); the run goes on without it.\n"),
            std::string::npos)
      << notices.Text();
  // A path cut to fit could have left an entry here.
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
