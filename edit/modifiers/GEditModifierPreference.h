// The preference page "Edit Modifiers": the sets of the edit-modifier pool on the left, the actions of
// the chosen set with their key combinations on the right, and below a field that shows the modifier
// keys held now with an "Assign" button that gives them to the selected action (asking first when
// another action of the set uses them). The page edits a working copy of the global pool; applying it
// copies the working copy into the pool. The item reads and writes the settings file "Edit Modifiers".
#pragma once

#include "app/preferences/GPreference.h"
#include "ui/views/tables/UMatrixDef.h"
#include "ui/views/layout/UView.h"

class GEditModifierPool;
class GEditModifiers;
class GEditModifierView;
class UMatrixView;
class UStringListWithTranslation;
class UTextDisplay;

class GEditModifierPreference : public GPreference
{
    CM_CLASS(GEditModifierPreference, GPreference)
public:
    static const char* const kFileName;  // "Edit Modifiers"
    static const char* const kRootName;  // "EditModifiers"

    GEditModifierPreference();
    // Another item without working copy or view.
    GEditModifierPreference(const GEditModifierPreference& other);
    ~GEditModifierPreference();

    bool getPagePath(CmCString& out) const override;
    // Makes the working copy; a frame narrower than 350 pixels is widened.
    UView* createView(const URect& frame) override;
    void viewClosed() override;
    // The working copy into the global pool.
    void applyValues() override;
    // The defaults into the working copy.
    void updateValues() override;
    // The working copy when there is one, else the global pool.
    bool storeAttributes(FAttributes& attributes) override;
    // Makes the defaults copy first (once a run).
    bool restoreAttributes(FAttributes& attributes) override;
    // The settings file: written only when it reads back; a file that does not read changes nothing.
    [[nodiscard]] bool saveSettings() override;
    void loadSettings() override;

    GEditModifierPool* getWorkingCopy() const { return workingCopy; }
    GEditModifierView* getView() const { return view; }

    // The pool as registered before the settings were first read (null until then).
    static GEditModifierPool* getDefaultsCopy();
    // The terminator "GEditModifierPreference".
    static bool releaseDefaultsCopy();

private:
    GEditModifierPool* workingCopy;
    GEditModifierView* view;
};

// The action table: action names and their key combinations.
class GEditModifierMatrix : public UMatrixDef
{
    CM_CLASS_AS_BASE(GEditModifierMatrix, UMatrixDef)
public:
    GEditModifierMatrix() : current(nullptr) {}
    GEditModifierMatrix(const GEditModifierMatrix& other) : UMatrixDef(other), current(other.current) {}
    ~GEditModifierMatrix() {}

    // Shows the set's actions (none for null), the first one selected.
    void setModifiers(GEditModifiers* set);
    GEditModifiers* getModifiers() const { return current; }
    // Gives the mask to the selected action; another action of the set with that mask loses it after the
    // user agrees ("Cancel" changes nothing).
    void assign(int32 mask);
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;

    // The text a cell shows.
    CmCString getCellText(int32 column, int32 row) const;

private:
    GEditModifiers* current;
};

class GEditModifierView : public UView
{
    CM_CLASS(GEditModifierView, UView)
public:
    enum : int32 { kCategoryTag = 1000, kAssignTag = 1001 };

    GEditModifierView();
    // Builds the page over the pool (not owned).
    GEditModifierView(const URect& frame, GEditModifierPool* pool);
    GEditModifierView(const GEditModifierView& other);
    ~GEditModifierView();

    // The category list, the "Assign" button, and changes of the pool.
    void update(CmObject* subject, int32 changeCode) override;
    // Shows the keys held now.
    void onIdle(uint32 ticks) override;
    bool attached(UView* parent = nullptr) override;
    bool removed(UView* parent = nullptr) override;

    void fillCategories();

    GEditModifierMatrix* getMatrix() const { return matrix; }
    UMatrixView* getTable() const { return table; }
    UStringListWithTranslation* getCategories() const { return categories; }
    UTextDisplay* getKeysDisplay() const { return keysDisplay; }
    int32 getLastModifiers() const { return lastModifiers; }

private:
    GEditModifierPool* pool;
    UStringListWithTranslation* categories;
    GEditModifierMatrix* matrix;
    UMatrixView* table;
    int32 lastModifiers;
    UTextDisplay* keysDisplay;
};
