#pragma once
// A listener that applies one state change to a list of dependent components whenever its
// owner control reports an event (a check box being ticked, say). Notifications from any
// other source are ignored; the event code is not looked at. Targets are not owned and are
// acted on in the order they were added, once per addition.
#include <vector>

#include "core/base/IObject.h"
#include "core/thread/IPoolable.h"
#include "gui/IComponent.h"
#include "gui/events/IEventListener.h"

namespace s::gui::events {

class Link : public IEventListener, public base::IObject, public virtual thread::IPoolable {
  public:
    void reset() override {
        owner_ = nullptr;
        targets_.clear();
    }
    void setOwner(base::IObject* owner) { owner_ = owner; }
    base::IObject* getOwner() const { return owner_; }
    void addTarget(IComponent* target) {
        if (target) targets_.push_back(target);
    }
    size_t getTargetCount() const { return targets_.size(); }

    void handleEvent(base::IObject* source, int32_t) override {
        if (!owner_ || source != owner_) return;
        for (IComponent* t : targets_)
            apply(t);
    }

  protected:
    virtual void apply(IComponent* target) = 0;

  private:
    base::IObject* owner_ = nullptr;
    std::vector<IComponent*> targets_;
};

} // namespace s::gui::events
