// The preference editor's tests: a manager with a small page tree (rows on pages, an item with a page of
// its own), the settings file in a user folder of the test's own, and the editor driven through its tree
// viewer and its buttons.
#pragma once

#include "app/preferences/GPreference.h"
#include "app/preferences/GPreferenceEditor.h"
#include "app/preferences/GPreferenceManager.h"
#include "app/preferences/GPreferenceValue.h"
#include "app/tests/PreferenceTestSupport.h"
#include "core/CmRef.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace preditortest {

// An item shown as a page of its own; counts what the editor asks of it.
class OwnPageItem : public GPreference
{
    CM_CLASS_UNREGISTERED(OwnPageItem, GPreference)
public:
    explicit OwnPageItem(const char* name) : GPreference(name) {}
    UView* createView(const URect& frame) override
    {
        ++built;
        auto view = new UView(frame);
        view->setAttach(UView::kAttachAll);
        return view;
    }
    void updateValues() override { ++defaults; }
    void applyValues() override { ++applied; }
    void viewClosed() override { ++closed; }
    // Stands for an item with a file of its own that cannot be written.
    bool saveSettings() override { return !saveFails; }
    int32 built = 0, defaults = 0, applied = 0, closed = 0;
    bool saveFails = false;
};

// General: rows "Beta" (title "B", with the owner's callback) and "Alpha" (title "A")
//   Sub: row "Gamma"
// Audio: row "Delta"
// Extras: the item "Own" with a page of its own
class EditorFixture : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        gesturetest::GestureFixture::SetUp();
        static int counter = 0;
        previousApplication = FFolderLocations::getApplicationFolderName();
        FFolderLocations::setApplicationFolderName(
            ("preference-editor-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter)).c_str());
        CmCString folder;
        ASSERT_TRUE(FFolderLocations::getFolder(1, folder));
        userFolder = folder.text();
        if (!pool()->isLoaded())
            pool()->restoreAutoSavers();
        pool()->removeDefaults("PreferenceEditor", 0);
        preftest::Owner::reset(0);
        GPreferenceManager* manager = scope.manager;
        const char* general[] = {"General", nullptr};
        const char* sub[] = {"General", "Sub", nullptr};
        const char* audio[] = {"Audio", nullptr};
        const char* extras[] = {"Extras", nullptr};
        beta = new GPreferenceValue(GPreferenceValue::kCheckBox, "Beta", preftest::Owner::callback, 7, nullptr);
        ASSERT_TRUE(manager->addPreference(beta, general, "B"));
        ASSERT_TRUE(manager->addPreference(new GPreferenceValue(GPreferenceValue::kCheckBox, "Alpha", nullptr), general, "A"));
        ASSERT_TRUE(manager->addPreference(new GPreferenceValue(GPreferenceValue::kCheckBox, "Gamma", nullptr), sub, "G"));
        ASSERT_TRUE(manager->addPreference(new GPreferenceValue(GPreferenceValue::kCheckBox, "Delta", nullptr), audio, "D"));
        own = new OwnPageItem("Own");
        ASSERT_TRUE(manager->addPreference(own, extras));
    }
    void TearDown() override
    {
        editor = nullptr;
        pool()->removeDefaults("PreferenceEditor", 0);
        FNPath folder(userFolder.c_str(), FPath::kFolder);
        FNFileSystem::instance()->removeFolder(&folder, true);
        FFolderLocations::setApplicationFolderName(previousApplication.text());
        gesturetest::GestureFixture::TearDown();
    }

    static FDefaultPool* pool() { return FDefaultPool::instance(); }
    GTree* tree() { return scope.manager->getTree(); }
    GTreeEntry* page(const char* path) { return tree()->findByPath(path, '/', tree()->getRoot(), true); }
    GPreferenceEditor* open(int32 focus = -1)
    {
        editor = CmRef<GPreferenceEditor>::adopt(new GPreferenceEditor(tree(), focus));
        return editor;
    }
    GTreeEntry* currentEntry() { return editor->getViewer()->getCurrentEntry(); }
    std::string headerText()
    {
        CmCString text;
        editor->getHeader()->getValueObject()->toString(text);
        return text.text();
    }
    // The check box of the row titled so on the page the editor (by default the test's) shows.
    UCheckBox* row(const char* title, GPreferenceEditor* shown = nullptr)
    {
        if (!shown)
            shown = editor;
        UView* page = shown ? shown->getCurrentPage() : nullptr;
        for (UView* child = page ? page->getFirstChild() : nullptr; child; child = page->getChildAfter(child))
            if (auto box = cmCast<UCheckBox>(child))
                if (box->getTitle() == title)
                    return box;
        return nullptr;
    }
    // A press of a dialog button, as the button tells its target.
    void press(int32 tag)
    {
        auto value = CmRef<UValue>::adopt(new UIntValue(0, 1));
        value->setTag(tag);
        value->setIntValue(1);
        editor->update(value, 0);
    }
    // A click on the name of the entry in the page tree.
    bool clickEntry(GTreeEntry* entry)
    {
        GTreeViewer* viewer = editor->getViewer();
        URect rect;
        if (!viewer->getEntryRectOfRow(viewer->getEntryRow(entry), rect))
            return false;
        return click(viewer, UPoint(rect.left + 4, rect.top + 6));
    }

    preftest::PreferenceManagerScope scope;
    CmCString previousApplication;
    std::string userFolder;
    GPreferenceValue* beta = nullptr;
    OwnPageItem* own = nullptr;
    CmRef<GPreferenceEditor> editor;
};

} // namespace preditortest
