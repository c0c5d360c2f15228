// A named message with a set of named typed values. It is either sent, by calling a receiver's
// `handleMessage` at once, or posted through the messenger and delivered later on the main thread.
// Components see it through `FMessageInterface`, which shares the message's reference count.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "persistence/attributes/FAttributeSet.h"

// The component view of a message. Setters answer 0, or 1 on failure; getters of numbers answer 0 when
// the value exists and 1 (out = 0) when it does not.
class FMessageInterface : public FInterface
{
public:
    virtual bool CM_COMCALL isNamed(const char* name) = 0;
    virtual const char* CM_COMCALL getName() = 0; // the empty text when there is no name
    virtual tresult CM_COMCALL setName(const char* name) = 0;
    virtual tresult CM_COMCALL setInt(const char* name, int64 value) = 0;
    virtual tresult CM_COMCALL getInt(const char* name, int64* value) = 0;
    virtual tresult CM_COMCALL setFloat(const char* name, double value) = 0;
    virtual tresult CM_COMCALL getFloat(const char* name, double* value) = 0;
    virtual tresult CM_COMCALL setString(const char* name, const char* text) = 0;
    virtual const char* CM_COMCALL getString(const char* name) = 0;
    static const FUID iid;

protected:
    ~FMessageInterface() {}
};

class FMessage : public CmObject
{
    CM_CLASS(FMessage, CmObject)
public:
    FMessage();
    explicit FMessage(const char* name);
    // The name and the values (by the value set's copy rules).
    FMessage(const FMessage& other);
    ~FMessage() {}

    static CmObject* create() { return new FMessage(); }
    // The message behind an interface (its own or any that answers the zero identifier); null otherwise.
    static FMessage* fromInterface(FInterface* message);

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    FMessageInterface* getInterface() { return &part; }

    // Compared in the default case mode; a message without name has the empty name.
    bool isNamed(const char* text) const;
    const char* getName() const;
    void setName(const char* text);

    // Numbers convert (a text reads as a decimal number); 0 when absent.
    int64 getInt(const char* name) const;
    bool setInt(const char* name, int64 value);
    double getFloat(const char* name) const;
    bool setFloat(const char* name, double value);
    // Null when absent; set copies the text.
    const char* getString(const char* name) const;
    bool setString(const char* name, const char* text);
    // An object value, or the framework object behind an interface value; null otherwise.
    CmObject* getObject(const char* name) const;
    // owned: the value takes over the caller's reference; else it only points at the object.
    bool setObject(const char* name, CmObject* object, bool owned);
    // Raw pointers are never written to archives.
    void* getPointer(const char* name) const;
    bool setPointer(const char* name, void* pointer);
    bool hasAttribute(const char* name) const;
    bool removeAttribute(const char* name);

    FAttributeSet& getAttributes() { return attributes; }
    const FAttributeSet& getAttributes() const { return attributes; }

    // The name as a counted string, then the values (transient values and raw pointers left out).
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;

private:
    class InterfacePart : public FMessageInterface
    {
    public:
        explicit InterfacePart(FMessage* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        bool CM_COMCALL isNamed(const char* name) override;
        const char* CM_COMCALL getName() override;
        tresult CM_COMCALL setName(const char* name) override;
        tresult CM_COMCALL setInt(const char* name, int64 value) override;
        tresult CM_COMCALL getInt(const char* name, int64* value) override;
        tresult CM_COMCALL setFloat(const char* name, double value) override;
        tresult CM_COMCALL getFloat(const char* name, double* value) override;
        tresult CM_COMCALL setString(const char* name, const char* text) override;
        const char* CM_COMCALL getString(const char* name) override;

    private:
        FMessage* owner;
    };

    CmCString name;
    FAttributeSet attributes;
    InterfacePart part;
};
