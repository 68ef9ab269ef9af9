// The form description: which components a form owns, in which order, with
// which stored properties and event bindings.
//
// A description is XML:
//   <form class="TForm1" name="Form1" Caption="Form1" ...>
//     <component class="TEdit" name="Edit1" Left="72" ... />
//   </form>
// Every attribute other than class and name sets the property of that name.
#pragma once

#include "classlib/Forms.h"

#include <string>
#include <string_view>

// Builds Form from Description: creates its components in the listed order,
// sets their properties, stores them in the fields that Published lists and
// binds their events to its methods, all by name. Raises an Exception whose
// message begins with Source and names the culprit when the description does
// not parse or names an unknown class, property, value, field or handler.
void ReadForm(TForm& Form, const TPublished& Published, std::string_view Description, const std::string& Source);
