// A test's current folder in which no file can be created, also for root.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace korvath_test {

// Makes a fresh folder the current one and removes it at once, so that no
// file can be created in the current folder (also for root); goes back to
// the folder before when it goes.
class RemovedFolder {
 public:
  RemovedFolder() {
    char templ[] = "/tmp/korvath-removed-XXXXXX";
    if (mkdtemp(templ) == nullptr) throw std::runtime_error("mkdtemp failed");
    char* previous = getcwd(nullptr, 0);
    previous_ = previous;
    free(previous);
    if (chdir(templ) != 0 || rmdir(templ) != 0) throw std::runtime_error("cannot remove the folder");
  }
  ~RemovedFolder() {
    if (chdir(previous_.c_str()) != 0) std::perror("chdir");
  }
  RemovedFolder(const RemovedFolder&) = delete;
  RemovedFolder& operator=(const RemovedFolder&) = delete;

 private:
  std::string previous_;
};

}  // namespace korvath_test
