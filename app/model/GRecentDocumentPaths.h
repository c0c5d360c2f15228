// The recently used documents: a list of paths, the most recent first, that keeps at most limit - 1
// entries. One instance serves the process; it is stored with the settings file under its class name and
// is the target of the recent-documents menu items, whose tags are list indexes.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"

class FPath;
class GApplication;

class GRecentDocumentPaths : public CmObject
{
    CM_CLASS(GRecentDocumentPaths, CmObject)
public:
    enum : int32 { kDefaultLimit = 10 };

    explicit GRecentDocumentPaths(int32 limit = kDefaultLimit);
    // Copies of the paths, the limit and the application.
    GRecentDocumentPaths(const GRecentDocumentPaths& other);
    ~GRecentDocumentPaths() {}

    // The process-wide list.
    static GRecentDocumentPaths& instance();

    // Drops the last paths while the list is full (also when the path is listed), then moves a listed path
    // to the front or puts a copy of a new one there. False when the path was first already, or null.
    bool add(FPath* path);
    // Drops the last paths while the list holds n or more.
    void setLimit(int32 n);
    int32 getLimit() const { return limit; }
    void setApplication(GApplication* app) { application = app; }
    GApplication* getApplication() const { return application; }
    CmLinkedList& getPaths() { return paths; }
    int32 getCount() const { return paths.getCount(); }
    FPath* getPathAt(int32 index) const;

    // One sub-object per native path under "Paths", in list order.
    bool storeAttributes(FAttributes& attributes) override;
    // The list becomes the stored native paths whose files exist (at most limit - 1).
    bool restoreAttributes(FAttributes& attributes) override;
    // The binary form of the list; reading keeps only native paths whose files exist.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // "MenuSelect": the entry at "Tag" (a copy) is loaded by the application; "MenuCanSelect": 1.
    int32 handleMessage(FMessage& message) override;

private:
    void trimTo(int32 count);
    // The paths of the source that are native and exist, appended while there is room.
    void takeExisting(CmLinkedList& source);

    CmLinkedList paths;
    int32 limit;
    GApplication* application;
};
