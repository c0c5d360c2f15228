// The process-wide table of the display's font faces, read once from the system when first asked.
// Entries stay until the process ends, so fonts may keep pointing at their face names.
#pragma once

#include "core/CmCString.h"

class CmArray;

class UFontTable
{
public:
    class Entry
    {
    public:
        explicit Entry(const char* face) : face(face) {}
        const char* getFaceName() const { return face.text(); }

    private:
        CmCString face;
    };

    static UFontTable& getInstance();

    int32 countFonts() const;
    const Entry* getFont(int32 index) const;
    // The first face equal to the name ignoring case, else the first that contains it ignoring case.
    const Entry* findFont(const char* name) const;

private:
    UFontTable();
    ~UFontTable();
    UFontTable(const UFontTable&) = delete;
    UFontTable& operator=(const UFontTable&) = delete;

    void add(const char* face);
    static int __stdcall collectFace(const void* logFont, const void* metrics, unsigned long type, long table);

    Entry** entries;
    int32 count;
    int32 capacity;
};
