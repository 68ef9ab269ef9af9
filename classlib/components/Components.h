// Components: named objects that own the components created with them as owner.
#pragma once

#include "System.h"

#include <functional>
#include <string>
#include <vector>

class TComponent : public TObject
{
public:
    // Owner, when given, takes the new component and destroys it with itself.
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    virtual void SetName(std::string Name) { name_ = std::move(Name); }

    // Called once the form description has set every stored property and
    // made every component: work that depends on other components waits for
    // it. An override calls this first.
    virtual void Loaded() {}

    // The owned component called Name, or nullptr.
    TComponent* FindComponent(const std::string& Name) const;
    const std::vector<TComponent*>& Components() const { return components_; }

protected:
    // Destroys the owned components, the most recently created first. A class
    // whose members must outlive its components calls this in its destructor.
    void DestroyComponents();
    // Gives up the owned components without destroying them, for a process
    // that is ending where their destruction is no longer safe.
    void AbandonComponents() { components_.clear(); }

private:
    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_;
};

// An event that carries only its sender, such as a button's click.
using TNotifyEvent = std::function<void(TObject* Sender)>;
