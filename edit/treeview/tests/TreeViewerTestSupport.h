// Helpers of the tree viewer tests: a small library of named models ("Root" holds folders of sounds),
// an informer that fills entries from it and notes what reaches it, and a fixture that shows viewers over
// the tree in a window and plays clicks and keys through the scripted input.
#pragma once

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/GModel.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmIterator.h"
#include "edit/treeview/GTreeSelection.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/tables/UColumnList.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace treeviewtest {

struct Library
{
    std::map<std::string, std::vector<std::string>> children; // by parent name
    std::map<std::string, CmRef<GModel>> models;

    GModel* model(const std::string& name)
    {
        auto& slot = models[name];
        if (!slot)
            slot = CmRef<GModel>::adopt(new GModel(name.c_str()));
        return slot;
    }
};

class LibraryInformer : public GTreeInformer
{
    CM_CLASS_UNREGISTERED(LibraryInformer, GTreeInformer)
public:
    LibraryInformer(GTree* tree, Library& library, uint32 options) : GTreeInformer(tree, options), library(library) {}

    bool fillSubEntries(CmObject* object, CmContainer& list, uint8*) override
    {
        if (onFill)
            onFill(object);
        auto it = library.children.find(nameOf(object));
        if (it == library.children.end())
            return false;
        for (const std::string& name : it->second) {
            GModel* child = library.model(name);
            child->addRef();
            list.add(child);
        }
        return true;
    }
    bool hasSubEntries(CmObject* object, GTreeEntry*) override
    {
        return library.children.count(nameOf(object)) > 0;
    }
    bool canInsert(CmObject* object, CmObject* target) override
    {
        if (!object || !target)
            return true;
        const char* name = target->isTypeOf("GModel") ? static_cast<GModel*>(target)->getName() : "";
        return refusedTarget != name;
    }
    bool entryClicked(GTreeEntry* entry, const URect& cell, int32 column, GTreeViewerBase* viewer,
                      int32 flags) override
    {
        clicks.push_back({nameOf(entry), column, flags, cell, entry});
        if (column == editorColumn && viewer) {
            // An editor of its own in the cell, holding the name with a "#" in front.
            auto edit = CmRef<UTextEdit>::adopt(new UTextEdit(cell, 3, ("#" + nameOf(entry)).c_str(), nullptr, 0));
            viewer->setEditControl(edit);
            return true;
        }
        return takeClicks;
    }
    void selectionChanged(GTreeViewerBase*) override
    {
        ++selectionChanges;
        if (endTrackingOnChange)
            GTreeViewerBase::endMouseTracking();
        if (onSelectionChange)
            onSelectionChange();
    }
    bool renameEntry(GTreeEntry* entry, const char* name) override
    {
        renames.push_back(name);
        if (!acceptRenames)
            return false;
        static_cast<GModel*>(entry->getDataObject())->setName(name);
        if (onRename)
            onRename(entry);
        return true;
    }
    bool editEntry(GTreeEntry*, int32 column, UValue* value, const URect&) override
    {
        edits.push_back(column);
        CmCString text;
        if (value)
            value->toString(text);
        editTexts.push_back(text.text());
        return false;
    }
    void mouseOverEntry(GTreeEntry* entry, int32 row, int32) override { hovered.push_back(entry ? row : -1); }
    int32 deleteEntries(CmContainer& entries) override
    {
        deleteAsked = entries.getCount();
        return deleteAnswer;
    }
    int32 getTreeColumn() override { return treeColumn; }
    // Counts the cells the viewers ask it to draw and leaves them to the viewer.
    bool drawCell(GTreeEntry*, UDrawPort&, const URect&, int32, int32) override
    {
        ++cellsDrawn;
        return false;
    }
    // The folder viewer's columns ("Name" and "Size") when folderColumns is on.
    bool setupColumns(CmObject*, UColumnList* list, int32 which) override
    {
        if (which != 1 || !folderColumns || !list)
            return false;
        if (list->getColumnCount() == 0) {
            list->addColumn(120, "Name");
            list->addColumn(60, "Size");
        }
        return true;
    }
    // With keepByModel a refilled folder finds its current and selected entries again by their models.
    intptr_t getRefillKey(GTreeEntry* entry) override
    {
        return keepByModel && entry ? reinterpret_cast<intptr_t>(entry->getDataObject()) : 0;
    }
    GTreeEntry* findRefillEntry(GTreeEntry* folder, intptr_t key) override
    {
        return folder ? folder->findSubEntry(reinterpret_cast<CmObject*>(key)) : nullptr;
    }
    void rememberSelection(CmContainer* selection, CmContainer& list) override
    {
        if (!keepByModel || !selection)
            return;
        std::unique_ptr<CmIterator> it(selection->newIterator());
        for (CmObject* o = it->next(); o; o = it->next())
            list.add(o);
    }
    void restoreSelection(GTreeEntry* folder, CmContainer* selection, CmContainer& list) override
    {
        std::unique_ptr<CmIterator> it(list.newIterator());
        for (CmObject* o = it->next(); o; o = it->next())
            if (GTreeEntry* entry = folder->findSubEntry(o))
                selection->add(entry);
    }

    static std::string nameOf(CmObject* object)
    {
        const char* name = object && object->isTypeOf("GModel") ? static_cast<GModel*>(object)->getName() : nullptr;
        return name ? name : "";
    }
    static std::string nameOf(GTreeEntry* entry)
    {
        CmObject* data = entry ? entry->getDataObject() : nullptr;
        if (data) {
            const char* name = data->isTypeOf("GModel") ? static_cast<GModel*>(data)->getName() : nullptr;
            return name ? name : "";
        }
        return entry && entry->getName() ? entry->getName() : "";
    }

