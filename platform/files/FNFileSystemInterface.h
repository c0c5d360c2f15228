// The native file system as components reach it (through the host class registry): a static COM-style
// table over the process-wide file system. Path arguments are native paths' FPathInterface, streams the
// streams' FStreamInterface, times CmTime objects. Results: 0 success, 1 failure or "no", 0x80070057 for
// a missing or wrong argument.
#pragma once

#include "core/FInterface.h"

class FPathInterface;
class FStreamInterface;
struct FFileTypeRecord;

class FNFileSystemInterface : public FInterface
{
public:
    // The low four flag bits are the open mode (1 read, 2 write, 4 share read, 8 share write).
    virtual tresult CM_COMCALL createStream(FPathInterface* path, int32 flags, FStreamInterface** out) = 0;
    virtual tresult CM_COMCALL openStream(FPathInterface* path, int32 flags, FStreamInterface** out) = 0;
    virtual tresult CM_COMCALL closeStream(FStreamInterface* stream) = 0;
    // A folder with its contents, else the file.
    virtual tresult CM_COMCALL remove(FPathInterface* path) = 0;
    virtual tresult CM_COMCALL exists(FPathInterface* path, uint8* out) = 0;
    virtual tresult CM_COMCALL rename(FPathInterface* path, const char* newName) = 0;
    virtual tresult CM_COMCALL move(FPathInterface* source, FPathInterface* target, int32 updateSource) = 0;
    // A changed (legal) name is copied back into the buffer (result 0); 1 when the name was legal.
    virtual tresult CM_COMCALL checkFileName(char* name) = 0;
    // A new native file path of the text, or of a URL's path part.
    virtual tresult CM_COMCALL pathFromText(const char* text, FPathInterface** out) = 0;
    virtual tresult CM_COMCALL chooseFile(int32 save, const char* title, FFileTypeRecord* type, FPathInterface** out) = 0;
    virtual tresult CM_COMCALL folderExists(FPathInterface* path) = 0;
    virtual tresult CM_COMCALL createFolder(FPathInterface* path) = 0;
    virtual tresult CM_COMCALL getVolumeSerialNumber(FPathInterface* path, uint32* out) = 0;
    virtual tresult CM_COMCALL chooseFolder(int32 mayCreate, const char* title, FPathInterface* start,
                                            FPathInterface** out) = 0;
    // which 0: modification time, 1: creation time.
    virtual tresult CM_COMCALL getFileTime(FPathInterface* path, int32 which, FInterface* time) = 0;
    // flags bit 4: save, else bit 2: open one, else open several; out: a new host list of the paths.
    virtual tresult CM_COMCALL chooseFiles(const char* title, FFileTypeRecord* types, int32 count, int32 typeIndex,
                                           FPathInterface* start, int32 flags, FInterface** out) = 0;

    static const FUID iid;
    static const FUID iid2;
    // The interface over the process-wide native file system (not counted).
    static FNFileSystemInterface* instance();

protected:
    ~FNFileSystemInterface() {}
};
