// Builders that show the latest state of a future or a stream: waiting, data or error. A new
// future or stream (another object, not an equal one) is subscribed afresh; the old one's late
// results are ignored. Main thread only.
#pragma once

#include <cstring>
#include <exception>
#include <functional>
#include <optional>

#include "toolkit/async/future.h"
#include "toolkit/async/stream.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

enum class ConnectionState {
  none,     // no future or stream
  waiting,  // subscribed, nothing arrived yet
  active,   // a stream delivered something and is still open
  done,     // the future completed / the stream closed
};

// What a builder hands to its build function. Data and error are from the latest event; a new
// subscription starts waiting but keeps the previous data.
template <class T>
struct AsyncSnapshot {
  ConnectionState connectionState = ConnectionState::none;
  std::optional<T> data{};
  std::exception_ptr error{};

  bool hasData() const { return data.has_value(); }
  bool hasError() const { return error != nullptr; }
  // Data or nothing; throws std::bad_optional_access when there is none.
  const T& requireData() const { return data.value(); }
};

namespace async_builders_detail {
// Streams expose no identity, and a stream is a handle on one shared source: two handles are
// the same stream exactly when their bytes are the same.
template <class T>
bool sameStream(const Stream<T>& a, const Stream<T>& b) {
  static_assert(sizeof(Stream<T>) == sizeof(std::shared_ptr<int>), "a stream is one handle");
  return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b),
                     sizeof(Stream<T>)) == 0;
}
template <class T>
bool sameFuture(const Future<T>& a, const Future<T>& b) {
  if (!a.valid() || !b.valid()) return a.valid() == b.valid();
  return a.stateHandle() == b.stateHandle();
}
}  // namespace async_builders_detail

template <class T>
class FutureBuilderState;

template <class T>
class FutureBuilder final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    Future<T> future{};  // an empty handle: connection state none
    std::optional<T> initialData{};
    std::function<WidgetPtr(BuildContext&, const AsyncSnapshot<T>&)> builder{};
  };
  explicit FutureBuilder(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override {
    return std::make_unique<FutureBuilderState<T>>();
  }
};

template <class T>
class FutureBuilderState final : public State<FutureBuilder<T>> {
  static_assert(!std::is_void_v<T>, "a FutureBuilder shows a value");

 public:
  void initState() override {
    snapshot_.data = this->widget().props.initialData;
    subscribe();
  }
  void didUpdateWidget(const FutureBuilder<T>& old) override {
    if (async_builders_detail::sameFuture(old.props.future, this->widget().props.future)) return;
    subscribe();
  }
  void dispose() override { ++generation_; }
  WidgetPtr build(BuildContext& context) override {
    return this->widget().props.builder ? this->widget().props.builder(context, snapshot_)
                                        : nullptr;
  }

 private:
  void subscribe() {
    const int generation = ++generation_;
    const Future<T>& future = this->widget().props.future;
    if (!future.valid()) {
      snapshot_.connectionState = ConnectionState::none;
      return;
    }
    snapshot_.connectionState = ConnectionState::waiting;
    snapshot_.error = nullptr;
    auto current = [this, generation] { return generation == generation_; };
    (void)future
        .then(this->whenMounted([this, current](const T& value) {
          if (!current()) return;
          this->setState([&] { snapshot_ = {ConnectionState::done, value, nullptr}; });
        }))
        .catchError(this->whenMounted([this, current](std::exception_ptr error) {
          if (!current()) return;
          this->setState([&] {
            snapshot_.connectionState = ConnectionState::done;
            snapshot_.error = error;
          });
        }));
  }

  AsyncSnapshot<T> snapshot_{};
  int generation_ = 0;
};

template <class T>
class StreamBuilderState;

template <class T>
class StreamBuilder final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    Stream<T> stream{};  // an empty handle: connection state none
    std::optional<T> initialData{};
    std::function<WidgetPtr(BuildContext&, const AsyncSnapshot<T>&)> builder{};
  };
  explicit StreamBuilder(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override {
    return std::make_unique<StreamBuilderState<T>>();
  }
};

template <class T>
class StreamBuilderState final : public State<StreamBuilder<T>> {
 public:
  void initState() override {
    snapshot_.data = this->widget().props.initialData;
    subscribe();
  }
  void didUpdateWidget(const StreamBuilder<T>& old) override {
    if (async_builders_detail::sameStream(old.props.stream, this->widget().props.stream)) return;
    subscription_.cancel();
    subscribe();
  }
  void dispose() override { subscription_.cancel(); }
  WidgetPtr build(BuildContext& context) override {
    return this->widget().props.builder ? this->widget().props.builder(context, snapshot_)
                                        : nullptr;
  }

 private:
  void subscribe() {
    const Stream<T>& stream = this->widget().props.stream;
    if (!stream.valid()) {
      snapshot_.connectionState = ConnectionState::none;
      return;
    }
    snapshot_.connectionState = ConnectionState::waiting;
    snapshot_.error = nullptr;
    // Cancelling the subscription stops its events, so no generation check is needed here.
    subscription_ = stream.listen(StreamListener<T>{
        .onData = this->whenMounted([this](const T& value) {
          this->setState([&] {
            snapshot_.connectionState = ConnectionState::active;
            snapshot_.data = value;
            snapshot_.error = nullptr;
          });
        }),
        .onError = this->whenMounted([this](std::exception_ptr error) {
          this->setState([&] {
            snapshot_.connectionState = ConnectionState::active;
            snapshot_.error = error;
          });
        }),
        .onDone = this->whenMounted(
            [this] { this->setState([&] { snapshot_.connectionState = ConnectionState::done; }); }),
    });
  }

  AsyncSnapshot<T> snapshot_{};
  StreamSubscription subscription_{};
};

}  // namespace toolkit