    struct Click
    {
        std::string name;
        int32 column, flags;
        URect cell;
        GTreeEntry* entry; // not held
    };
    Library& library;
    // Told of each fill before it is made.
    std::function<void(CmObject*)> onFill;
    // Told of each change of a viewer's selection.
    std::function<void()> onSelectionChange;
    // Told of each rename it took.
    std::function<void(GTreeEntry*)> onRename;
    std::string refusedTarget;
    std::vector<Click> clicks;
    bool takeClicks = false;
    int32 selectionChanges = 0;
    std::vector<int32> hovered;
    int32 deleteAsked = -1;
    std::vector<std::string> renames;
    bool acceptRenames = true;
    std::vector<int32> edits;
    std::vector<std::string> editTexts;
    // Clicks in this column (and keyboard moves to it) open the informer's own editor there.
    int32 editorColumn = -1;
    int32 deleteAnswer = 0;
    bool folderColumns = false;
    int32 cellsDrawn = 0;
    int32 treeColumn = 0;
    bool keepByModel = false;
    bool endTrackingOnChange = false;
};

// Root
//   Bass: Bass 1, Bass 2
//   Drums: Kick, Snare, Toms: Tom 1
//   Keys (empty folder)
//   Lead (a leaf)
inline void fillLibrary(Library& library)
{
    library.children["Root"] = {"Bass", "Drums", "Keys", "Lead"};
    library.children["Bass"] = {"Bass 1", "Bass 2"};
    library.children["Drums"] = {"Kick", "Snare", "Toms"};
    library.children["Toms"] = {"Tom 1"};
    library.children["Keys"] = {};
}

class TreeViewerFixture : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        gesturetest::GestureFixture::SetUp();
        fillLibrary(library);
        tree = CmRef<GTree>::adopt(new GTree(nullptr, library.model("Root"), GTree::kRetainData));
        informer = CmRef<LibraryInformer>::adopt(new LibraryInformer(tree, library, 0));
        UController::setDoubleClickState(-1);
    }
    void TearDown() override
    {
        window = nullptr;
        informer = nullptr;
        tree = nullptr;
        gesturetest::GestureFixture::TearDown();
    }

    GTreeViewer* makeViewer(uint32 options, const URect& frame = URect(0, 0, 200, 300))
    {
        return place(new GTreeViewer(frame, informer, options));
    }
    GTreeEntry* entry(const char* name) { return tree->findObject(library.model(name)); }
    std::string currentName(GTreeViewer* viewer) { return LibraryInformer::nameOf(viewer->getCurrentEntry()); }
    std::vector<std::string> selected(GTreeViewerBase* viewer)
    {
        std::vector<std::string> names;
        if (GTreeSelection* selection = viewer->getTreeSelection())
            for (GTreeEntry* e : selection->getEntries())
                names.push_back(LibraryInformer::nameOf(e));
        return names;
    }
    // The names of the shown rows, in order.
    std::vector<std::string> rows(GTreeViewer* viewer)
    {
        std::vector<std::string> names;
        for (int32 i = 0; i < viewer->getRowCount(); ++i) {
            GTreeRow row(i, nullptr);
            if (viewer->locateRow(row))
                names.push_back(LibraryInformer::nameOf(row.entry));
        }
        return names;
    }
    // The middle of the name of the row.
    // The context menu's question after a right click at the point, as the menu asks it; the answer.
    int32 rightClick(GTreeViewerBase* viewer, UPoint where)
    {
        UController::setMouseDown(where, 4);
        FMessage menu("ContextMenu");
        menu.setObject("Where", &where, false);
        const int32 answer = viewer->handleMessage(menu);
        menu.removeAttribute("Where");
        UController::setMouseDown(UPoint(), 0);
        return answer;
    }
    UPoint nameAt(GTreeViewer* viewer, int32 row)
    {
        URect rect;
        EXPECT_TRUE(viewer->getEntryRectOfRow(row, rect));
        return UPoint(rect.right - 6, rect.top + 8);
    }
    // Presses at `from`, moves to `to` after 40 ms, holds there and releases at 200 ms; `whileHeld` runs
    // once at 150 ms, with the mouse at rest on `to`.
    bool dragAndHold(UView* view, const UPoint& from, const UPoint& to, const std::function<void()>& whileHeld)
    {
        apply(view, {0, from, true, 0});
        UPoint screen = from;
        view->localToScreen(screen);
        UController::setMouseDown(screen, 1);
        const uint32 start = input.ticks;
        bool ran = false;
        input.onTick = [&](uctest::ScriptedInput& in) {
            const uint32 t = in.ticks - start;
            apply(view, {0, t >= 40 ? to : from, t < 200, 0});
            if (t >= 150 && !ran) {
                ran = true;
                whileHeld();
            }
        };
        const bool result = view->onMouseDown(from);
        input.onTick = nullptr;
        input.down[VK_LBUTTON] = false;
        EXPECT_TRUE(ran);
        return result;
    }
    bool key(GTreeViewer* viewer, uint8 code, uint8 modifiers = 0)
    {
        return viewer->onKeyDown(UKeyCode(0, code, modifiers));
    }

    Library library;
    CmRef<GTree> tree;
    CmRef<LibraryInformer> informer;
};

} // namespace treeviewtest
