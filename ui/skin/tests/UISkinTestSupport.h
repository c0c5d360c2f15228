// Helpers of the skin model tests.
#pragma once

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/files/FFileSystem.h"
#include "platform/files/FPath.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIDescriptionOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// Sets the description option word for one test and restores it afterwards.
class UIOptionsScope
{
public:
    explicit UIOptionsScope(uint32 options) : saved(UIDescriptionOptions) { UIDescriptionOptions = options; }
    ~UIOptionsScope() { UIDescriptionOptions = saved; }

private:
    uint32 saved;
};

// Skin files served from memory by their full path; records every path it is asked to open and counts
// the streams still open.
class UIMemoryFileSystem : public FFileSystem
{
    CM_CLASS_UNREGISTERED(UIMemoryFileSystem, FFileSystem)
public:
    std::map<std::string, std::vector<uint8>> files;
    std::vector<std::string> asked;
    int32 open = 0;

    FStream* openStream(FPath* path, int32, int32*) override
    {
        CmCString full;
        path->getFullPath(full);
        asked.push_back(full.text());
        auto found = files.find(full.text());
        if (found == files.end())
            return nullptr;
        FMemoryStream* stream = new FMemoryStream();
        stream->write(found->second.data(), int64(found->second.size()));
        stream->seek(0, 0);
        ++open;
        return stream;
    }
    bool closeStream(FStream* stream) override
    {
        --open;
        stream->decRef();
        return true;
    }
};

// A 24-bit bottom-up BMP file of the size; every pixel grey, or the colour (0xRRGGBB) the function gives
// for its column and row (row 0 at the top).
inline std::vector<uint8> bmpFile(int32 width, int32 height, std::function<uint32(int32, int32)> pixel = nullptr)
{
    const int32 row = ((width * 3 + 3) / 4) * 4;
    const uint32 pixels = uint32(row * height);
    std::vector<uint8> out;
    auto put = [&](uint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8(v >> (8 * i)));
    };
    put('B' | ('M' << 8), 2);
    put(54 + pixels, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(uint32(width), 4);
    put(uint32(height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(pixels, 4);
    put(0, 16);
    out.resize(out.size() + pixels, 0x80);
    if (pixel)
        for (int32 y = 0; y < height; ++y)
            for (int32 x = 0; x < width; ++x) {
                const uint32 rgb = pixel(x, y);
                const size_t at = 54 + size_t(height - 1 - y) * size_t(row) + size_t(x) * 3;
                out[at] = uint8(rgb);
                out[at + 1] = uint8(rgb >> 8);
                out[at + 2] = uint8(rgb >> 16);
            }
    return out;
}

// A description read from a whole skin text, over the file system.
inline CmRef<UIDescription> readSkinDescription(const std::string& text, FFileSystem* files)
{
    UIDescriptionReader reader(text.c_str(), int32(text.size()));
    EXPECT_TRUE(reader.parse(nullptr)) << text;
    auto description = CmRef<UIDescription>::adopt(reader.take(false));
    description->setFileSystem(files, nullptr);
    return description;
}

// A description read from the resources section's text, over the file system.
inline CmRef<UIDescription> readResources(const std::string& resources, FFileSystem* files)
{
    return readSkinDescription("<skin><resources>" + resources + "</resources></skin>", files);
}

// The skin manager's description read from a whole skin text for one test; the description it had
// before comes back at the end (none: none).
class UIWizardSkinScope
{
public:
    explicit UIWizardSkinScope(const std::string& skin) : saved(UIWizard::getInstance()->peekDescription())
    {
        UIDescriptionReader reader(skin.c_str(), int32(skin.size()));
        EXPECT_TRUE(reader.parse(nullptr)) << skin;
        auto description = CmRef<UIDescription>::adopt(reader.take(true));
        UIWizard::getInstance()->setDescription(description.get());
    }
    ~UIWizardSkinScope() { UIWizard::getInstance()->setDescription(saved.get()); }

private:
    UIWizardSkinScope(const UIWizardSkinScope&) = delete;
    UIWizardSkinScope& operator=(const UIWizardSkinScope&) = delete;

    CmRef<UIDescription> saved;
};
