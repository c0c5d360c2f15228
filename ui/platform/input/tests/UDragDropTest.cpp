/*
 * Drives the drag classes through their COM interfaces without a system drag loop. FakeDataObject
 * plays a foreign source, and the fixture calls enter, over and drop on a UDropTarget, which turns
 * them into questions to DropViews that record what they were asked. A drag is represented by the
 * one current UDragPack, made on entering for foreign data or by the test for an internal drag,
 * and it has to be ended by a drop, a leave or its destruction before the next test. Further tests
 * read raw dropped blocks and check the data object and the drop source by themselves.
 */
#include "ui/platform/input/UDragDataObject.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/input/UDropTarget.h"

#include "core/CmRef.h"
#include "core/CmString.h"
#include "platform/convert/UConverter.h"
#include "platform/convert/UTextFilter.h"
#include "platform/files/FNPath.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A data object of another program: hands out copies of the blocks it was given for CF_HDROP and
// CF_TEXT, and counts what it was asked.
class FakeDataObject : public IDataObject
{
public:
    // The raw blocks that GetData copies out; a format is offered only when its flag below is set
    // too.
    std::vector<char> fileList, text;
    bool hasFiles = false, hasText = false;
    int getDataCalls = 0;
    // Starts at one for the test itself. Release never deletes, because these objects live on the
    // stack, so a count back at one shows that a drag returned what it took.
    LONG count = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++count); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--count); }
    // Each call allocates a fresh block. With pUnkForRelease null, ownership passes to the
    // receiver, whose ReleaseStgMedium frees the block.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        ++getDataCalls;
        const std::vector<char>* bytes = nullptr;
        if (format->cfFormat == CF_HDROP && hasFiles)
            bytes = &fileList;
        else if (format->cfFormat == CF_TEXT && hasText)
            bytes = &text;
        if (!bytes)
            return DV_E_FORMATETC;
        // A moveable block is a handle and not a pointer, so it is locked for the copy and
        // unlocked again before it is handed over.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes->size());
        std::memcpy(GlobalLock(block), bytes->data(), bytes->size());
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        return (format->cfFormat == CF_HDROP && hasFiles) || (format->cfFormat == CF_TEXT && hasText) ? S_OK
                                                                                                     : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    void setFiles(const std::vector<std::string>& names)
    {
        fileList = fileListBlock(names, false);
        hasFiles = true;
    }
    // Builds the CF_HDROP layout: a DROPFILES header, the names each ended by a zero, then one
    // more zero that closes the list. For the single name C:\b that makes 20 + 5 + 1 = 26 bytes,
    // or 20 + 10 + 2 = 32 when wide.
    static std::vector<char> fileListBlock(const std::vector<std::string>& names, bool wide)
    {
        std::vector<char> block(sizeof(DROPFILES), 0);
        DROPFILES header = {};
        // The offset counts from the start of the block, so the names begin right behind the
        // header.
        header.pFiles = sizeof(DROPFILES);
        header.fWide = wide;
        std::memcpy(block.data(), &header, sizeof header);
        for (const std::string& name : names) {
            for (char c : name) {
                block.push_back(c);
                // A zero high byte turns an ASCII character into UTF-16, so wide blocks work only
                // for ASCII names.
                if (wide)
                    block.push_back(0);
            }
            block.insert(block.end(), wide ? 2 : 1, 0);
        }
        block.insert(block.end(), wide ? 2 : 1, 0);
        return block;
    }
};

// A view that records the drop calls it gets and answers as it is told.
class DropView : public UView
{
    CM_CLASS_UNREGISTERED(DropView, UView)
public:
    DropView(const URect& frame, const char* name) : UView(frame, name) {}

    // The question is logged before the answer, so the log shows the order in which views were
    // asked, including those that refused.
    bool acceptsDrag(const UPoint& where, UDragPack*) override
    {
        log.push_back(std::string(getTitle().text()) + " accepts?");
        lastPoint = where;
        return accepts;
    }
    bool onDragOver(const UPoint& where, UDragPack*) override
    {
        lastPoint = where;
        overPoints.push_back(where);
        return overAnswer;
    }
    bool onDragLeave(const UPoint&, UDragPack*) override
    {
        ++leaves;
        return true;
    }
    // Notes the number of items while the pack still holds them; the pack may be gone once the
    // drop returns.
    int32 onDrop(const UPoint& where, UDragPack* pack) override
    {
        lastPoint = where;
        dropped = pack->getCount();
        return dropAnswer;
    }

