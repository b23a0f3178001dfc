// A value that counts how often it is copied and moved, to check that the async layer hands
// large values over instead of duplicating them.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace toolkit::testing {

struct CopyCounts {
  int copies = 0;
  int moves = 0;
};

class Counted {
 public:
  Counted(std::shared_ptr<CopyCounts> counts, std::string text)
      : counts_(std::move(counts)), text_(std::move(text)) {}
  Counted(const Counted& other) : counts_(other.counts_), text_(other.text_) { ++counts_->copies; }
  Counted(Counted&& other) noexcept : counts_(other.counts_), text_(std::move(other.text_)) {
    ++counts_->moves;
  }
  Counted& operator=(const Counted& other) {
    counts_ = other.counts_;
    text_ = other.text_;
    ++counts_->copies;
    return *this;
  }
  Counted& operator=(Counted&& other) noexcept {
    counts_ = other.counts_;
    text_ = std::move(other.text_);
    ++counts_->moves;
    return *this;
  }

  // Empty once moved from, so a listener handed a stolen value sees it.
  const std::string& text() const { return text_; }

 private:
  std::shared_ptr<CopyCounts> counts_;
  std::string text_;
};

}  // namespace toolkit::testing
