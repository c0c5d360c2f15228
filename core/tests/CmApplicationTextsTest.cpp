/*
 * Checks the start values of the application's texts and that the settings folder component is the
 * folder name, or the application name while the folder name is empty.
 */
#include "core/CmApplicationTexts.h"

#include <gtest/gtest.h>

TEST(CmApplicationTexts, StartValuesAndSettingsFolderComponent)
{
    // Nothing in this program sets the texts before the application object does.
    EXPECT_STREQ(CmApplicationTexts::name().getText(), "Uninitialized");
    EXPECT_STREQ(CmApplicationTexts::version().getText(), "Uninitialized");
    EXPECT_TRUE(CmApplicationTexts::build().isEmpty());
    EXPECT_TRUE(CmApplicationTexts::settingsFolderName().isEmpty());
    EXPECT_STREQ(CmApplicationTexts::getSettingsFolderComponent().getText(), "Uninitialized");

    CmApplicationTexts::name() = "Orbelune";
    EXPECT_STREQ(CmApplicationTexts::getSettingsFolderComponent().getText(), "Orbelune");
    CmApplicationTexts::settingsFolderName() = "Shared";
    EXPECT_STREQ(CmApplicationTexts::getSettingsFolderComponent().getText(), "Shared");

    // The texts are shared by the whole program, so the start values go back for whatever runs
    // next.
    CmApplicationTexts::settingsFolderName() = "";
    CmApplicationTexts::name() = "Uninitialized";
}
