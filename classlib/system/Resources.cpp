#include "Resources.h"

namespace {

// Constant-initialised, so it is empty before any registration runs,
// whichever order the units' static objects are made in.
constinit const TXpmResource* registered = nullptr;

} // namespace

TXpmResource::TXpmResource(const char* Name, const char* const* Xpm) : name_(Name), xpm_(Xpm), next_(registered)
{
    registered = this;
}

const char* const* TXpmResource::Find(std::string_view Name)
{
    for (const TXpmResource* resource = registered; resource != nullptr; resource = resource->next_)
        if (resource->name_ == Name)
            return resource->xpm_;
    return nullptr;
}
