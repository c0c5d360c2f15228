// The translator: the process-wide holder of the translations of one language, chosen at start-up. For an
// English key (the text itself) it answers the text to show; a key without translation shows unchanged.
// Translations come from "translation.xml" beside the program or in its resources, from skins and from
// components, which reach it through its COM-style interface in the host class registry.
#pragma once

#include "core/CmCString.h"
#include "core/FInterface.h"
#include "core/FUID.h"

#include <string_view>
#include <unordered_map>
#include <vector>

struct HINSTANCE__;

// The translator's interface for components, in slot order after the three base operations.
class UStringListValue;
class UValue;

class UTranslatorInterface : public FInterface
{
public:
    // Translation text without language names; *reserved becomes 0. 0 on success, 1 on failure.
    virtual tresult CM_COMCALL loadText(const char* text, int32 length, int32* reserved) = 0;
    // Not implemented: 0x80004001.
    virtual tresult CM_COMCALL reserved(void* first, void* second) = 0;
    // The current two-letter code with its zero into out (3 bytes).
    virtual tresult CM_COMCALL getLanguage(char* out) = 0;
    // At most size - 1 characters of the translation and a zero; 0x80070057 for null or 0 arguments.
    virtual tresult CM_COMCALL translateInto(const char* key, char* buffer, int32 size) = 0;
    virtual const char* CM_COMCALL translate(const char* key) = 0;
    // The module's RCDATA resource of that name, parsed once per unique name (every time without one).
    virtual tresult CM_COMCALL loadResource(HINSTANCE__* module, const char* resourceName,
                                            const char* uniqueName) = 0;

    // {739A30DB-2264-4812-8FE9-297A89EEF4FC} and {BAA3B8AD-4C64-430A-9696-5596F49206ED}.
    static const FUID& iid();
    static const FUID& iid2();

protected:
    ~UTranslatorInterface() {}
};

class UTranslator : public UTranslatorInterface
{
public:
    enum : int32 { kBucketCount = 2048, kPoolBlockSize = 40960, kHashedBytes = 30 };
    // The tag of the Language preference's value.
    enum : int32 { kLanguagePreferenceTag = 1000 };

    UTranslator();
    ~UTranslator();

    // The process-wide translator; it serves the lower layers' translation from start-up to exit.
    static UTranslator* getInstance();
    // h = h * 63 + b (b the signed byte) modulo the bucket count over at most 30 bytes; 0 for null.
    static uint32 translationHash(const char* key, uint32 bucketCount);

    // The current language's text, else the first English entry, else the key itself (null for null).
    const char* CM_COMCALL translate(const char* key) override;
    // The key whose current-language text is the text; the English list only without that table.
    const char* findKey(const char* text) const;
    // The current code; the system language's code while none is set.
    const char* getLanguage() const;

    // The start-up load: language setting, "translation.xml" beside the program or in its resources, then
    // the validation of the chosen language. Only the first call loads.
    void load();
    // Each loader takes a text only when it reads whole: a text with an error adds nothing and shows the
    // reader's error box. A file past the data-file bound, or one that memory cannot hold, is refused in
    // the same way, told in the same box; a missing, empty or unreadable one fails untold.
    [[nodiscard]] bool loadFile(const char* path, bool takeLanguageNames);
    // The RCDATA resource of the module (null: the program).
    [[nodiscard]] bool loadResourceText(HINSTANCE__* module, const char* name, bool takeLanguageNames);
    [[nodiscard]] bool loadText(const char* text, int32 length, bool takeLanguageNames);

    // What the reader delivers; the translator copies what it keeps. True when something was stored.
    bool addLanguage(const char* code, const char* name);
    bool addString(const char* key, const char* code, const char* text);

    // The registry key "Software\<vendor>\<application>\" of the "Language" value.
    static CmCString languageKey();
    // The code from the registry when it is exactly 2 characters, else the system language's code.
    void readLanguageSetting();
    // An unlisted current language falls back to the built-in "us"; sets the program's language.
    void validateLanguage();
    // Tests and the language preference: a code as if it had been read from the registry.
    void setLanguageCode(const char* code);

    // The Language preference: the index of the first listed language whose code is the current one (0 when
    // none is); a switch stores the chosen language for the next start and says so (or that it could not be
    // stored); the preference's
    // callback (tag 1000 only) loads the value with the current index or applies the value's index.
    int32 indexOfCurrentLanguage() const;
    void switchLanguage(int32 index);
    void onLanguagePreference(UValue* value, bool apply);
    // The start-up initializer "UTranslator": the process translator's "Language" preference of the listed
    // languages on the page "General", when there is a preference manager.
    static bool createLanguagePreference();
    // The names of the listed languages in list order, or the built-in English alone.
    void fillLanguageList(UStringListValue& list) const;

    int32 countLanguages() const { return int32(languages.size()); }
    const char* getLanguageCodeAt(int32 index) const;
    const char* getLanguageNameAt(int32 index) const;
    bool hasTranslations() const { return table && table->count > 0; }

    // UTranslatorInterface
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    tresult CM_COMCALL loadText(const char* text, int32 length, int32* reserved) override;
    tresult CM_COMCALL reserved(void* first, void* second) override;
    tresult CM_COMCALL getLanguage(char* out) override;
    tresult CM_COMCALL translateInto(const char* key, char* buffer, int32 size) override;
    tresult CM_COMCALL loadResource(HINSTANCE__* module, const char* resourceName, const char* uniqueName) override;

private:
    UTranslator(const UTranslator&) = delete;
    UTranslator& operator=(const UTranslator&) = delete;

    struct Pair
    {
        const char* first;
        const char* second;
    };
    struct Node
    {
        Node* next;
        const char* key;
        const char* text;
    };
    struct Bucket
    {
        int32 count;
        Node* first;
        Node* last;
    };
    // Keys by their whole text, beside the chains: a lookup or an insert compares with one key, however
    // many share their hashed bytes. Keys and texts are pooled, so the views stay valid.
    typedef std::unordered_map<std::string_view, const char*> KeyIndex;
    // Texts to the key findKey answers: the first in the walk over the buckets in order, each chain from its
    // first node, so the lowest bucket and, within it, the earliest insert.
    struct TextEntry
    {
        uint32 bucket;
        const char* key;
    };
    typedef std::unordered_map<std::string_view, TextEntry> TextIndex;
    struct Table
    {
        Bucket buckets[kBucketCount] = {};
        int32 count = 0;
        KeyIndex index;
        TextIndex byText;
    };
    struct PoolBlock
    {
        char* data;
        int32 size;
        int32 used;
    };

    static Table* newTable();
    static void deleteTable(Table* table);
    const char* lookup(const char* key) const;
    void insert(const char* key, const char* text);
    const char* pool(const char* text);
    bool parse(const char* text, int32 length, bool takeLanguageNames);

    std::vector<Pair> languages;   // (code, name) in file order
    Table* table;                  // the current language's translations; null once discarded
    std::vector<Pair>* fallback;   // English (key, text) pairs, made with the first
    KeyIndex fallbackIndex;        // each fallback key's first text
    KeyIndex fallbackKeys;         // each fallback text's first key
    const char* currentLanguage;   // codeBuffer or an entry of the language table; null until read
    char codeBuffer[4];
    std::vector<PoolBlock> blocks; // every pooled text, freed with the translator
    std::vector<CmCString> loadedResources;
    bool startupLoaded = false;    // load ran: the language is fixed for the run
};
