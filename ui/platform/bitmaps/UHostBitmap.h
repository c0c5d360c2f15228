// The bitmap object offered to loadable components: a held DIB bitmap that a component loads from a path
// and whose pixel rows it reads and writes through a COM-style interface.
#pragma once

#include "core/CmObject.h"
#include "core/FInterface.h"
#include "core/FUID.h"

class FPathInterface;
class UDIBitmap;

// What getInfo tells of the held bitmap (24 bytes; all zero without bitmap).
struct UHostBitmapInfo
{
    int32 width;
    int32 height;
    int16 depth;
    int16 reserved;
    void* handle;
    void* pixels;
    int32 rowBytes;
};

class UHostBitmapInterface : public FInterface
{
public:
    static const FUID iid;
    // The path's full text (its fourth operation, at most 1,024 bytes) is loaded as a DIB bitmap: 0
    // when it has pixels (it replaces the held one), 1 otherwise; 0x80070057 for a null source.
    [[nodiscard]] virtual tresult CM_COMCALL load(FPathInterface* source, int32 options) = 0;
    // Not implemented: 0x80004001.
    virtual tresult CM_COMCALL reserved() = 0;
    virtual tresult CM_COMCALL getInfo(UHostBitmapInfo* out) = 0;
    // Row y counted from the top; null without bitmap or outside.
    virtual void* CM_COMCALL getRowAddress(int32 y) = 0;
    // The held bitmap with a reference for the caller (0); 1 and null without one.
    virtual tresult CM_COMCALL getBitmap(UDIBitmap** out) = 0;

protected:
    ~UHostBitmapInterface() {}
};

class UHostBitmap : public CmObject
{
    CM_CLASS_UNREGISTERED(UHostBitmap, CmObject)
public:
    UHostBitmap();
    ~UHostBitmap();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    UHostBitmapInterface* getInterface() { return &part; }
    // The getter of both host classes: a new object's interface.
    static FInterface* createHostInstance();

private:
    UHostBitmap(const UHostBitmap&) = delete;
    UHostBitmap& operator=(const UHostBitmap&) = delete;

    class Part : public FInterfacePart<UHostBitmapInterface, UHostBitmap>
    {
    public:
        using FInterfacePart::FInterfacePart;
        [[nodiscard]] tresult CM_COMCALL load(FPathInterface* source, int32 options) override;
        tresult CM_COMCALL reserved() override { return kNotImplemented; }
        tresult CM_COMCALL getInfo(UHostBitmapInfo* out) override;
        void* CM_COMCALL getRowAddress(int32 y) override;
        tresult CM_COMCALL getBitmap(UDIBitmap** out) override;
    };

    Part part;
    UDIBitmap* bitmap;
};
