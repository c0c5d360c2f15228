// The binary object archive: a graph of framework objects in a compact stream. Every object is written
// with a reference to its class and the size of its data; every class is written once by name (its base
// classes too) and referred to afterwards by offset; an object written a second time becomes a reference
// to its first copy. Reading creates the objects again through the class registry; objects of unknown
// classes are skipped whole. Offsets count from the stream position at which the archive was made.
#pragma once

#include "persistence/streams/FArchive.h"

#include <unordered_map>

class FFileType;
class FNPath;
struct FBinaryObjectEntry;
struct FBinaryClassEntry;
template <class T> struct CmTTraits;
template <class T, class Traits> class CmTSortedArray;
struct FBinaryObjectOrder;
struct FBinaryClassOrder;
struct FBinaryWrittenSame;

class FBinaryArchive : public FArchive
{
public:
    FBinaryArchive(FStream* stream, bool writing);
    // Releases each recreated object as often as addObjectReference asked.
    ~FBinaryArchive() override;

    // False, with the status set, when the object's save fails or the object stands deeper than kMaxNesting
    // (kArchiveUnreadable), and once the status tells a failure.
    bool writeObjectData(CmObject* object, bool allowReference) override;
    CmObject* readObjectData(const char* expectedClass, bool allowReference) override;
    // Objects carry their sizes: one is passed over whole, whatever its class.
    bool skipObject() override;
    int32 getClassTag(const char* className) override;
    bool addObjectReference(CmObject* object) override;
    bool writeClassHeader(const CmClassRecord* record) override;
    const CmClassRecord* readClassHeader() override;

    int32 getStartPosition() const { return startPosition; }

    // The binary file type ("Ravelmont BIN File", "DATA", "bin"), registered with the file types.
    static const FFileType& getFileType();
    // One object graph in a file of that type in the user's settings folder. The file is written beside
    // the old one and replaces it only when complete, so a failed save keeps the previous data.
    [[nodiscard]] static bool saveObjectToFile(const char* name, CmObject* object);
    // From the settings folder, else from the program's folder.
    [[nodiscard]] static bool loadObjectFromFile(const char* name, CmObject* object);
    static bool objectFileExists(const char* name);
    static bool deleteObjectFile(const char* name);

private:
    FBinaryArchive(const FBinaryArchive&) = delete;
    FBinaryArchive& operator=(const FBinaryArchive&) = delete;

    struct ClassReference;

    [[nodiscard]] bool writeClassReference(const CmClassRecord* record);
    [[nodiscard]] bool writeDefinition(const CmClassRecord* record, int32 marker);
    int32 writtenOffset(const void* pointer) const;
    void noteWritten(const void* pointer, int32 offset);

    [[nodiscard]] bool readClassReference(ClassReference& out);
    // Reads one -2/-1 definition at the current position into the class table.
    [[nodiscard]] bool readDefinitionAt(int32 offset, ClassReference& out);
    const FBinaryClassEntry* findClass(int32 offset) const;
    int32 indexOfObject(int32 offset) const;
    // Passes over the data of the object the reference introduces (status -98 when its size cannot be).
    void passOver(ClassReference& ref);
    int32 relativePosition();

    static FNPath* newObjectFilePath(const char* name, int32 folderKind, bool create);

    int32 startPosition;
    CmTSortedArray<FBinaryObjectEntry, FBinaryObjectOrder>* objectTable;
    CmTSortedArray<FBinaryClassEntry, FBinaryClassOrder>* classTable;
    // What was written (objects and class records) by where it was written; grows with its count.
    std::unordered_map<const void*, int32, std::hash<const void*>, FBinaryWrittenSame>* writtenMap;
};
