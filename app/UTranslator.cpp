/*
 * Holds the translations of one language and answers the text to show for an English key. Start-up
 * reads the stored language code, then the translation text, then checks that the language is
 * listed; the order matters, since strings are sorted by the current code as they arrive. All
 * loaders end in one parse, whose reader delivers to addLanguage and addString, and these copy
 * what they keep into a pool that lives as long as the translator. Strings of the current language
 * fill a table, differing English ones a fallback list. The Language preference only stores a
 * choice for the next start.
 */
#include "app/UTranslator.h"

#include "app/UApplication.h"
#include "app/UTranslationReader.h"
#include "app/preferences/GPreferenceManager.h"
#include "app/preferences/GPreferenceValue.h"
#include "core/CmApplicationTexts.h"
#include "core/CmByteBuffer.h"
#include "core/CmLanguage.h"
#include "core/CmTranslation.h"
#include "persistence/registry/FRegistry.h"
#include "platform/UAlert.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/files/FWholeFile.h"
#include "platform/startup/FInitializer.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/skin/builder/UIWizard.h"

#include <cstring>
#include <vector>

#include <windows.h>

namespace {

// The process-wide translator, and the functions through which the lower layers reach it.
const char* translatorTranslate(const char* key) { return UTranslator::getInstance()->translate(key); }
const char* translatorFindKey(const char* text) { return UTranslator::getInstance()->findKey(text); }
bool translatorLoadText(const char* text, int32 length, bool takeLanguageNames)
{
    return UTranslator::getInstance()->loadText(text, length, takeLanguageNames);
}

void translatorStartupLoad()
{
    if (UTranslator* translator = UTranslator::getInstance())
        translator->load();
}

const CmTranslationFunctions kTranslatorFunctions = {translatorTranslate, translatorFindKey, translatorLoadText,
                                                     translatorStartupLoad};

// The translator member is complete before the constructor body installs the functions and still
// alive when the destructor body removes them, so no call through them meets a half-built or
// destroyed object.
struct UTranslatorProcessInstance
{
    UTranslator translator;
    UTranslatorProcessInstance() { CmTranslation::install(&kTranslatorFunctions); }
    ~UTranslatorProcessInstance() { CmTranslation::install(nullptr); }
};

UTranslatorProcessInstance theTranslator;

// Both interface ids lead to the one shared object; its addRef and release do not count, so a
// component's release cannot destroy it.
FInterface* translatorHostGetter() { return UTranslator::getInstance(); }

void translatorRegisterHostClasses()
{
    registerHostClass(UTranslatorInterface::iid().bytes(), translatorHostGetter);
    registerHostClass(UTranslatorInterface::iid2().bytes(), translatorHostGetter);
}

FHostClassRegistrar translatorRegistrar(translatorRegisterHostClasses);

FInitializer languagePreferenceHook(&UTranslator::createLanguagePreference, "UTranslator");

// The Language preference's change callback: code 0 fills the value, code 1 applies it.
void languagePreferenceChanged(UValue* value, int32 code)
{
    // Any code other than kFillValue is taken as apply.
    UTranslator::getInstance()->onLanguagePreference(value, code != GPreferenceValue::kFillValue);
}

} // namespace

// The function-local static is built at the first call, so the id is ready even for a static
// object that asks during start-up.
const FUID& UTranslatorInterface::iid()
{
    static const FUID id(0x739A30DB, 0x22644812, 0x8FE9297A, 0x89EEF4FC);
    return id;
}

const FUID& UTranslatorInterface::iid2()
{
    static const FUID id(0xBAA3B8AD, 0x4C64430A, 0x96965596, 0xF49206ED);
    return id;
}

// The table exists from the start. While currentLanguage is null, getLanguage answers the system
// language and addString takes English texts alone.
UTranslator::UTranslator() : table(newTable()), fallback(nullptr), currentLanguage(nullptr), codeBuffer{} {}

// Nodes and pairs only point into the pool blocks, so no text is freed singly.
UTranslator::~UTranslator()
{
    deleteTable(table);
    delete fallback;
    for (PoolBlock& block : blocks)
        delete[] block.data;
}

UTranslator* UTranslator::getInstance() { return &theTranslator.translator; }

