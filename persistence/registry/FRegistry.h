// The single gateway to the Windows registry. A location is an FPath: its folder is the key and its
// name the value name; a folder path stands for the key itself (its default value). The root index
// selects the hive: 0 HKEY_LOCAL_MACHINE, 1 HKEY_CURRENT_USER, 2 HKEY_CLASSES_ROOT. Every operation
// opens the key, makes one registry call and closes it again; failures answer 0 or false.
#pragma once

#include "core/CmCString.h"

class FPath;

class FRegistry
{
public:
    enum Root : int32 { kLocalMachine = 0, kCurrentUser = 1, kClassesRoot = 2 };
    enum ValueType : int32 { kAnyType = -1, kText = 1, kBinary = 3, kDWord = 4 };

    virtual ~FRegistry() {}

    // The process-wide instance.
    static FRegistry& getInstance();

    // Key and value name of a path; the value name is null for a folder path (the default value).
    static bool splitPath(const FPath* path, CmCString& key, const char** valueName);

    // Bytes read; 0 when missing, too large for the buffer, or of another type than `expectedType`.
    [[nodiscard]] static int64 readValue(int32 root, const FPath* path, void* buffer, int64 size, int32 expectedType);
    // The largest data size among the values of the path's key.
    static int64 getMaxValueSize(int32 root, const FPath* path);
    // Creates the key when missing; answers `size`, or 0 on failure.
    [[nodiscard]] static int64 writeValue(int32 root, const FPath* path, const void* data, int64 size, int32 type);

    [[nodiscard]] static bool readDWord(int32 root, const FPath* path, uint32* out);
    [[nodiscard]] static bool writeDWord(int32 root, const FPath* path, uint32 value);
    [[nodiscard]] static int64 readBinary(int32 root, const FPath* path, void* buffer, int64 size);
    [[nodiscard]] static int64 writeBinary(int32 root, const FPath* path, const void* data, int64 size);
    [[nodiscard]] static bool readString(int32 root, const FPath* path, CmCString& out);
    [[nodiscard]] static bool writeString(int32 root, const FPath* path, const char* text);
    // Numbers are stored as texts ("%ld" and "%f"); a stored number beyond 32 bits is refused (false).
    [[nodiscard]] static bool readNumber(int32 root, const FPath* path, int32* out);
    [[nodiscard]] static bool writeNumber(int32 root, const FPath* path, int32 value);
    [[nodiscard]] static bool readDouble(int32 root, const FPath* path, double* out);
    [[nodiscard]] static bool writeFloat(int32 root, const FPath* path, double value);

    static bool removeValue(int32 root, const FPath* path);
    // A value path removes the value; a key path removes the key with all its subkeys.
    static bool removeKey(int32 root, const FPath* path);

    // Values (`values`) or subkeys of the key named by the path's full text.
    static int32 countEntries(int32 root, const FPath* path, bool values);
    // `out` becomes `path` descended into the index-th value or subkey name.
    static bool enumerate(FPath& out, int32 root, const FPath* path, uint32 index, bool values);
    // True when the key cannot be opened, or has no subkeys and at most one value.
    static bool isKeyEmpty(int32 root, const FPath* path);
};
