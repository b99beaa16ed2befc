#pragma once
// An update-run observer that keeps what a window would have shown, for the
// engine's tests.

#include <string>
#include <vector>

#include "update/UpdateRun.h"

namespace testsupport {

class RecordingUpdateObserver : public UpdateRunObserver {
 public:
  std::vector<std::string> listing;
  std::vector<std::string> tree;   // raw lines, in order
  std::vector<int> states;         // the state each tree item ended with (-1: none)
  std::vector<int> downloading;    // items that were set to state 3, in order
  std::vector<std::string> names;  // Label3 captions
  std::vector<uint32_t> sizes;     // ExpectedSize values
  std::vector<std::string> fileErrors;
  std::vector<std::string> operatorMessages;
  std::string connectFailure;
  int runEnded = 0;
  std::string verdict;
  bool withErrors = false;

  void ListingReceived(const std::vector<std::string>& lines) override { listing = lines; }
  void TreeItemAdded(const std::string& rawLine) override {
    tree.push_back(rawLine);
    states.push_back(-1);
  }
  void TreeItemStateChanged(int index, int stateIndex) override {
    states.at(static_cast<size_t>(index)) = stateIndex;
    if (stateIndex == 3) downloading.push_back(index);
  }
  void CurrentNameChanged(const std::string& name) override { names.push_back(name); }
  void ExpectedSizeChanged(uint32_t size) override { sizes.push_back(size); }
  void FileFailed(const std::string& message) override { fileErrors.push_back(message); }
  void ConnectFailed(const std::string& message) override { connectFailure = message; }
  void OperatorMessage(const std::string& message) override { operatorMessages.push_back(message); }
  void RunEnded() override { ++runEnded; }
  void Verdict(const std::string& text, bool errors) override {
    verdict = text;
    withErrors = errors;
  }

  // The state of the tree item whose raw line ends with `name`.
  int StateOf(const std::string& name) const {
    for (size_t i = 0; i < tree.size(); ++i)
      if (tree[i].size() >= name.size() &&
          tree[i].compare(tree[i].size() - name.size(), name.size(), name) == 0)
        return states[i];
    return -2;
  }
  // The names that were downloaded (the run names every line in order).
  std::vector<std::string> Downloaded() const {
    std::vector<std::string> out;
    for (int i : downloading) out.push_back(names.at(static_cast<size_t>(i)));
    return out;
  }
};

}  // namespace testsupport
