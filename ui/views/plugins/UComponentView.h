// A complete view for a component by name: from a skin description the component supplies (with its
// own controller and files), else from a native view the component makes, else nothing.
#pragma once

#include "core/FInterface.h"

class UHandler;
class UIDescription;
class UView;

// Builds the view of a template of a description with a controller; the skin builder registers it.
typedef UView* (*UComponentViewBuilder)(UIDescription* description, const char* templateName, UHandler* controller);

// Answers the builder it replaces; null: descriptions are read but no view is built from them.
UComponentViewBuilder setComponentViewBuilder(UComponentViewBuilder builder);

// The longest description text taken from a component (terminator included); a component that announces
// a longer one gets no view.
constexpr int32 kMaxComponentDescriptionLength = 16 * 1024 * 1024;

// The component's view of that name, or null. The parent handler hears what the component's controller
// does not answer. Every interface asked for on the way is given back before the answer.
UView* createComponentView(FInterface* component, const char* name, UHandler* parent);
