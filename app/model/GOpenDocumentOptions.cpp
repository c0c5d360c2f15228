/*
 * Builds the dialog that offers the recent documents, another document or a new project, and turns
 * the user's choice into a message. The choice buttons report their tags to update, which posts a
 * "StartupAction" to the application and closes the dialog; nothing is opened here. The rows come
 * from the leading native paths of the recent list, so a row number is also an index into that
 * list. A process-wide flag is set at the end of the constructor and cleared in the destructor.
 */
#include "app/model/GOpenDocumentOptions.h"

#include "app/model/GApplication.h"
#include "app/model/GRecentDocumentPaths.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmLinkedList.h"
#include "platform/files/FNPath.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/drawing/UTextLayout.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UStringList.h"

#include <algorithm>
#include <vector>

namespace gopendocumentoptions {

const int32 kWidth = 400;
const int32 kHeight = 200;
const uint32 kDialogStyle = 0x3001;
const uint64 kListStyle = 0xdb80012;
const int32 kMinHeight = 150;
const int32 kMaxWidth = 500;
const int32 kMaxWidthFullPaths = 800;
const int32 kMaxTitle = 255;

bool& openFlag()
{
    static bool open = false;
    return open;
}

int32 textWidth(const char* text, const UFont& font)
{
    UPoint size;
    UTextLayout::measureText(text, font, size);
    return size.h;
}

// The native paths of the recent list, up to the first entry that is no native path.
std::vector<FNPath*> recentNativePaths()
{
    std::vector<FNPath*> out;
    GRecentDocumentPaths& recent = GRecentDocumentPaths::instance();
    for (int32 i = 0; i < recent.getCount(); ++i) {
        FNPath* path = cmCast<FNPath>(recent.getPathAt(i));
        // Stopping here, not skipping the entry, keeps row n equal to entry n of the recent list;
        // update relies on that when it looks up the selected row.
        if (!path)
            break;
        out.push_back(path);
    }
    return out;
}

} // namespace gopendocumentoptions

namespace gdo = gopendocumentoptions;

bool GOpenDocumentOptions::isOpen() { return gdo::openFlag(); }

bool GOpenDocumentOptions::separateWindows()
{
    GApplication* model = cmCast<GApplication>(UApplication::getInstance());
    return model && model->getWindowMode() == UController::kHiddenFrame;
}

GOpenDocumentOptions::GOpenDocumentOptions()
    : UModalDialog(URect(0, 0, gdo::kWidth, gdo::kHeight), gdo::kDialogStyle, ""), list(nullptr), fullPaths(false)
{
    CmCString title(CmTranslation::translate("%s Open Document Options"));
    // A translation without the placeholder gives -1 and is used unchanged.
    const int32 at = title.find("%s");
    if (UApplication* application = UApplication::getInstance())
        if (at >= 0)
            title.replace(at, 2, application->getName());
    setTitle(CmCString(title, gdo::kMaxTitle).text());

    const int32 m = getMetric(UScheme::kMetricMargin);
    const int32 h = getMetric(UScheme::kMetricButtonHeight);
    UScheme* scheme = getScheme();
    const UFont& font = scheme ? scheme->getFont(UScheme::kFontMessage) : UScheme::getStandard().getFont(0);
    // The buttons share one width: the widest of these three captions plus 20, but at least the
    // scheme's. If the widest caption measures 130 and the scheme asks for 100, each gets 150.
    int32 bw = getMetric(UScheme::kMetricButtonWidth);
    for (const char* text : {"Open Selection", "Open Other...", "New Project"})
        bw = std::max(bw, gdo::textWidth(CmTranslation::translate(text), font) + 20);

    const std::vector<FNPath*> recent = gdo::recentNativePaths();
    // Entries of the same name in different folders would look alike, so a single such pair
    // switches every row to full paths. Both loops end at the first pair found.
    for (size_t i = 0; i < recent.size() && !fullPaths; ++i)
        for (size_t j = i + 1; j < recent.size() && !fullPaths; ++j)
            fullPaths = recent[i]->getName() == recent[j]->getName();

    // With a margin of 10 and buttons 100 wide the list ends at 280 and the buttons begin at 290,
    // so one margin separates them.
    list = new UStringList(URect(m, m, gdo::kWidth - 2 * m - bw, gdo::kHeight - 2 * m - h), gdo::kListStyle, 0, nullptr);
    list->setAttach(UView::kAttachAll);
    for (FNPath* path : recent) {
        if (fullPaths) {
            char native[FNPath::kMaxNativePath] = {};
            path->getNativePath(native);
            list->appendString(native);
        } else {
            list->appendString(path->getName().text());
        }
    }
    if (!recent.empty())
        list->selectRow(0);
    addView(list);

    const int32 attachTopRight = UView::kAttachTop | UView::kAttachRight;
    UTextButton* open = addButton("Open Selection", kOpenSelection, m, bw, attachTopRight);
    addButton("Open Other...", kOpenOther, m + (h + m), bw, attachTopRight);
    UTextButton* create = addButton("New Project", kNewProject, m + 2 * (h + m), bw, attachTopRight);
    if (recent.empty()) {
        open->setValueEnabled(false);
        setDefaultButton(create);
    } else {
        setDefaultButton(open);
    }
    addHelpButton("open options");
    addButton(separateWindows() ? "Quit" : "Cancel", kLeave, gdo::kHeight - h - m, bw,
              UView::kAttachRight | UView::kAttachBottom);

    const int32 r = getMetric(UScheme::kMetricListRowHeight);
    // The rectangle carries the least width and height, then the greatest. With a recent limit of
    // 10 the greatest height is 11 rows, three margins and a button.
    setSizeLimits(URect(bw + 3 * (m + 40), gdo::kMinHeight, fullPaths ? gdo::kMaxWidthFullPaths : gdo::kMaxWidth,
                        3 * m + r * (GRecentDocumentPaths::instance().getLimit() + 1) + h));
    gdo::openFlag() = true;
}