    bool accepts = true;
    bool overAnswer = true;
    int32 dropAnswer = UDragPack::kCopied;
    int leaves = 0;
    // Stays -1 until a drop arrives, which keeps "never dropped on" apart from a drop of no items.
    int32 dropped = -1;
    UPoint lastPoint;
    std::vector<UPoint> overPoints;
    // Shared by the views, so that one list shows the order among them; SetUp clears it for each
    // test.
    static std::vector<std::string> log;
};

std::vector<std::string> DropView::log;

// A drop view that takes itself out of its parent and releases itself when asked at the chosen call.
class EndingDropView : public DropView
{
    CM_CLASS_UNREGISTERED(EndingDropView, DropView)
public:
    // Names the call during which the view ends itself: the question whether it accepts, or its
    // first or second drag-over.
    enum When { kOnAccept, kOnFirstOver, kOnSecondOver };
    EndingDropView(const URect& frame, When when, bool* gone) : DropView(frame, "ending"), when(when), gone(gone) {}
    // Reports through a flag owned by the test, since the view itself cannot be asked afterwards.
    ~EndingDropView() { *gone = true; }
    // The base class still uses the view's members after end() has given up a reference, so the
    // caller has to hold one of its own across the call.
    bool acceptsDrag(const UPoint& where, UDragPack* pack) override
    {
        if (when == kOnAccept)
            end();
        return DropView::acceptsDrag(where, pack);
    }
    bool onDragOver(const UPoint& where, UDragPack* pack) override
    {
        ++overs;
        if ((when == kOnFirstOver && overs == 1) || (when == kOnSecondOver && overs == 2))
            end();
        return DropView::onDragOver(where, pack);
    }

private:
    // Acts only while the view has a parent. Taking it out comes first, because release() gives up
    // the reference the view was created with and may be the last one.
    void end()
    {
        if (UView* parent = getParent()) {
            parent->removeView(this);
            release();
        }
    }
    When when;
    bool* gone;
    int overs = 0;
};

// Adds the text filter to the converter registry for the test when it is not there yet.
class TextFilterScope
{
public:
    // The filter stays null when the registry already has one, and the destructor then leaves the
    // registry as it was.
    TextFilterScope()
    {
        if (!UConverter::instance()->findFileFilter("CmString", &UTextFilter::getTextFileType())) {
            filter = new UTextFilter();
            UConverter::instance()->addFileFilter(filter);
        }
    }
    ~TextFilterScope()
    {
        if (filter) {
            // Unregistered before the scope gives up its own reference, so the registry is not
            // left with a filter that is gone.
            UConverter::instance()->removeFileFilter(filter);
            filter->decRef();
        }
    }

private:
    UTextFilter* filter = nullptr;
};

// A window without native window at (0, 0) (so screen and window coordinates agree) with a back view
// over its whole area and a front view inside it.
class DropTargetTest : public ::testing::Test
{
protected:
    // The front view is a child of the back view, not of the window, so it is reached only through
    // the back view. Its origin is (50, 50), which makes the screen point (60, 70) its local point
    // (10, 20).
    void SetUp() override
    {
        DropView::log.clear();
        window = new UWindow(URect(0, 0, 200, 200), 0, "w");
        back = new DropView(URect(0, 0, 200, 200), "back");
        front = new DropView(URect(50, 50, 150, 150), "front");
        window->addView(back);
        back->addView(front);
        target = new UDropTarget(window);
    }
    void TearDown() override
    {
        target->Release();
        window->decRef();
        // A pack left current would be taken for a running drag by the next test.
        EXPECT_EQ(nullptr, UDragPack::getCurrent());
    }
    // The effect goes in as what the source allows, here copy and move, and comes back as what the
    // target chose.
    DWORD over(int32 x, int32 y, DWORD keys = 0)
    {
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        EXPECT_EQ(S_OK, target->DragOver(keys, POINTL{x, y}, &effect));
        return effect;
    }
    // Enters with the same two effects allowed; for an internal drag the data is the current
    // pack's own data object.
    DWORD enter(IDataObject* data, int32 x, int32 y, DWORD keys = 0)
    {
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        target->DragEnter(data, keys, POINTL{x, y}, &effect);
        return effect;
    }
    // Passes no data object, since the drop works from the pack that is already current.
    DWORD drop(int32 x, int32 y, DWORD keys = 0)
    {
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        EXPECT_EQ(S_OK, target->Drop(nullptr, keys, POINTL{x, y}, &effect));
        return effect;
    }

