#pragma once

#include <functional>
#include <memory>

#include "toolkit/async/stream.h"

namespace backend::detail {

// A stream whose every listen starts a native listener of its own: `start` gets a fresh
// single-subscription controller and returns how to stop what it started; the stop runs when
// that listener cancels or its stream ends.
template <class T>
class NativeListenSource final : public toolkit::detail::StreamSource<T> {
 public:
  using Start = std::function<std::function<void()>(const toolkit::StreamController<T>&)>;
  explicit NativeListenSource(Start start) : start_(std::move(start)) {}

  toolkit::StreamSubscription listen(toolkit::StreamListener<T> listener) override {
    auto stop = std::make_shared<std::function<void()>>();
    toolkit::StreamController<T> controller(toolkit::StreamControllerHooks{
        .onListen = {},
        .onCancel =
            [stop] {
              if (auto s = std::exchange(*stop, nullptr)) s();
            },
    });
    auto subscription = controller.stream().listen(std::move(listener));
    *stop = start_(controller);
    return subscription;
  }
  bool isBroadcast() const override { return true; }

 private:
  Start start_;
};

template <class T>
toolkit::Stream<T> nativeListenStream(typename NativeListenSource<T>::Start start) {
  return toolkit::Stream<T>(std::make_shared<NativeListenSource<T>>(std::move(start)));
}

}  // namespace backend::detail
