// The status replies (the text of each ESC P ... ESC \) a terminal sends
// in answer to queries written in the same write as a cursor position
// query: a terminal answers in order, so those that come while the
// position is awaited, before it, are the answers. Any other is dropped.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velqua {

class StatusReplies {
 public:
  // Replies are kept from Open, which forgets the last ones, to Close.
  void Open() {
    replies_.clear();
    open_ = true;
  }
  void Close() { open_ = false; }
  void Add(std::string text) {
    if (open_) {
      replies_.push_back(std::move(text));
    }
  }
  std::vector<std::string> Take() { return std::exchange(replies_, {}); }

 private:
  std::vector<std::string> replies_;
  bool open_ = false;
};

}  // namespace velqua
