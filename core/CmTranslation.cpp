/*
 * Keeps one pointer to the translator's function table and sends the calls through it, with a
 * fallback when the table or the wanted function is null. The table is read afresh each time, so
 * `install` takes effect at once, except for a `UTranslatableText` that already holds its
 * translation.
 */
#include "core/CmTranslation.h"

namespace {

const CmTranslationFunctions*& cmInstalledTranslation()
{
    // The constant initialiser makes this null before start-up code runs, so installing from a
    // static constructor works.
    static const CmTranslationFunctions* functions = nullptr;
    return functions;
}

} // namespace

const CmTranslationFunctions* CmTranslation::install(const CmTranslationFunctions* functions)
{
    const CmTranslationFunctions* previous = cmInstalledTranslation();
    cmInstalledTranslation() = functions;
    return previous;
}

bool CmTranslation::isInstalled() { return cmInstalledTranslation() != nullptr; }

const char* CmTranslation::translate(const char* key)
{
    const CmTranslationFunctions* functions = cmInstalledTranslation();
    if (!key || !functions || !functions->translate)
        return key;
    return functions->translate(key);
}

const char* CmTranslation::findKey(const char* text)
{
    const CmTranslationFunctions* functions = cmInstalledTranslation();
    if (!text || !functions || !functions->findKey)
        return nullptr;
    return functions->findKey(text);
}

bool CmTranslation::loadText(const char* text, int32 length, bool takeLanguageNames)
{
    const CmTranslationFunctions* functions = cmInstalledTranslation();
    if (!functions || !functions->loadText)
        return false;
    return functions->loadText(text, length, takeLanguageNames);
}

bool CmTranslation::startupLoad()
{
    const CmTranslationFunctions* functions = cmInstalledTranslation();
    if (!functions || !functions->startupLoad)
        return false;
    // The function has no result, so true says only that it was called.
    functions->startupLoad();
    return true;
}

const char* UTranslatableText::getText() const
{
    if (!text || !*text)
        return "";
    // Without a translator nothing is marked, so a later call can still translate. The mark keeps
    // a translation from being looked up as a key.
    if (!translated && CmTranslation::isInstalled()) {
        text = CmTranslation::translate(text);
        translated = 1;
    }
    return text;
}
