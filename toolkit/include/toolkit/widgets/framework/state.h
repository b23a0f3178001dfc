// Stateful widgets and their long-lived State objects.
#pragma once

#include <memory>

#include "toolkit/widgets/framework/element.h"
#include "toolkit/widgets/framework/lifetime.h"

namespace toolkit {

class StatefulElement;

// The untyped part of a State; derive from State<W> instead.
//
// Lifecycle: initState, didChangeDependencies, build (repeatedly; didUpdateWidget before a
// rebuild caused by a new widget, didChangeDependencies after an inherited widget it depends on
// notified), dispose when the element leaves the tree. mounted() is true from initState until
// dispose returns. The state is destroyed with its element soon after dispose.
//
// Asynchronous work started by a state reaches it again only through lifetime() (see
// lifetime.h): `co_await lifetime().guard(future)` in a member coroutine, or
// `lifetime().bind(callback)` / whenMounted(callback) for a `then` chain or a timer. A flow that
// closes this state's own element and goes on (a dialog that pops itself, then reports its
// outcome) is a free coroutine taking its inputs by value and opening every later dialog on the
// app's navigator key.
class StateBase {
 public:
  virtual ~StateBase() = default;
  StateBase() = default;
  StateBase(const StateBase&) = delete;
  StateBase& operator=(const StateBase&) = delete;

  bool mounted() const { return element_ != nullptr; }
  // The element of this state; throws std::logic_error when not mounted.
  BuildContext& context() const;
  const Widget& widgetBase() const { return *widget_; }

  // Runs fn, then schedules a rebuild. Throws std::logic_error after dispose (a callback that
  // outlived its widget must check mounted()).
  template <class F>
  void setState(F&& fn) {
    checkCanSetState();
    fn();
    markDirty();
  }
  void setState() {
    checkCanSetState();
    markDirty();
  }

  // A weak view of this state's life for callbacks and coroutines that may outlive it.
  Lifetime lifetime() const { return Lifetime(life_); }

  // Wraps a callback (e.g. for a future or timer) so that it does nothing once this state is
  // disposed or destroyed; the state may then be gone, so never capture it any other way.
  template <class F>
  auto whenMounted(F fn) {
    return lifetime().bind(std::move(fn));
  }

  virtual void initState() {}
  virtual void didChangeDependencies() {}
  virtual WidgetPtr build(BuildContext& context) = 0;
  virtual void dispose() {}

 protected:
  virtual void didUpdateWidgetBase(const Widget& oldWidget) { (void)oldWidget; }

 private:
  friend class StatefulElement;
  void checkCanSetState() const;
  void markDirty();
  void attach(StatefulElement* element) {
    element_ = element;
    life_->mounted = element != nullptr;
  }

  StatefulElement* element_ = nullptr;
  WidgetPtr widget_{};
  std::shared_ptr<detail::LifeBlock> life_ = std::make_shared<detail::LifeBlock>();
};

// State of a StatefulWidget subclass W; widget() is the current configuration.
template <class W>
class State : public StateBase {
 public:
  const W& widget() const { return static_cast<const W&>(widgetBase()); }
  // Called when the parent rebuilt with a new widget of the same type and key.
  virtual void didUpdateWidget(const W& oldWidget) { (void)oldWidget; }

 private:
  void didUpdateWidgetBase(const Widget& oldWidget) final {
    didUpdateWidget(static_cast<const W&>(oldWidget));
  }
};

class StatefulWidget : public Widget {
 public:
  using Widget::Widget;
  // A fresh state; called once per element.
  virtual std::unique_ptr<StateBase> createState() const = 0;
  std::unique_ptr<Element> createElement() const override;
};

class StatefulElement final : public ComponentElement {
 public:
  StateBase* state() const override { return state_.get(); }
  void mount(Element* parent, int slot) override;
  void update(const WidgetPtr& newWidget) override;
  void unmount() override;
  void didChangeDependencies() override;

 protected:
  WidgetPtr build() override;
  void performRebuild() override;

 private:
  std::unique_ptr<StateBase> state_{};
  bool dependenciesChanged_ = false;
};

}  // namespace toolkit
