// The translator as the lower layers reach it. The application shell's translator installs its functions
// when it is built; until then every text is its own translation, no text maps back to a key and no
// translation text loads.
#pragma once

#include "core/CmTypes.h"

struct CmTranslationFunctions
{
    const char* (*translate)(const char* key);
    const char* (*findKey)(const char* text);
    bool (*loadText)(const char* text, int32 length, bool takeLanguageNames);
    // The start-up load of the program's translation (null: none).
    void (*startupLoad)();
};

class CmTranslation
{
public:
    // The functions stay the caller's (null: none); answers the ones replaced.
    static const CmTranslationFunctions* install(const CmTranslationFunctions* functions);
    static bool isInstalled();
    // The text to show for an English key; the key itself without a translator (null for null).
    static const char* translate(const char* key);
    // The key whose translation is the text; null without a translator.
    static const char* findKey(const char* text);
    // Translation text for the translator; false without one.
    [[nodiscard]] static bool loadText(const char* text, int32 length, bool takeLanguageNames);
    // The translator's start-up load, which the application's run asks for; false without a translator.
    [[nodiscard]] static bool startupLoad();
};

// A static program text: the English key until its first use, the translation from then on. Records
// are constant data whose two words change once, on the first use after a translator exists.
struct UTranslatableText
{
    mutable const char* text;
    mutable int32 translated = 0; // records are written {"text"}

    // "" for a null or empty text.
    const char* getText() const;
};