// Long keys that agree in their first 30 bytes share a bucket. The remainder is taken at every
// step: "ab" with 2048 buckets gives 97, then 97 * 63 + 98 = 6209, which leaves 65.
uint32 UTranslator::translationHash(const char* key, uint32 bucketCount)
{
    if (!key || bucketCount == 0)
        return 0;
    uint32 h = 0;
    // The sign of the byte matters: 0xE9 counts as -23, so alone it lands in bucket 2025 of 2048,
    // where an unsigned byte would give 233.
    for (int32 i = 0; i < kHashedBytes && key[i]; ++i)
        h = (h * 63u + uint32(int32(int8(key[i])))) % bucketCount;
    return h;
}

UTranslator::Table* UTranslator::newTable()
{
    return new Table();
}

// Keys and texts stay in the pool, so pointers that translate answered earlier remain valid after
// the table is gone.
void UTranslator::deleteTable(Table* victim)
{
    if (!victim)
        return;
    for (Bucket& bucket : victim->buckets) {
        for (Node* node = bucket.first; node;) {
            Node* next = node->next;
            delete node;
            node = next;
        }
    }
    delete victim;
}

// The key must not be null; translate and addString check that first.
const char* UTranslator::lookup(const char* key) const
{
    if (!table)
        return nullptr;
    auto found = table->index.find(std::string_view(key));
    return found != table->index.end() ? found->second : nullptr;
}

// Both strings must be pooled and the key new, as addString ensures: the indexes keep views of the
// bytes, not copies.
void UTranslator::insert(const char* key, const char* text)
{
    const uint32 hash = translationHash(key, kBucketCount);
    Bucket& bucket = table->buckets[hash];
    Node* node = new Node{nullptr, key, text};
    if (bucket.last)
        bucket.last->next = node;
    else
        bucket.first = node;
    bucket.last = node;
    ++bucket.count;
    ++table->count;
    table->index.emplace(std::string_view(key), text);
    // Of several keys with the same text, the one in the lowest bucket wins: an entry from bucket
    // 65 gives way to a key from bucket 12, but not to a later one from 65 or 90.
    auto placed = table->byText.emplace(std::string_view(text), TextEntry{hash, key});
    if (!placed.second && hash < placed.first->second.bucket)
        placed.first->second = TextEntry{hash, key};
}

// Copies the text and its zero to the end of the newest block. If the room there is too short, a
// new block is begun and the rest of the old one stays unused; a text needing more than 40960
// bytes gets a block of its own size.
const char* UTranslator::pool(const char* text)
{
    int32 length = int32(std::strlen(text)) + 1;
    if (blocks.empty() || blocks.back().size - blocks.back().used < length) {
        int32 size = length > kPoolBlockSize ? length : int32(kPoolBlockSize);
        // The vector may move its records as it grows, but the character arrays stay where they
        // are, so pooled pointers stay valid.
        blocks.push_back(PoolBlock{new char[size], size, 0});
    }
    PoolBlock& block = blocks.back();
    char* copy = block.data + block.used;
    std::memcpy(copy, text, size_t(length));
    block.used += length;
    return copy;
}

// The last resort is the caller's own pointer, so that answer lives only as long as the key passed
// in.
const char* CM_COMCALL UTranslator::translate(const char* key)
{
    if (!key)
        return nullptr;
    if (const char* text = lookup(key))
        return text;
    auto found = fallbackIndex.find(std::string_view(key));
    return found != fallbackIndex.end() ? found->second : key;
}

const char* UTranslator::findKey(const char* text) const
{
    if (!text)
        return nullptr;
    // An existing table decides alone, even when it is empty; the fallback is searched only after
    // validateLanguage dropped the table.
    if (table) {
        auto found = table->byText.find(std::string_view(text));
        return found != table->byText.end() ? found->second.key : nullptr;
    }
    auto found = fallbackKeys.find(std::string_view(text));
    return found != fallbackKeys.end() ? found->second : nullptr;
}

const char* UTranslator::getLanguage() const
{
    return currentLanguage ? currentLanguage : getLanguageCode(CmLanguage::getSystemLanguage());
}

CmCString UTranslator::languageKey()
{
    UApplication* application = UApplication::getInstance();
    CmCString name = application ? application->getName() : CmApplicationTexts::name();
    return CmCString("Software\\") + UController::getVendorName() + "\\" + name + "\\";
}