    UWindow* window = nullptr;
    DropView* back = nullptr;
    DropView* front = nullptr;
    UDropTarget* target = nullptr;
};

// The process id keeps test runs at the same time apart, and a folder left from before does no
// harm because the result of creating it is not needed.
std::string tempFolder()
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + "orb-dnd-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

TEST(UDroppedData, FileListReadsAreBoundedByTheBlockAndStopAtTheTerminator)
{
    // 20 bytes of header, 9 and 5 for the names with their zeros and 1 for the end of the list: 35
    // bytes.
    std::vector<char> good = FakeDataObject::fileListBlock({"C:\\a.txt", "C:\\b"}, false);
    std::vector<char> wide = FakeDataObject::fileListBlock({"C:\\w.txt"}, true);
    std::vector<char> unterminated = good;
    // 32 bytes remain, ending in "C:\" with no zero behind it; a reader that trusted the
    // terminator would run past the block.
    unterminated.resize(good.size() - 3); // cuts "C:\b" short and drops its zero
    std::vector<char> farOffset = good;
    // Points to byte 45 of a block of 35.
    reinterpret_cast<DROPFILES*>(farOffset.data())->pFiles = DWORD(good.size() + 10);
    // The short name behind the long one shows that the reader skips to the next name and does not
    // give up.
    std::vector<char> tooLong = FakeDataObject::fileListBlock({std::string(300, 'x'), "C:\\c"}, false);
    struct Case
    {
        const char* what;
        const std::vector<char>* block;
        // Given apart from the block, so that a case can claim fewer bytes than the buffer holds.
        size_t size;
        std::vector<std::string> names;
    } cases[] = {
        {"two names", &good, good.size(), {"C:\\a.txt", "C:\\b"}},
        {"wide names", &wide, wide.size(), {"C:\\w.txt"}},
        {"last name without its zero", &unterminated, unterminated.size(), {"C:\\a.txt"}},
        {"list offset past the block", &farOffset, farOffset.size(), {}},
        {"block shorter than its header", &good, sizeof(DROPFILES) - 1, {}},
        {"a name of 300 bytes is left out", &tooLong, tooLong.size(), {"C:\\c"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        readDroppedFileList(c.block->data(), c.size, names);
        EXPECT_EQ(c.names, names) << c.what;
    }
}

TEST(UDroppedData, TextIsReadUpToItsZeroOrTheEndOfTheBlock)
{
    TextFilterScope filter;
    // The explicit lengths keep the embedded zeros, which a plain literal would cut off: "hello",
    // a zero and "rest" make 10 bytes. The size passed on leaves out the string's own terminator,
    // so "no zero" must end by its length.
    struct Case
    {
        std::string bytes;
        const char* text;
    } cases[] = {{std::string("hello\0rest", 10), "hello"}, {"no zero", "no zero"}, {std::string("\0x", 2), ""}};
    for (const Case& c : cases) {
        auto text = CmRef<CmString>::adopt(readDroppedText(c.bytes.data(), c.bytes.size()));
        ASSERT_TRUE(text) << c.text;
        EXPECT_STREQ(c.text, text->getText());
    }
}

TEST(UDragPack, DataFromOutsideGivesPathsFoldersAsFoldersElseTextElseNothing)
{
    TextFilterScope filter;
    std::string folder = tempFolder();
    std::string file = folder + "\\dropped.txt";
    // The file is really created, closed at once and left empty, so that there is a folder and a
    // file on disk to tell apart.
    CloseHandle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    {
        FakeDataObject data;
        data.setFiles({folder, file});
        // Text is offered beside the files; a count of two below shows that it is not added when
        // there are paths.
        data.hasText = true;
        data.text = {'t', 0};
        auto pack = CmRef<UDragPack>::adopt(new UDragPack(&data));
        EXPECT_TRUE(pack->hasFlag(UDragPack::kFromOutside));
        EXPECT_EQ(pack.get(), UDragPack::getCurrent());
        ASSERT_EQ(2, pack->getCount());
        FNPath* first = static_cast<FNPath*>(pack->getItem(0, "FNPath"));
        FNPath* second = static_cast<FNPath*>(pack->getItem(1, "FNPath"));
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(first->isFolder());
        EXPECT_FALSE(second->isFolder());
        EXPECT_STREQ(file.c_str(), second->getFullPathText().getText());
    }
    {
        FakeDataObject data;
        data.hasText = true;
        data.text = {'a', 'b', 'c'}; // no terminator: read to the end of the block
        // Adopting the only reference makes the pack go away at the end of the block, which clears
        // the current drag for the next one.
        auto pack = CmRef<UDragPack>::adopt(new UDragPack(&data));
        ASSERT_EQ(1, pack->getCount());
        ASSERT_NE(nullptr, pack->getItem(0, "CmString"));
        EXPECT_STREQ("abc", static_cast<CmString*>(pack->getItem(0))->getText());
    }
    {
        // Offers neither format; the pack is still made, only without items.
        FakeDataObject data;
        auto pack = CmRef<UDragPack>::adopt(new UDragPack(&data));
        EXPECT_EQ(0, pack->getCount());
    }
    EXPECT_EQ(nullptr, UDragPack::getCurrent());
    DeleteFileA(file.c_str());
    RemoveDirectoryA(folder.c_str());
}

TEST(UDragPack, OnlyOneDragAtATime)
{
    UDragPack first(nullptr, nullptr, 0);
    EXPECT_EQ(&first, UDragPack::getCurrent());
    EXPECT_NE(nullptr, UDragPack::getDragDataObject());
    IDataObject* objects = UDragPack::getDragDataObject();
    {
        // A second pack neither replaces the current one nor clears it when destroyed. Its
        // doDragDrop answers kNothing, and the first pack's data object stays the same.
        UDragPack second(nullptr, nullptr, 0);
        EXPECT_EQ(&first, UDragPack::getCurrent());
        EXPECT_EQ(objects, UDragPack::getDragDataObject());
        EXPECT_EQ(UDragPack::kNothing, second.doDragDrop());
    }
    EXPECT_EQ(&first, UDragPack::getCurrent());
}

TEST(UDragPack, CopyDecisionFollowsTheOptionAndTheKeySettings)
{
    // Replaces the default keys. Copy wants Ctrl alone, so Ctrl with another modifier does not
    // count, while constraint wants Shift in whatever combination.
    struct CtrlCopies : UDragKeySettings
    {
        bool isCopy(int32 bits) override { return bits == UController::kCtrl; }
        bool isConstraint(int32 bits) override { return (bits & UController::kShift) != 0; }
    };
    // Without settings Alt copies and Ctrl constrains. The copy option is needed in both setups:
    // with options 0 even the key that settings name for copying gives no copy. Constraint keys
    // are reported without regard to that option.
    struct Case
    {
        uint16 options;
        bool settings;
        int32 bits;
        bool copy;
        bool constraint;
    } cases[] = {
        {0, false, UController::kAlt, false, false},
        {UDragPack::kOptCopy, false, UController::kAlt, true, false},
        {UDragPack::kOptCopy, false, UController::kCtrl, false, true},
        {UDragPack::kOptCopy, true, UController::kCtrl, true, false},
        {UDragPack::kOptCopy, true, UController::kAlt, false, false},
        {0, true, UController::kCtrl, false, false},
        {UDragPack::kOptCopy, true, UController::kShift, false, true},
    };
    for (const Case& c : cases) {
        UDragPack pack(nullptr, nullptr, c.options);
        if (c.settings)
            pack.setKeyModifiers(new CtrlCopies());
        EXPECT_EQ(c.copy, pack.isCopy(c.bits)) << c.options << " " << c.bits;
        EXPECT_EQ(c.constraint, pack.isConstraintKey(c.bits)) << c.options << " " << c.bits;
    }
}

// No pack is current here, so there is nothing to move or leave, and both steps fail without
// asking a view.
TEST_F(DropTargetTest, WithoutADragTheTargetRefusesEveryStep)
{
    DWORD effect = 0;
    EXPECT_EQ(E_UNEXPECTED, target->DragOver(0, POINTL{1, 1}, &effect));
    EXPECT_EQ(E_UNEXPECTED, target->DragLeave());
}

TEST_F(DropTargetTest, AViewThatRejectsLetsItsChildrenBeAskedAndOneThatAcceptsHidesThem)
{
    FakeDataObject data;
    data.setFiles({"C:\\x.txt"});
    back->accepts = false;
    // The back view is asked first and refuses, then its child. The front view gets the point in
    // its own coordinates: (60 - 50, 70 - 50) = (10, 20).
    EXPECT_EQ(DWORD(DROPEFFECT_COPY), enter(&data, 60, 70));
    EXPECT_EQ(front, UDragPack::getCurrent()->getTargetView());
    EXPECT_EQ(UPoint(10, 20), front->lastPoint);
    EXPECT_EQ((std::vector<std::string>{"back accepts?", "front accepts?"}), DropView::log);
    target->DragLeave();
    EXPECT_EQ(1, front->leaves);

    DropView::log.clear();
    back->accepts = true;
    // The same point again, but now the parent takes the drag, so the log ends with it and the
    // front view is not asked.
    enter(&data, 60, 70);
    EXPECT_EQ(back, UDragPack::getCurrent()->getTargetView());
    EXPECT_EQ((std::vector<std::string>{"back accepts?"}), DropView::log);
    target->DragLeave();
}

TEST_F(DropTargetTest, DataFromOutsideIsOfferedCopyOnceAViewAcceptsAndNoneWhereItRefuses)
{
    FakeDataObject data;
    data.setFiles({"C:\\x.txt"});
    back->accepts = false;
    front->overAnswer = false;
    // The view accepts the drag but refuses at the drag-over step, so the effect is none. It stays
    // the target, and the next step can turn the answer into a copy.
    EXPECT_EQ(DWORD(DROPEFFECT_NONE), enter(&data, 60, 60, MK_ALT));
    front->overAnswer = true;
    // Foreign data is offered as copy whatever keys are held, even though the source would allow a
    // move.
    EXPECT_EQ(DWORD(DROPEFFECT_COPY), over(61, 60, MK_SHIFT));
    EXPECT_EQ(DWORD(DROPEFFECT_COPY), drop(61, 60));
    EXPECT_EQ(1, front->dropped);
    // The drop ended the drag and with it the pack's hold on the data.
    EXPECT_EQ(1, data.count);
}

TEST_F(DropTargetTest, ARefusedDropIsReportedAsNone)
{
    FakeDataObject data;
    data.setFiles({"C:\\x.txt"});
    back->accepts = false;
    front->overAnswer = false;
    enter(&data, 60, 60);
    // The last drag-over was refused, so the view is not even told of the drop and its item count
    // stays at -1.
    EXPECT_EQ(DWORD(DROPEFFECT_NONE), drop(60, 60));
    EXPECT_EQ(-1, front->dropped);

    front->overAnswer = true;
    // Here the view takes the drag and does get the drop, but its own answer of kNothing turns the
    // effect into none.
    front->dropAnswer = UDragPack::kNothing;
    enter(&data, 60, 60);
    EXPECT_EQ(DWORD(DROPEFFECT_NONE), drop(60, 60));
    EXPECT_EQ(1, front->dropped);
}

TEST_F(DropTargetTest, InternalDragMovesUnlessCopyIsAllowedAndAltHeld)
{
    struct Case
    {
        uint16 options;
        DWORD keys;
        DWORD effect;
    } cases[] = {
        {0, 0, DROPEFFECT_MOVE},
        {0, MK_ALT, DROPEFFECT_MOVE},
        {UDragPack::kOptCopy, 0, DROPEFFECT_MOVE},
        {UDragPack::kOptCopy, MK_ALT, DROPEFFECT_COPY},
    };
    for (const Case& c : cases) {
        // The pack lives on the stack and is current from here, so its data object can be passed
        // to enter as the system would.
        UDragPack pack(nullptr, back, c.options);
        EXPECT_EQ(c.effect, enter(UDragPack::getDragDataObject(), 20, 20, c.keys)) << c.options << " " << c.keys;
        // One reference is the test's and one is held for the drag while it is in progress; the
        // drop gives the second back.
        EXPECT_EQ(2, pack.getRefCount());
        // The view has to answer what the effect promised, since the effect and result of the drop
        // follow from its answer.
        back->dropAnswer = c.effect == DROPEFFECT_COPY ? UDragPack::kCopied : UDragPack::kMoved;
        EXPECT_EQ(c.effect, drop(20, 20, c.keys));
        EXPECT_EQ(1, pack.getRefCount());
        EXPECT_EQ(back->dropAnswer, pack.getDropResult());
    }
}

TEST_F(DropTargetTest, AMoveInsideTheSourceWithTheConstraintKeyFollowsTheAxisOfTheLargerFirstMovement)
{
    back->accepts = false;
    // The press at (60, 60) is (10, 10) in the front view. The first move to (70, 62) is 10 across
    // and 2 down, so movement is held to the horizontal: (90, 95) becomes (90 - 50, 10) = (40,
    // 10). Going first to (62, 70) holds the other axis instead and (95, 90) becomes (10, 40).
    struct Case
    {
        uint16 options;
        DWORD keys;
        POINTL first, second;
        UPoint seen;
    } cases[] = {
        // Mostly horizontal first: the vertical coordinate stays at the start point's.
        {UDragPack::kOptConstrain, MK_CONTROL, {70, 62}, {90, 95}, UPoint(40, 10)},
        // Mostly vertical first: the horizontal coordinate stays.
        {UDragPack::kOptConstrain2, MK_CONTROL, {62, 70}, {95, 90}, UPoint(10, 40)},
        // Without the key the point goes where the mouse goes.
        {UDragPack::kOptConstrain, 0, {70, 62}, {90, 95}, UPoint(40, 45)},
        // Without a constraint option the key does nothing.
        {0, MK_CONTROL, {70, 62}, {90, 95}, UPoint(40, 45)},
    };
    for (const Case& c : cases) {
        // The press is the fixed point that the constraint measures from and holds on to.
        UController::setMouseDown(UPoint(60, 60), 1);
        // The front view is both source and target, because the constraint is tested for a move
        // inside the source.
        UDragPack pack(nullptr, front, c.options);
        enter(UDragPack::getDragDataObject(), 60, 60, c.keys);
        over(c.first.x, c.first.y, c.keys);
        over(c.second.x, c.second.y, c.keys);
        EXPECT_EQ(c.seen, front->lastPoint) << c.options << " " << c.keys;
        target->DragLeave();
    }
}

TEST_F(DropTargetTest, ATargetViewGoingAwayIsForgotten)
{
    FakeDataObject data;
    data.setFiles({"C:\\x.txt"});
    back->accepts = false;
    enter(&data, 60, 60);
    UDragPack* pack = UDragPack::getCurrent();
    ASSERT_EQ(front, pack->getTargetView());
    // Sends the notice of a destroyed view by hand while the view stays alive, so that its leave
    // count can still be read.
    pack->update(front, UView::kChangeDestroyed);
    EXPECT_EQ(nullptr, pack->getTargetView());
    target->DragLeave();
    // A forgotten target must not be told of the leave, since a really destroyed view could not
    // take the call.
    EXPECT_EQ(0, front->leaves);
}

TEST_F(DropTargetTest, ATargetThatEndsWhileItIsAskedIsLeftForTheNextStep)
{
    const EndingDropView::When whens[] = {EndingDropView::kOnAccept, EndingDropView::kOnFirstOver,
                                          EndingDropView::kOnSecondOver};
    for (EndingDropView::When when : whens) {
        SCOPED_TRACE(int(when));
        bool gone = false;
        // Covers the drag point: (70, 70) is (20, 20) in the front view, inside the rectangle from
        // 10 to 60. The test keeps no pointer, because the view releases itself.
        front->addView(new EndingDropView(URect(10, 10, 60, 60), when, &gone));
        back->accepts = false;
        front->accepts = false; // a view that accepts hides its children
        FakeDataObject data;
        data.setFiles({"C:\\x.txt"});
        enter(&data, 70, 70);
        over(71, 71);
        // The ending view is out of the tree by this third step in each of the three cases. The
        // front view may accept from now on, and the search should find it.
        front->accepts = true;
        over(72, 72);
        EXPECT_TRUE(gone);
        UDragPack* pack = UDragPack::getCurrent();
        // The drag itself goes on although its target ended during a call.
        ASSERT_NE(nullptr, pack);
        EXPECT_EQ(front, pack->getTargetView()) << "the view under the ended one takes the drag";
        EXPECT_EQ(DWORD(DROPEFFECT_COPY), drop(72, 72));
        EXPECT_EQ(1, front->dropped);
        // Back to the value for "no drop", so the next round cannot pass on this round's result.
        front->dropped = -1;
    }
}

TEST_F(DropTargetTest, ADragFromOutsideWhoseLeaveNeverCameIsNotReusedByTheNext)
{
    FakeDataObject first, second;
    first.setFiles({"C:\\first.txt"});
    second.setFiles({"C:\\\\second.txt"});
    back->accepts = false;
    enter(&first, 60, 60);
    // Only shows that a drag was running. The next enter ends that drag, so the pointer must not
    // be followed afterwards.
    UDragPack* stale = UDragPack::getCurrent();
    ASSERT_NE(nullptr, stale);
    enter(&second, 61, 61); // the first drag's leave never arrived
    EXPECT_EQ(1, front->leaves) << "the stale drag left its target";
    UDragPack* fresh = UDragPack::getCurrent();
    ASSERT_NE(nullptr, fresh);
    // Compared by data object and not by pack address, because a new pack could be placed where
    // the old one was.
    EXPECT_EQ(fresh->getForeignData(), static_cast<IDataObject*>(&second));
    EXPECT_EQ(1, first.count) << "the stale drag gave its data back";
    target->DragLeave();
    EXPECT_EQ(nullptr, UDragPack::getCurrent());
    EXPECT_EQ(1, second.count);
}

TEST_F(DropTargetTest, FeedbackIsShownWhileTheTargetAcceptsAndTold)
{
    struct Recorder : UDragFeedback
    {
        explicit Recorder(std::vector<std::string>& log) : log(log) {}
        // Logs its own end, which shows that the pack takes over the feedback object and deletes
        // it.
        ~Recorder() { log.push_back("deleted"); }
        void show(UDragPack*, UView*) override { log.push_back("show"); }
        void hide(UDragPack*, UView*) override { log.push_back("hide"); }
        void update(UDragPack*, UView*, const UPoint& p) override
        {
            log.push_back("update " + std::to_string(p.h) + "," + std::to_string(p.v));
        }
        std::vector<std::string>& log;
    };
    // Declared before the pack, so that it outlives the feedback object, which writes to it even
    // while being deleted.
    std::vector<std::string> log;
    back->accepts = false;
    UDragPack pack(nullptr, nullptr, 0);
    pack.setFeedback(new Recorder(log));
    enter(UDragPack::getDragDataObject(), 60, 60);
    over(65, 60);
    front->overAnswer = false;
    over(66, 60);
    drop(66, 60);
    // Entering shows, the accepted move updates, and the refused move hides. The drop then finds
    // the feedback already hidden, so no second hide comes, and the feedback is deleted while the
    // pack itself still exists.
    EXPECT_EQ((std::vector<std::string>{"show", "update 65,60", "hide", "deleted"}), log);
}

TEST(UDragDataObject, RendersPathsAsAFileListAndTheFirstTextItemAsText)
{
    TextFilterScope filter;
    UDragPack pack(nullptr, nullptr, 0);
    auto path = CmRef<FNPath>::adopt(new FNPath("C:\\folder\\file.txt", FPath::kFile));
    auto text = CmRef<CmString>::adopt(new CmString("dragged"));
    pack.addItem(path.get());
    // Fetched once and used for the whole test: it reads the pack at each request, so items added
    // later are seen.
    IDataObject* data = UDragPack::getDragDataObject();
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    ASSERT_EQ(S_OK, data->GetData(&format, &medium));
    const char* full = "C:\\folder\\file.txt";
    // 20 bytes of header, 18 characters of path, the name's zero and the zero that ends the list:
    // 40 bytes.
    ASSERT_EQ(20 + std::strlen(full) + 2, GlobalSize(medium.hGlobal));
    const char* block = static_cast<const char*>(GlobalLock(medium.hGlobal));
    const DROPFILES* header = reinterpret_cast<const DROPFILES*>(block);
    EXPECT_EQ(20u, header->pFiles);
    EXPECT_FALSE(header->fWide);
    EXPECT_STREQ(full, block + 20);
    GlobalUnlock(medium.hGlobal);
    // The receiver owns the block and frees it before the same medium is filled again.
    ReleaseStgMedium(&medium);

    format.cfFormat = CF_TEXT;
    // The pack holds only a path so far. Text becomes available as soon as a string is added, with
    // no new data object.
    EXPECT_EQ(E_UNEXPECTED, data->GetData(&format, &medium));
    pack.addItem(text.get());
    ASSERT_EQ(S_OK, data->GetData(&format, &medium));
    EXPECT_STREQ("dragged", static_cast<const char*>(GlobalLock(medium.hGlobal)));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);

    format.cfFormat = CF_BITMAP;
    // A format that is not supported at all fails differently for the two calls: GetData answers
    // E_UNEXPECTED, while QueryGetData names the format as the cause.
    EXPECT_EQ(E_UNEXPECTED, data->GetData(&format, &medium));
    EXPECT_EQ(DV_E_FORMATETC, data->QueryGetData(&format));
    format.cfFormat = CF_HDROP;
    EXPECT_EQ(S_OK, data->QueryGetData(&format));
}

TEST(UDragDataObject, FormatEnumeratorListsTextThenFilesAndStepsThroughThem)
{
    TextFilterScope filter;
    UDragPack pack(nullptr, nullptr, 0);
    auto path = CmRef<FNPath>::adopt(new FNPath("C:\\file.txt", FPath::kFile));
    auto text = CmRef<CmString>::adopt(new CmString("t"));
    // The path is added first on purpose: the enumerator lists text before files whatever the
    // order of the items.
    pack.addItem(path.get());
    pack.addItem(text.get());
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(S_OK, UDragPack::getDragDataObject()->EnumFormatEtc(DATADIR_GET, &formats));
    FORMATETC out[3] = {};
    ULONG fetched = 0;
    // Three formats are asked for and two exist, so the two are delivered and S_FALSE reports the
    // shortfall.
    EXPECT_EQ(S_FALSE, formats->Next(3, out, &fetched));
    ASSERT_EQ(2u, fetched);
    EXPECT_EQ(CF_TEXT, out[0].cfFormat);
    EXPECT_EQ(CF_HDROP, out[1].cfFormat);
    EXPECT_EQ(-1, out[1].lindex);
    EXPECT_EQ(DWORD(TYMED_HGLOBAL), out[1].tymed);
    EXPECT_EQ(S_OK, formats->Reset());
    EXPECT_EQ(S_OK, formats->Skip(1));
    IEnumFORMATETC* copy = nullptr;
    // The clone takes over the position after the first format and then moves by itself. The
    // original runs off its end by skipping 2 with 1 left, yet the clone still delivers CF_HDROP.
    ASSERT_EQ(S_OK, formats->Clone(&copy));
    EXPECT_EQ(S_FALSE, formats->Skip(2));
    EXPECT_EQ(S_OK, copy->Next(1, out, &fetched));
    EXPECT_EQ(CF_HDROP, out[0].cfFormat);
    copy->Release();
    formats->Release();
}

TEST(UDropSource, ContinuesWhileAButtonIsDownDropsOnReleaseAndCancelsOnEscape)
{
    UDropSource* source = new UDropSource();
    // Either mouse button keeps the drag going. Shift is in the same key state but is no button,
    // so with Shift alone the drag counts as released. Escape wins over a button that is still
    // held.
    struct Case
    {
        BOOL escape;
        DWORD keys;
        HRESULT answer;
    } cases[] = {{FALSE, MK_LBUTTON, S_OK},       {FALSE, MK_RBUTTON, S_OK},
                 {FALSE, 0, DRAGDROP_S_DROP},     {FALSE, MK_SHIFT, DRAGDROP_S_DROP},
                 {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL}};
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, source->QueryContinueDrag(c.escape, c.keys)) << c.keys;
    EXPECT_EQ(DRAGDROP_S_USEDEFAULTCURSORS, source->GiveFeedback(DROPEFFECT_COPY));
    IUnknown* unknown = nullptr;
    // A failed query must also set the pointer to null, so that a caller who looks only at the
    // pointer is not misled.
    EXPECT_EQ(E_NOINTERFACE, source->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&unknown)));
    EXPECT_EQ(nullptr, unknown);
    source->Release();
}

} // namespace
