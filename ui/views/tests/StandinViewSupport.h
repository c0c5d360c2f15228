// The stand-in view components (standins/components/StandinViews) as the view tests reach them: one
// registry scans the folder "ViewComponents" beside the test program for the whole run, tests make
// instances through it, and the probe tells the module's call log and how many of its objects are alive.
#pragma once

#include "core/CmRef.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNPath.h"
#include "standins/components/StandinViews.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace standinviews_test {

inline FUID id(const uint32 (&w)[4]) { return FUID(w[0], w[1], w[2], w[3]); }

// The registry of the run, with the stand-in view module scanned; the module stays loaded.
inline FComponentRegistry& registry()
{
    static FComponentRegistry* run = nullptr;
    if (!run) {
        run = new FComponentRegistry();
        CmCString program;
        FFolderLocations::getFolder(FFolderLocations::kProgramFolder, program);
        FNPath folder((std::string(program.getText()) + "\\ViewComponents").c_str(), FPath::kFolder);
        run->scanFolder(&folder, &run->getModuleFileType());
    }
    return *run;
}

// A new instance of the class (a reference for the caller), or null.
template <class I = FInterface> I* make(const uint32 (&words)[4])
{
    return static_cast<I*>(registry().createPluginComponent(id(words), false));
}

// A fixture with the UI controller and the module's probe; every test ends with no object of the module
// alive, so every reference the host took was given back.
class StandinViewTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        probe = make<StandinViewProbe>(kStandinViewProbeClassWords);
        ASSERT_NE(probe, nullptr) << "the stand-in view module was not found";
        probe->clearLog();
        liveBefore = probe->liveObjects();
    }
    void TearDown() override
    {
        if (probe) {
            EXPECT_EQ(probe->liveObjects(), liveBefore) << "objects of the component still alive";
            probe->release();
        }
        uctest::ControllerFixture::TearDown();
    }

    std::string log()
    {
        char text[8192] = {};
        probe->getLog(text, sizeof text);
        return text;
    }
    bool logged(const std::string& entry) { return log().find(entry + ";") != std::string::npos; }
    void clearLog() { probe->clearLog(); }

    StandinViewProbe* probe = nullptr;
    int32 liveBefore = 0;
};

} // namespace standinviews_test
