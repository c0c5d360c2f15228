// The nesting limit of the two object archives over chains of objects inside each other: a chain as deep as
// the readers load writes and reads back equal through each archive, one level deeper fails at the write
// (status kArchiveUnreadable). A kind of chain gives a maker (a chain whose objects stand exactly `depth`
// inside each other in the archive) and a check of a chain read back.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace archivenesting {

struct ChainKind
{
    const char* name;
    std::function<CmRef<CmObject>(int32 depth)> make;
    // Empty when the object read is the chain made for `depth`, else what differs.
    std::function<std::string(CmObject* read, int32 depth)> differs;
};

struct Writer
{
    const char* name;
    std::function<std::unique_ptr<FArchive>(FStream* stream, bool writing)> open;
};

inline const Writer* writers()
{
    static const Writer all[] = {
        {"object archive",
         [](FStream* stream, bool writing) { return std::unique_ptr<FArchive>(new FObjectArchive(stream, writing)); }},
        {"binary archive",
         [](FStream* stream, bool writing) { return std::unique_ptr<FArchive>(new FBinaryArchive(stream, writing)); }},
    };
    return all;
}
const int32 kWriterCount = 2;

// Each writer over the kind: the deepest chain the readers load round-trips, one level more is refused by
// the writer, told by its answer and its status.
inline void expectWritersStopAtTheReadersLimit(const ChainKind& kind)
{
    for (int32 w = 0; w < kWriterCount; ++w) {
        const Writer& writer = writers()[w];
        for (int32 depth : {int32(FArchive::kMaxNesting), FArchive::kMaxNesting + 1}) {
            const bool fits = depth <= FArchive::kMaxNesting;
            const std::string label = std::string(kind.name) + " through the " + writer.name + ", depth " +
                                      std::to_string(depth);
            CmRef<CmObject> chain = kind.make(depth);
            ASSERT_TRUE(chain) << label;
            auto bytes = CmRef<FMemoryStream>::adopt(new FMemoryStream());
            bool written;
            int32 status;
            {
                std::unique_ptr<FArchive> archive = writer.open(bytes, true);
                written = archive->writeObject(chain);
                status = archive->getStatus();
            }
            EXPECT_EQ(written, fits) << label;
            EXPECT_EQ(status, fits ? int32(kArchiveOk) : int32(kArchiveUnreadable)) << label;
            if (!fits)
                continue;
            bytes->rewind();
            std::unique_ptr<FArchive> reader = writer.open(bytes, false);
            auto read = CmRef<CmObject>::adopt(reader->readObject("CmObject"));
            EXPECT_EQ(reader->getStatus(), int32(kArchiveOk)) << label;
            ASSERT_TRUE(read) << label;
            EXPECT_EQ(kind.differs(read, depth), "") << label;
        }
    }
}

} // namespace archivenesting
