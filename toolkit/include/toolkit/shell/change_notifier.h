// Observable models: a base that notifies listeners, a scope that provides one long-lived
// instance to a subtree, and a builder that rebuilds when the model notifies. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/widgets/framework/inherited.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

// Base of observable models. Listeners may add or remove listeners (themselves included) while
// being notified; a listener removed during a notification is not called afterwards, one added
// during it waits for the next notification. An exception from a listener propagates after the
// remaining listeners ran.
class ChangeNotifier {
 public:
  using ListenerId = int;

  ChangeNotifier() = default;
  virtual ~ChangeNotifier() = default;
  ChangeNotifier(const ChangeNotifier&) = delete;
  ChangeNotifier& operator=(const ChangeNotifier&) = delete;

  // Returns an id for removeListener.
  ListenerId addListener(std::function<void()> listener);
  // Unknown ids are ignored.
  void removeListener(ListenerId id);
  bool hasListeners() const;

 protected:
  // Calls every listener registered at this moment, in the order they were added.
  void notifyListeners();

 private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<std::function<void()>> fn;  // null once removed
  };
  std::vector<Entry> listeners_;
  ListenerId nextId_ = 1;
  int notifying_ = 0;
};

namespace detail {
// What dependents of a model scope see; the version changes at every notification so that
// only the dependents rebuild while the scope's child stays the same widget.
template <class T>
class ModelInherited final : public InheritedWidget {
 public:
  ModelInherited(std::shared_ptr<T> model, int version, WidgetPtr child)
      : InheritedWidget(nullptr, std::move(child)), model(std::move(model)), version(version) {}
  const std::shared_ptr<T> model;
  const int version;
  bool updateShouldNotify(const InheritedWidget& old) const override {
    const auto& o = static_cast<const ModelInherited&>(old);
    return o.model != model || o.version != version;
  }
};
}  // namespace detail

// Provides `model` (a ChangeNotifier) to the subtree. The scope only holds a shared reference:
// the model outlives a rebuild of the tree under a new key and keeps its contents.
template <class T>
class ModelScope final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key;
    std::shared_ptr<T> model;  // required
    WidgetPtr child;
  };
  explicit ModelScope(Props p)
      : StatefulWidget(p.key), model(std::move(p.model)), child(std::move(p.child)) {
    if (!model) throw std::invalid_argument("ModelScope needs a model");
  }
  const std::shared_ptr<T> model;
  const WidgetPtr child;

  // The nearest model of type T; the caller rebuilds when it notifies. Throws std::logic_error
  // when no scope of T is above the context.
  static T& of(BuildContext& context) {
    if (T* m = maybeOf(context)) return *m;
    throw std::logic_error("no ModelScope of the requested model type above this widget");
  }
  static T* maybeOf(BuildContext& context) {
    auto* w = context.dependOnInherited<detail::ModelInherited<T>>();
    return w ? w->model.get() : nullptr;
  }
  // The nearest model without subscribing to its changes (for callbacks, not for build).
  static T& read(BuildContext& context) {
    auto* w = context.getInherited<detail::ModelInherited<T>>();
    if (!w) throw std::logic_error("no ModelScope of the requested model type above this widget");
    return *w->model;
  }

  std::unique_ptr<StateBase> createState() const override;
};

template <class T>
class ModelScopeState final : public State<ModelScope<T>> {
 public:
  void initState() override { subscribe(); }
  void didUpdateWidget(const ModelScope<T>& old) override {
    if (old.model != this->widget().model) {
      old.model->removeListener(listener_);
      subscribe();
    }
  }
  void dispose() override { this->widget().model->removeListener(listener_); }
  WidgetPtr build(BuildContext&) override {
    return std::make_shared<detail::ModelInherited<T>>(this->widget().model, version_,
                                                       this->widget().child);
  }

 private:
  void subscribe() {
    listener_ = this->widget().model->addListener(
        this->whenMounted([this] { this->setState([this] { ++version_; }); }));
  }
  ChangeNotifier::ListenerId listener_ = 0;
  int version_ = 0;
};

template <class T>
std::unique_ptr<StateBase> ModelScope<T>::createState() const {
  return std::make_unique<ModelScopeState<T>>();
}

// Builds from the nearest model of type T and rebuilds each time it notifies.
template <class T>
class ModelBuilder final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key;
    std::function<WidgetPtr(BuildContext&, T&)> builder;
  };
  explicit ModelBuilder(Props p) : StatelessWidget(p.key), builder_(std::move(p.builder)) {}
  WidgetPtr build(BuildContext& context) const override {
    return builder_(context, ModelScope<T>::of(context));
  }

 private:
  std::function<WidgetPtr(BuildContext&, T&)> builder_;
};

}  // namespace toolkit
