/*
 * Keeps the owner tree consistent from both ends. Construction enters a component in its owner's
 * list; destruction first deletes what it owns, then takes it off that list.
 */
#include "Components.h"

#include <algorithm>

TComponent::TComponent(TComponent* Owner) : owner_(Owner)
{
    if (owner_ != nullptr)
        owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_ != nullptr)
        std::erase(owner_->components_, this);
}

TComponent* TComponent::FindComponent(const std::string& Name) const
{
    // The search covers direct children only; of equal names, the earliest created wins.
    const auto found = std::find_if(components_.begin(), components_.end(),
                                    [&](const TComponent* Component) { return Component->Name() == Name; });
    return found == components_.end() ? nullptr : *found;
}

void TComponent::DestroyComponents()
{
    // Each component removes itself from this list as it goes.
    while (!components_.empty())
        delete components_.back();
}