void UTranslator::readLanguageSetting()
{
    currentLanguage = codeBuffer;
    CmCString key = languageKey();
    FPath path("Language", key.text(), FPath::kFile);
    CmCString value;
    if (FRegistry::readString(FRegistry::kCurrentUser, &path, value) && value.length() == 2) {
        std::memcpy(codeBuffer, value.text(), 2);
        codeBuffer[2] = 0;
    } else {
        codeBuffer[0] = 0;
        currentLanguage = getLanguageCode(CmLanguage::getSystemLanguage());
    }
}

void UTranslator::setLanguageCode(const char* code)
{
    currentLanguage = codeBuffer;
    // strncpy writes no zero after a code of three or more characters, so the fourth byte is set
    // separately: "abcd" is kept as "abc".
    std::strncpy(codeBuffer, code ? code : "", 3);
    codeBuffer[3] = 0;
}

// Must run after the texts are read, since they bring the list of languages. With "fr" current and
// only "us" and "de" listed, the table is deleted, the current code becomes code 0, and translate
// answers from the fallback or with the key.
void UTranslator::validateLanguage()
{
    const char* code = getLanguage();
    bool listed = false;
    for (const Pair& language : languages)
        if (std::strncmp(language.first, code, 2) == 0)
            listed = true;
    if (!listed) {
        deleteTable(table);
        table = nullptr;
        currentLanguage = getLanguageCode(0);
    }
    CmLanguage::setLanguage(findLanguageCode(currentLanguage ? currentLanguage : code));
    UIWizard* wizard = UIWizard::peekInstance();
    // The definition reaches only a wizard that already exists at this point.
    if (wizard && isMultiByteLanguage(CmLanguage::getLanguage()))
        wizard->define("Language:Asia");
}

void UTranslator::load()
{
    // Once per translator: the language chosen at start-up stays for the run.
    if (startupLoaded)
        return;
    // Set before anything is read, so a failed first load is not repeated.
    startupLoaded = true;
    // addString keeps or refuses each string by the current code, so the setting must be known
    // before the text is parsed.
    readLanguageSetting();
    bool loaded = false;
    if (const FNPath* folder = UController::getModuleFolder()) {
        FNPath file("translation.xml", *folder, FPath::kFile);
        // A damaged or oversized file also answers false, after its error box, and the resource is
        // then tried.
        loaded = loadFile(file.getFullPathText().text(), true);
    }
    // Without a translation file or resource the program's own texts stay.
    if (!loaded)
        (void)loadResourceText(nullptr, "translation.xml", true);
    validateLanguage();
}

bool UTranslator::parse(const char* text, int32 length, bool takeLanguageNames)
{
    // A text that does not read whole gives nothing: it is read once without delivering, and only a text
    // read whole is read again into the tables.
    UTranslationReader check(nullptr, text, length, takeLanguageNames);
    if (!check.parseContent(nullptr)) {
        check.showError();
        return false;
    }
    // The result tells that the text was read whole, not that anything was stored; duplicates are
    // refused without an error.
    UTranslationReader reader(this, text, length, takeLanguageNames);
    return reader.parseContent(nullptr);
}

bool UTranslator::loadText(const char* text, int32 length, bool takeLanguageNames)
{
    return parse(text, length, takeLanguageNames);
}

bool UTranslator::loadFile(const char* pathText, bool takeLanguageNames)
{
    if (!pathText)
        return false;
    FNPath path(pathText, FPath::kFile);
    CmByteBuffer text;
    switch (FWholeFile::readFile(*FNFileSystem::instance(), path, FWholeFile::kDataFileLimit, text)) {
    case FWholeFile::kRead:
        // The buffer is needed only during the parse, because the translator copies what it keeps.
        return parse(reinterpret_cast<const char*>(text.data), int32(text.fill), takeLanguageNames);
    case FWholeFile::kTooLarge: {
        // Refused like a damaged file: told, and nothing of it is taken.
        CmCString reason;
        reason.format("The file \"%s\" holds more than the %u bytes a translation may hold.", pathText,
                      unsigned(FWholeFile::kDataFileLimit));
        UTranslationReader::showFileError(reason.text());
        return false;
    }
    case FWholeFile::kNoMemory: {
        CmCString reason;
        reason.format("There is not enough memory to read the file \"%s\".", pathText);
        UTranslationReader::showFileError(reason.text());
        return false;
    }
    default:
        // Missing, empty or unreadable: the program's own translation serves.
        return false;
    }
}

