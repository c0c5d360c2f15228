// Helpers for the time, date and variant tests: a zone set through TZ for the length of a test, the
// program's language, and the least archive that hands objects their stream.
#pragma once

#include "core/CmDate.h"
#include "core/CmLanguage.h"
#include "core/CmTime.h"
#include "persistence/streams/FArchive.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace timetest {

// Sets TZ in the runtime's (Windows) form and re-reads the zone; restores both at the end.
class ZoneScope
{
public:
    explicit ZoneScope(const char* tz)
    {
        const char* old = std::getenv("TZ");
        hadOld = old != nullptr;
        if (hadOld)
            oldValue = old;
        set(tz);
    }
    ~ZoneScope()
    {
        if (hadOld)
            set(oldValue.c_str());
        else
            set(nullptr);
    }

    static void set(const char* tz)
    {
        std::string entry = "TZ=";
        if (tz)
            entry += tz;
        _putenv(entry.c_str()); // "TZ=" removes the variable
        CmTime::loadTimeZone();
    }

private:
    bool hadOld;
    std::string oldValue;
};

// Chooses the program's language for the length of a test; English afterwards.
class LanguageScope
{
public:
    explicit LanguageScope(int32 index) { CmLanguage::setLanguage(index); }
    ~LanguageScope() { CmLanguage::setLanguage(kLanguageEnglish); }
};

inline void expectDate(const CmDate& date, int day, int month, int year)
{
    int m = -1, d = -1, y = -1;
    date.toMonthDayYear(m, d, y);
    EXPECT_EQ(d, day) << date.julian;
    EXPECT_EQ(m, month) << date.julian;
    EXPECT_EQ(y, year) << date.julian;
}

class ValueArchive : public FArchive
{
public:
    ValueArchive(FStream* stream, bool writing) : FArchive(stream, writing) {}
    bool writeObjectData(CmObject*, bool) override { return false; }
    CmObject* readObjectData(const char*, bool) override { return nullptr; }
    bool writeClassHeader(const CmClassRecord*) override { return false; }
    const CmClassRecord* readClassHeader() override { return nullptr; }
};

} // namespace timetest
