// A controller that answers nothing, as one without conditions or values does, and counts the work a skin
// build does through it: conditions asked, value names asked and their bytes, views offered and the bytes
// of their titles.
#pragma once

#include "core/CmCString.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/views/layout/UView.h"

#include <cstring>

class UISkinWorkCounter : public UHandler
{
public:
    int64 tested = 0;
    int64 names = 0;
    int64 askedBytes = 0;
    int64 views = 0;
    int64 titleBytes = 0;

    CmObject* getObjectByName(const char* name) override
    {
        ++names;
        askedBytes += int64(std::strlen(name));
        return nullptr;
    }
    bool testCondition(const char*) override
    {
        ++tested;
        return false;
    }
    UView* viewCreated(UView* view, UIElement*) override
    {
        ++views;
        titleBytes += view->getTitle().length();
        return view;
    }
};
