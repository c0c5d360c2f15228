// The 16 bytes of an interface or class identifier made from its four source words (COM GUID layout),
// for the stand-in modules, which are built without the framework.
#pragma once

#include "core/CmTypes.h"

#include <cstring>

struct StandinIdentifier
{
    char b[16];
    explicit StandinIdentifier(const uint32* w)
    {
        b[0] = char(w[0]);
        b[1] = char(w[0] >> 8);
        b[2] = char(w[0] >> 16);
        b[3] = char(w[0] >> 24);
        b[4] = char(w[1] >> 16);
        b[5] = char(w[1] >> 24);
        b[6] = char(w[1]);
        b[7] = char(w[1] >> 8);
        for (int i = 0; i < 4; ++i) {
            b[8 + i] = char(w[2] >> (24 - 8 * i));
            b[12 + i] = char(w[3] >> (24 - 8 * i));
        }
    }
    bool is(const char* other) const { return std::memcmp(b, other, 16) == 0; }
};

// The COM IUnknown identifier.
constexpr uint32 kStandinUnknownWords[4] = {0x00000000, 0x00000000, 0xC0000000, 0x00000046};

// The interface the words name, of an object: with a reference for the caller, else null.
template <class Interface, class From> Interface* standinQuery(From* from, const uint32 (&words)[4])
{
    void* got = nullptr;
    return from && from->queryInterface(StandinIdentifier(words).b, &got) == kResultOk ? static_cast<Interface*>(got)
                                                                                      : nullptr;
}

// A new object of the host class the words name, made through the host's class registry: with the
// caller's reference, else null.
template <class Interface, class Classes> Interface* standinCreate(Classes* classes, const uint32 (&words)[4])
{
    void* made = nullptr;
    return classes && classes->createInstance(StandinIdentifier(words).b, &made) == kResultOk
               ? static_cast<Interface*>(made)
               : nullptr;
}

// The one interface of an object, asked by the unknown identifier or by the object's own (when it has
// one): the object with a reference for the caller, else null and "no interface".
template <class Interface>
tresult standinAnswerInterface(Interface* self, const char* iid, void** obj, const uint32* ownWords = nullptr)
{
    if (!obj)
        return kInvalidArgument;
    if (!StandinIdentifier(kStandinUnknownWords).is(iid) && !(ownWords && StandinIdentifier(ownWords).is(iid))) {
        *obj = nullptr;
        return kNoInterface;
    }
    *obj = self;
    self->addRef();
    return kResultOk;
}
