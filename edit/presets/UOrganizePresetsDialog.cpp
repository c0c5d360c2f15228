/*
 * Lets the person rename and delete presets on a clone of a list, and assigns the clone back to
 * the list on OK. The constructor clones the list and adds one string row per preset, so a row
 * number is also a preset index; each edit changes the clone first and then the rows to match.
 * Button clicks arrive in update(), which chooses the command by tag. Without a list or a clone
 * the two pointers stay null, and the editing methods do nothing.
 */
#include "edit/presets/UOrganizePresetsDialog.h"

#include "ui/views/tables/URowSelection.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/UPresetListValue.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UStringList.h"

#include <algorithm>
#include <vector>

namespace organize_presets {

const uint32 kDialogStyle = 0x2000;
const uint64 kListStyle = 0x80012;

} // namespace organize_presets

UOrganizePresetsDialog::UOrganizePresetsDialog(FPresetList* list, const char* title)
    : UModalDialog(URect(0, 0, 180, 250), organize_presets::kDialogStyle,
                   title ? title : CmTranslation::translate("Organize Presets")),
      list(list), working(nullptr), strings(nullptr)
{
    if (!list)
        return;
    working = cmCast<FPresetList>(list->clone());
    if (!working)
        return;
    const int32 m = getMetric(UScheme::kMetricMargin);
    const int32 bh = getMetric(UScheme::kMetricButtonHeight);
    const int32 bw = getMetric(UScheme::kMetricButtonWidth);
    const int32 width = frame.getWidth(), height = frame.getHeight();
    // The list ends one margin above the two command buttons, which leave a button height and
    // three margins free below them. With a height of 250, a margin of 8 and a button height of
    // 20, the list ends at 178 and the buttons span 186 to 206.
    strings = new UStringList(URect(m, m, width - m, height - 2 * bh - 4 * m), organize_presets::kListStyle, 0,
                              CmTranslation::translate("Presets"));
    for (int32 i = 0; i < working->countPresets(); ++i) {
        const char* name = working->getPresetName(i);
        // A preset without a name still gets a row; skipping it would shift later rows against
        // their preset indices.
        strings->appendString(name ? name : "");
    }
    addView(strings);

    UScheme* scheme = getScheme();
    auto makeButton = [&](const URect& r, const char* title, int32 tag) {
        const char* text = CmTranslation::translate(title);
        UView* made = scheme ? scheme->createControl(0, r, 0, nullptr, text) : nullptr;
        UControl* button = made ? cmCast<UControl>(made) : nullptr;
        // The scheme may give nothing, or a view that is no control. Such a view is released,
        // since it is never added to the dialog, and a plain text button takes its place.
        if (!button) {
            if (made)
                made->release();
            button = new UTextButton(r, 0, nullptr, text);
        }
        button->setTarget(this, tag);
        addView(button);
    };
    URect place(width - bw - m, height - 2 * bh - 3 * m, width - m, height - bh - 3 * m);
    makeButton(place, "Delete", kDeleteTag);
    place.offset(-(bw + m), 0);
    makeButton(place, "Rename", kRenameTag);
    addStandardButtons(kOkTag, kCancelTag);
}

UOrganizePresetsDialog::~UOrganizePresetsDialog()
{
    if (working)
        working->release();
}

void UOrganizePresetsDialog::renameRow(int32 row)
{
    if (!working || !strings || row < 0 || row >= working->countPresets())
        return;
    const char* old = working->getPresetName(row);
    // The prompt starts from a copy of the old name and writes its answer into that copy, so a
    // cancelled prompt changes nothing.
    CmCString name(old ? old : "");
    if (!UPresetListValue::askPresetName(CmTranslation::translate("Type In Preset Name"),
                                         CmTranslation::translate("Name"), name))
        return;
    // The row takes the new text only when the clone accepted it, so a refused rename leaves both
    // as they were.
    if (working->renamePreset(row, name.text()))
        strings->setString(row, name.text());
}

void UOrganizePresetsDialog::deleteRows(const URowSelection& rows)
{
    if (!working || !strings)
        return;
    const int32 count = working->countPresets();
    std::vector<int32> asked;
    // Ranges are clipped to the existing rows: with 5 presets, a range from 3 to 9 asks for 3 and
    // 4, and one from -2 to 1 asks for 0 and 1.
    for (const URowSelection::Range& range : rows.getRanges())
        for (int32 row = std::max(range.first, 0); row <= range.last && row < count; ++row)
            asked.push_back(row);
    // Only the rows that removePresets() returns are taken out, so a preset the clone keeps also
    // keeps its row.
    strings->removeStrings(working->removePresets(asked));
}

void UOrganizePresetsDialog::apply()
{
    if (list && working)
        *list = *working;
}

void UOrganizePresetsDialog::update(CmObject* subject, int32 code)
{
    // Only a value that is non-zero counts as a click; other subjects and buttons going back to
    // zero are left to the modal dialog.
    UValue* button = cmCast<UValue>(subject);
    if (!button || button->getValue() == 0) {
        UModalDialog::update(subject, code);
        return;
    }
    // Keeps the dialog alive until the command is done, even if closing gives up the last other
    // reference.
    CmRef<UOrganizePresetsDialog> alive(this);
    switch (button->getTag()) {
    case kOkTag:
        apply();
        close();
        break;
    case kCancelTag:
        close();
        break;
    case kRenameTag:
        if (strings) {
            // Renaming takes only the first selected row, while deleting takes the whole
            // selection; a negative row means nothing is selected.
            const int32 first = strings->getFirstSelectedRow();
            if (first >= 0)
                renameRow(first);
        }
        break;
    case kDeleteTag:
        if (strings) {
            const URowSelection rows(strings->getSelection());
            deleteRows(rows);
        }
        break;
    default:
        UModalDialog::update(subject, code);
        break;
    }
}