GOpenDocumentOptions::~GOpenDocumentOptions()
{
    // Both steps depend on the messenger: once it is gone, nothing is posted and the flag keeps
    // its value.
    if (FMessenger::instance()) {
        postAction(2, nullptr);
        gdo::openFlag() = false;
    }
}

// Places the button one margin in from the dialog's right edge and makes the dialog its target, so
// the tag given here is the one update switches on.
UTextButton* GOpenDocumentOptions::addButton(const char* title, int32 tag, int32 top, int32 width, int32 attach)
{
    const int32 m = getMetric(UScheme::kMetricMargin);
    const int32 h = getMetric(UScheme::kMetricButtonHeight);
    const int32 left = gdo::kWidth - width - m;
    UTextButton* button = new UTextButton(URect(left, top, left + width, top + h), 0, nullptr,
                                          CmTranslation::translate(title));
    button->setTarget(this, tag);
    button->setAttach(attach);
    addView(button);
    return button;
}

void GOpenDocumentOptions::postAction(int32 type, CmObject* path)
{
    FMessenger* messenger = FMessenger::instance();
    UApplication* application = UApplication::getInstance();
    // The caller has given up its reference to the path, so when nothing can be posted it must be
    // released here or it would leak.
    if (!messenger || !application) {
        if (path)
            path->release();
        return;
    }
    FMessage* message = new FMessage("StartupAction");
    message->setInt("Type", type);
    if (path)
        message->setObject("Path", path, true);
    messenger->post(application, message, false);
}

void GOpenDocumentOptions::update(CmObject* subject, int32 code)
{
    UValue* value = cmCast<UValue>(subject);
    if (!value || code != 1)
        return;
    switch (value->getTag()) {
    case kOpenSelection: {
        const int32 row = list ? list->getSelectedIndex() : -1;
        FPath* path = row >= 0 ? GRecentDocumentPaths::instance().getPathAt(row) : nullptr;
        if (!path)
            return;
        // The message takes over a reference, so it gets a copy; handing it the listed path would
        // give away the reference that the recent list owns.
        postAction(1, path->clone());
        close();
        return;
    }
    case kNewProject:
        postAction(0, nullptr);
        close();
        return;
    case kOpenOther:
        // The same type as for "Open Selection"; the absent path is what tells the two apart.
        postAction(1, nullptr);
        close();
        return;
    case kLeave:
        // No choice is posted here. Outside the separate-windows mode this only closes the dialog,
        // and the application hears of it through the destructor's type 2.
        if (separateWindows())
            if (UController* controller = UController::getInstance())
                controller->quit();
        close();
        return;
    default:
        return;
    }
}

bool GOpenDocumentOptions::onKeyDown(UKeyCode key)
{
    // The key code or the character alone is enough, because with Ctrl held the character need not
    // arrive as a plain letter.
    const bool q = key.keyCode == uint8('Q' + UKeyCode::kCharacterBase) || key.character == 'q' || key.character == 'Q';
    if (separateWindows() && q && (key.modifiers & UKeyCode::kCtrl)) {
        if (UController* controller = UController::getInstance())
            controller->quit();
        close();
        return true;
    }
    return UModalDialog::onKeyDown(key);
}

void GOpenDocumentOptions::show()
{
    UWindow::show();
    // Showing may not succeed, so the focus moves only once the window is visible.
    if (isVisible())
        if (UController* controller = UController::getInstance())
            controller->moveFocus(true, true);
}
