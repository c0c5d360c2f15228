// The resource archive: one file that holds a tree of folders and files, each stored plain or packed by
// a compression engine component, opened as a file system of its own.
//
// File layout: the marker line "Ravelmont Resource File" CR LF; the stored bytes of the entries; the
// directory (the records of the root's children, each folder's records followed by its children and an
// end record ".."); the trailer: [engine class id as 32 hex digits, versions 2 and 3], directory size,
// record count, trailer size (16 or 48) and the signature "RRFF", "RRF2" or "RRF3". Little-endian.
// Version 2 is written when the archive packs, version 1 otherwise; version 3 (64-bit numbers) is read.
//
// The file is outside input: a marker, trailer, directory or entry that does not fit the file, and an
// entry name that is not one safe component, end in a failed open (with an error text naming the entry). Builds and rewrites go to a new file beside the archive, which
// replaces the archive only when it was written whole.
#pragma once

#include "platform/files/FFileArchive.h"

class FCompressionEngine;
class FFileType;
class FResourceArchiveFilter;
class FResourceEntry;

class FResourceArchive : public FFileArchive
{
    CM_CLASS(FResourceArchive, FFileArchive)
public:
    // Options of writeDirectory and saveArchive.
    enum Options : int32 { kRecurse = 1, kPack = 2, kSkipEmptyFolders = 4 };
    // Flags of createArchive.
    enum CreateFlags : int32 { kCreatePacked = 2 };
    // Folders nested deeper than this in a directory make it unreadable: the writer refuses such a tree.
    enum : int32 { kMaxDepth = 128 };

    FResourceArchive();
    explicit FResourceArchive(FPath* path);
    explicit FResourceArchive(FStream* stream);
    // The base part and the filter; the copy takes a reference of its own to the engine.
    FResourceArchive(const FResourceArchive& other);
    ~FResourceArchive();

    // Opens the file and reads marker, trailer and directory; false (closed) for anything malformed, for
    // an entry with an unsafe name or stored bytes outside the file, and for a packed archive whose engine
    // cannot be made (the last two shown as alerts; getErrorText names the entry). The engine named in the
    // trailer is made only when it is a component of the "Compression Engine" category.
    bool openArchive() override;
    bool closeArchive() override;
    // The engine of the class, or without one the first of the category; true when one is held.
    bool setCompressionEngine(const FUID* classId);
    FCompressionEngine* getCompressionEngine() const { return engine; }
    FFileArchiveNode* newNode(bool folder) override;
    // Packed entries are decoded on the fly through a window on the file.
    FStream* openStream(FPath* path, int32 mode, int32* error) override;
    // The unpacked size for a decoding stream over a window.
    int64 getStreamSize(FStream* stream) override;

    // ---- writing ----
    // Closes, selects the engine with kCreatePacked, creates the file at the archive path (emptied when it
    // exists), writes the marker line and makes an empty root.
    bool createArchive(int32 flags, const FUID* engineId);
    // Builds a new archive from a native folder; false when a file could not be stored or on abort (the
    // archive then holds what was stored; an archive that existed before stays unless the build was whole).
    [[nodiscard]] bool writeDirectory(FPath* folder, int16 options, UProgressNotifier* progress,
                                      const FUID* engineId) override;
    // Rewrites the archive with its live entries (deleted ones left out, replaced ones from their files),
    // into the target when it is a native path, else in place.
    [[nodiscard]] bool saveArchive(int32 options, FPath* target, UProgressNotifier* progress) override;
    // Appends directory and trailer; false when they could not be written.
    bool finishArchive();
    void setFilter(FResourceArchiveFilter* value) { filter = value; }
    FResourceArchiveFilter* getFilter() const { return filter; }
    // Appends the source's bytes (packed when the engine is keyed or packs them smaller) and fills the
    // entry's numbers.
    [[nodiscard]] bool storeEntry(FStream* source, FResourceEntry* entry, UProgressNotifier* progress);

    // "Ravelmont Resource File", "RRFF", "rrf".
    static const FFileType& getFileType();
    static const FFileType* detectFileType(const char* data, int32 count);
    // A new opened archive on the path, or null.
    static FFileSystem* openAsFileSystem(FNPath* path);
    // Registers the file type, its detector and the virtual file system handler (once).
    static bool registerType();

private:
    int32 readEntries(FFileArchiveNode* parent, uint32 count, int32 version, int32 depth, bool* good);
    bool finishWith(FFileArchiveNode* tree);
    // Writes the entries below the node (its folders at `depth`); their count, -1 when one could not be
    // written or a folder stands deeper than the reader takes.
    [[nodiscard]] int32 writeEntries(FFileArchiveNode* node, FStream& stream, int32 version, int32 depth);
    bool addFolder(FFileArchiveNode* parent, FPath* folder, int16 options, UProgressNotifier* progress, bool* abort,
                   FPath* output);
    bool copyEntries(FResourceArchive* target, FFileArchiveNode* node, UProgressNotifier* progress);
    bool beginFile(FPath* output);
    // Drops the stream and the tree of a file being written.
    void endFile();

    FCompressionEngine* engine;
    FResourceArchiveFilter* filter;
    bool writeFailed; // a write of stored bytes came short since the file was begun
};