bool UTranslator::loadResourceText(HINSTANCE__* module, const char* name, bool takeLanguageNames)
{
    if (!name)
        return false;
    HRSRC resource = FindResourceA(module, name, MAKEINTRESOURCEA(10)); // RCDATA
    if (!resource)
        return false;
    DWORD size = SizeofResource(module, resource);
    HGLOBAL handle = size ? LoadResource(module, resource) : nullptr;
    const char* bytes = handle ? static_cast<const char*>(LockResource(handle)) : nullptr;
    // The length is passed on as int32, where a larger size would turn negative. An empty resource
    // ends here too, since size 0 leaves handle and bytes null.
    if (!bytes || size > 0x7FFFFFFF)
        return false;
    return parse(bytes, int32(size), takeLanguageNames);
}

bool UTranslator::addLanguage(const char* code, const char* name)
{
    if (!code || !name)
        return false;
    // Only the first two characters are compared, and the first entry for a code stands.
    for (const Pair& language : languages)
        if (std::strncmp(language.first, code, 2) == 0)
            return false;
    int32 index = findLanguageCode(code);
    // A multi-byte language is listed only on a system of that same language. Elsewhere
    // validateLanguage finds it unlisted and drops its table, even if the text holds its strings.
    if (isMultiByteLanguage(index) && index != CmLanguage::getSystemLanguage())
        return false;
    const char* pooledName = pool(name);
    languages.push_back(Pair{pool(code), pooledName});
    return true;
}

bool UTranslator::addString(const char* key, const char* code, const char* text)
{
    if (!key || !code || !text)
        return false;
    // A text of "=" stands for the key itself. Sharing the pointer lets the insert below recognise
    // this and pool one copy for both.
    if (std::strcmp(text, "=") == 0)
        text = key;
    if (currentLanguage && std::strcmp(code, currentLanguage) == 0) {
        // Once an unlisted language was dropped there is no table: its strings have nowhere to go.
        if (!table || lookup(key))
            return false;
        const char* pooledKey = pool(key);
        insert(pooledKey, text == key ? pooledKey : pool(text));
        return true;
    }
    if (std::strcmp(code, getLanguageCode(0)) == 0) {
        // translate answers an unknown key with itself, so an English text equal to its key needs
        // no entry.
        if (std::strcmp(text, key) == 0)
            return false;
        if (!fallback)
            fallback = new std::vector<Pair>();
        const char* pooledKey = pool(key);
        // Repeated keys are appended too, but emplace keeps the first entry, which is the one
        // translate answers. The indexes refer to pooled bytes, not to the vector's elements,
        // which may move.
        fallback->push_back(Pair{pooledKey, pool(text)});
        fallbackIndex.emplace(std::string_view(pooledKey), fallback->back().second);
        fallbackKeys.emplace(std::string_view(fallback->back().second), pooledKey);
        return true;
    }
    return false;
}

int32 UTranslator::indexOfCurrentLanguage() const
{
    const char* current = getLanguage();
    for (int32 i = 0; i < countLanguages(); ++i)
        if (current && std::strcmp(languages[size_t(i)].first, current) == 0)
            return i;
    return 0;
}

// Changes only the registry; the current code and table stay for this run. If "de" is running and
// "fr" is stored, choosing "de" is written without the restart message, while choosing "fr" again
// returns at once.
void UTranslator::switchLanguage(int32 index)
{
    const char* code = getLanguageCodeAt(index);
    if (!code)
        return;
    CmCString key = languageKey();
    FPath path("Language", key.text(), FPath::kFile);
    // The last choice is stored, also the running language taken back after choosing another one.
    CmCString stored;
    if (FRegistry::readString(FRegistry::kCurrentUser, &path, stored) && stored == code)
        return;
    const char* current = getLanguage();
    const bool running = current && std::strcmp(code, current) == 0;
    if (!FRegistry::writeString(FRegistry::kCurrentUser, &path, code)) {
        UAlert::show(running ? CmTranslation::translate("The language could not be stored.")
                             : CmTranslation::translate(
                                   "The language could not be stored. The program starts in its current language."));
        return;
    }
    if (!running)
        UAlert::show(CmTranslation::translate("You must restart the application for the language switch to take effect."));
}

