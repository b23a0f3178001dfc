#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "plugins/os/os_services.h"

namespace plugins::os::testing {

// Records each request and answers with `answer`, or throws `failure` when it is set.
class FakeFileDialog : public FileDialogService {
 public:
  std::optional<std::string> openFile(const OpenFileRequest& request) override {
    requests.push_back(request);
    // std::exchange empties onOpen before running it, so a nested openFile started from the hook
    // does not run it again; the request is recorded first, so even a failing call shows up in
    // requests.
    if (auto hook = std::exchange(onOpen, nullptr)) hook();
    if (failure) throw std::runtime_error(*failure);
    return answer;
  }
  std::vector<OpenFileRequest> requests;
  std::optional<std::string> answer;
  std::optional<std::string> failure;
  std::function<void()> onOpen;  // runs once, while the next "dialog" is showing
};

class FakeClipboard : public ClipboardService {
 public:
  void setText(std::string_view text) override {
    if (failure) throw std::runtime_error(*failure);
    this->text = std::string(text);
  }
  std::optional<std::string> text;
  std::optional<std::string> failure;
};

class FakeUrlOpener : public UrlOpenerService {
 public:
  void open(std::string_view url) override {
    if (failure) throw std::runtime_error(*failure);
    opened.emplace_back(url);
  }
  std::vector<std::string> opened;
  std::optional<std::string> failure;
};

}  // namespace plugins::os::testing
