// The reader of translation texts ("translation.xml"): a recursive single-pass reader over 8-bit text in
// memory. A language table names the languages of the text, a string table gives each English key its
// text per language. What it reads goes to the translator; it stops at the first error, which
// `showError` reports with the error's place in the text.
#pragma once

#include "core/CmCString.h"

class UTranslator;

class UTranslationReader
{
public:
    enum : int32 {
        kBufferSize = 32768, // per element level
        kMaxAttributes = 8,
        kMaxLevel = 3 // the deepest element content read: the grammar needs two levels, nested languages one more
    };
    typedef void (*ErrorHook)(const char* report);

    // The text must outlive the reader; a null translator receives nothing.
    UTranslationReader(UTranslator* translator, const char* text, int32 length, bool takeLanguageNames);
    virtual ~UTranslationReader();

    // Reads one level; a whole text is read at the top level (null name).
    bool parseContent(const char* openElement = nullptr);
    // The reason of the failure; null until one occurs.
    const char* getErrorText() const { return errorText; }
    // The report of the last failure: heading, reason, the text before the error place and after it.
    CmCString buildReport() const;
    // Shows the report in a message box over the frame window (or hands it to the hook).
    void showError() const;
    // The same box for a translation file that is not read at all: the heading and the reason.
    static void showFileError(const char* reason);
    // Tests take the report instead of the message box; answers the hook replaced.
    static ErrorHook setErrorHook(ErrorHook hook);

    virtual void nextChar();

private:
    UTranslationReader(const UTranslationReader&) = delete;
    UTranslationReader& operator=(const UTranslationReader&) = delete;

    static void showReport(const CmCString& report);
    char* levelBuffer();
    void seek(const char* position);
    void skipWhitespace();
    bool fail(const char* text);
    // Each reads into `out` (at most `room` bytes with the zero) and answers the bytes used, or -1.
    int32 readName(char* out, int32 room);
    int32 readAttributeValue(char* out, int32 room);
    bool readText(char* out, int32 room);
    int32 copyEscaped(char*& out, char* limit, bool escapes);
    bool skipMarkup(char* buffer, const char* close, const char* tooLong, const char* notClosed);
    bool handleStartTag(const char* name, bool empty, int32 count, const char* const* names,
                        const char* const* values);
    bool handleText(const char* text);
    bool rawLanguage() const;

    UTranslator* translator;
    const char* start;
    const char* end;
    const char* position;
    const char* errorText;
    int32 current;
    bool inStringTable;
    bool inLanguageTable;
    const char* languageCode;
    const char* key;
    bool rawText;
    bool takeLanguageNames;
    int32 level;
    char* buffers[kMaxLevel + 1];
};