// The value's number is an index into languages, which holds because fillLanguageList adds the
// names in the same order.
void UTranslator::onLanguagePreference(UValue* value, bool apply)
{
    if (!value || value->getTag() != kLanguagePreferenceTag)
        return;
    if (apply)
        switchLanguage(value->getValue());
    else
        value->setValue(indexOfCurrentLanguage());
}

void UTranslator::fillLanguageList(UStringListValue& list) const
{
    for (int32 i = 0; i < countLanguages(); ++i)
        list.addString(getLanguageNameAt(i));
    // This entry has index 0, which indexOfCurrentLanguage also answers for an empty list.
    // Choosing it changes nothing, as switchLanguage finds no code there.
    if (countLanguages() == 0)
        list.addString("American English (built-in)");
}

// Copies the list as it stands now, so the translation text must have been read before; languages
// added later do not appear in the menu.
bool UTranslator::createLanguagePreference()
{
    GPreferenceManager* manager = GPreferenceManager::getInstance();
    if (!manager)
        return true;
    auto languages = new UStringListValue();
    getInstance()->fillLanguageList(*languages);
    auto item = new GPreferenceValue(GPreferenceValue::kOptionMenu, CmTranslation::translate("Language"),
                                     &languagePreferenceChanged, kLanguagePreferenceTag, languages);
    item->setTitle("a language");
    const char* page[] = {CmTranslation::translate("General"), nullptr};
    manager->addPreference(item, page, nullptr);
    return true;
}

const char* UTranslator::getLanguageCodeAt(int32 index) const
{
    return index >= 0 && index < countLanguages() ? languages[size_t(index)].first : nullptr;
}

const char* UTranslator::getLanguageNameAt(int32 index) const
{
    return index >= 0 && index < countLanguages() ? languages[size_t(index)].second : nullptr;
}

tresult CM_COMCALL UTranslator::queryInterface(const FUIDBytes iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUID::equal(iid, FInterface::iid.bytes()) || FUID::equal(iid, UTranslatorInterface::iid().bytes()) ||
        FUID::equal(iid, UTranslatorInterface::iid2().bytes())) {
        *obj = static_cast<UTranslatorInterface*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult CM_COMCALL UTranslator::loadText(const char* text, int32 length, int32* reserved)
{
    // Cleared before the load, so it is 0 after a failure as well.
    if (reserved)
        *reserved = 0;
    return loadText(text, length, false) ? kResultOk : kResultFalse;
}

tresult CM_COMCALL UTranslator::reserved(void*, void*) { return kNotImplemented; }

tresult CM_COMCALL UTranslator::getLanguage(char* out)
{
    if (out) {
        const char* code = getLanguage();
        // Copying two characters leaves out the zero, which the next line adds; a null out still
        // answers kResultOk.
        std::strncpy(out, code, 2);
        out[2] = 0;
    }
    return kResultOk;
}

tresult CM_COMCALL UTranslator::translateInto(const char* key, char* buffer, int32 size)
{
    if (!key || !buffer || size <= 0)
        return kInvalidArgument;
    // With size 5, "Fichier" is cut to "Fich". A shorter text is padded with zeros up to size, so
    // size must not exceed the real buffer.
    std::strncpy(buffer, translate(key), size_t(size));
    buffer[size - 1] = 0;
    return kResultOk;
}

tresult CM_COMCALL UTranslator::loadResource(HINSTANCE__* module, const char* resourceName, const char* uniqueName)
{
    if (uniqueName)
        for (const CmCString& loaded : loadedResources)
            if (loaded == uniqueName)
                return kResultOk;
    if (!loadResourceText(module, resourceName, false))
        return kResultFalse;
    // The name is recorded only after success, so a failed resource is tried again at the next
    // call. The name alone decides: another module with the same unique name counts as loaded.
    if (uniqueName)
        loadedResources.push_back(CmCString(uniqueName));
    return kResultOk;
}
