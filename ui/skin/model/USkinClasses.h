// The process-wide registries through which other subsystems extend the skin language: control classes
// (the "class" of a control element), view classes (the name of a view element that names no template) and
// schemes (the "scheme" of a template). Each registry is an intrusive list of its entries in the order of
// registration; names compare case-sensitively and the first entry of a name answers.
#pragma once

#include "core/CmCString.h"
#include "core/containers/CmILink.h"

class CmILinkedList;
class UHandler;
class UIElement;
class UScheme;
class UView;

// Makes the view for an element with the element's controller (null when there is none); null when it
// makes nothing.
typedef UView* (*USkinViewCreator)(UIElement* element, UHandler* controller);

class UControlClass : public CmILink
{
    CM_CLASS_UNREGISTERED(UControlClass, CmILink)
public:
    UControlClass(const char* name = nullptr, USkinViewCreator creator = nullptr);

    const CmCString& getName() const { return name; }
    USkinViewCreator getCreator() const { return creator; }

    // Appends an entry; a name registered twice stands twice.
    static void registerClass(const char* name, USkinViewCreator creator);
    static bool isRegistered(const char* name);
    // The first entry of that name, or null.
    static UControlClass* find(const char* name);
    static CmILinkedList& getList();

private:
    CmCString name;
    USkinViewCreator creator;
};

class UViewClass : public CmILink
{
    CM_CLASS_UNREGISTERED(UViewClass, CmILink)
public:
    UViewClass(const char* name = nullptr, USkinViewCreator creator = nullptr);

    const CmCString& getName() const { return name; }
    USkinViewCreator getCreator() const { return creator; }

    static void registerClass(const char* name, USkinViewCreator creator);
    static bool isRegistered(const char* name);
    static UViewClass* find(const char* name);
    static CmILinkedList& getList();

private:
    CmCString name;
    USkinViewCreator creator;
};

class USchemeClass : public CmILink
{
    CM_CLASS_UNREGISTERED(USchemeClass, CmILink)
public:
    USchemeClass(const char* name = nullptr, UScheme* scheme = nullptr);

    const CmCString& getName() const { return name; }
    UScheme* getScheme() const { return scheme; }

    // The scheme is not owned.
    static void registerClass(const char* name, UScheme* scheme);
    static bool isRegistered(const char* name);
    // The scheme of the first entry of that name; null for an empty name or when there is none.
    static UScheme* findScheme(const char* name);
    static CmILinkedList& getList();

private:
    CmCString name;
    UScheme* scheme;
};
