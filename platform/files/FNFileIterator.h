// Lists one folder of the Windows file system, entry by entry, as native paths ("." and ".." skipped).
// The entry handed out is the iterator's own and valid until its next call.
#pragma once

#include "platform/files/FFileIterator.h"
#include "platform/files/FNFileIteratorInterface.h"
#include "platform/files/FNPath.h"

class FNFileIterator : public FFileIterator
{
    CM_CLASS(FNFileIterator, FFileIterator)
public:
    explicit FNFileIterator(FPath* folder = nullptr, uint8 mode = 0);
    // A copy searches on its own and stands where the original stood.
    FNFileIterator(const FNFileIterator& other);
    ~FNFileIterator();

    // Takes a new folder and restarts.
    void init(FPath* folder, uint8 mode);

    FPath* getCurrent() override;
    FPath* next() override;
    void restart() override;

    // The iterator's interface first, then the object's.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;

    // The system attributes of the entry that `getCurrent` answers (0 when there is none).
    uint32 getCurrentAttributes() const;
    FNFileIteratorInterface* getIteratorInterface() { return &iteratorPart; }
    // The creation function offered to components: a new iterator over no folder.
    static FNFileIteratorInterface* createHostInstance();

private:
    class InterfacePart : public FNFileIteratorInterface
    {
    public:
        explicit InterfacePart(FNFileIterator* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        tresult CM_COMCALL setFolder(FPathInterface* folder, int32 mode) override;
        FPathInterface* CM_COMCALL next() override;
        tresult CM_COMCALL restart() override;

    private:
        FNFileIterator* owner;
    };

    void closeSearch();
    bool step();

    FNPath current;
    uint8 mode;
    FNPath* folder;
    void* findHandle;
    void* findData;
    bool done;
    int32 position; // entries stepped over since the search began
    InterfacePart iteratorPart;
};
