// Internal: the component classes that a form description may name, and the
// properties that each stores. Not part of the library's interface.
#pragma once

#include "Components.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

// Sets a property from its stored text. Raises an Exception that says what
// is wrong with the value; the reader adds where it stands.
using TValueSetter = std::function<void(TComponent& Component, const std::string& Value)>;

// Binds an event property to a handler, which the reader finds by name.
using TEventSetter = std::function<void(TComponent& Component, const TNotifyEvent& Handler)>;

using TPropertySetter = std::variant<TValueSetter, TEventSetter>;
using TPropertyTable = std::map<std::string, TPropertySetter, std::less<>>;

// A class of component: how to make one and which properties it stores.
struct TComponentClass
{
    std::function<TComponent*(TComponent* Owner)> Create;
    const TPropertyTable& Properties;
};

// The component class called Name, or nullptr when there is none.
const TComponentClass* FindComponentClass(std::string_view Name);

// The properties that a form stores.
const TPropertyTable& FormProperties();
