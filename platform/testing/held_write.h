// Test-only: a replace_file write held half done, so that its temporary file
// stands beside the target, locked, for as long as a test needs.
#pragma once

#include <filesystem>
#include <future>
#include <ostream>
#include <string>
#include <utility>

#include "platform/replace_file.h"

namespace platform {

// Starts writing `content` to `target` on a thread of its own and returns
// once the write is under way; it goes on when finish() is called or, however
// the test ends, when this is dropped.
class HeldWrite {
 public:
  HeldWrite(std::filesystem::path target, std::string content)
      : write_(std::async(std::launch::async,
                          [this, target = std::move(target), content = std::move(content)] {
                            replace_file(target, [&](std::ostream& out) {
                              out << content;
                              writing_.set_value();
                              go_on_.get_future().wait();
                            });
                          })) {
    writing_.get_future().wait();
  }
  HeldWrite(const HeldWrite&) = delete;
  HeldWrite& operator=(const HeldWrite&) = delete;
  ~HeldWrite() {
    if (finished_) return;
    go_on_.set_value();
    write_.wait();
  }

  // Lets the write go on and waits for it; rethrows what it threw.
  void finish() {
    finished_ = true;
    go_on_.set_value();
    write_.get();
  }

 private:
  std::promise<void> writing_;
  std::promise<void> go_on_;
  bool finished_ = false;
  std::future<void> write_;
};

}  // namespace platform
