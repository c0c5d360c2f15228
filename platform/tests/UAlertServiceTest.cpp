/*
 * Checks that the alert service is one shared object found by its interface identifiers, and that
 * its show and ask calls end in the hooks of UAlert. The hooks set here put up no window. They
 * write what they were given into one shared text, which the test reads back after a call.
 */
#include "core/CmHostInterfaceIds.h"
#include "platform/UAlert.h"
#include "platform/UAlertService.h"
#include "platform/components/FHostClassRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string& alertServiceShown()
{
    static std::string text;
    return text;
}

// The second button is left out of the text, and a dash stands for a null third button or option:
// "Replace?|Replace|-|-".
int32 alertServiceAsk(const char* message, const char* button1, const char*, const char* button3, bool* option)
{
    alertServiceShown() = std::string(message) + "|" + button1 + "|" + (button3 ? button3 : "-") + "|" +
                          (option ? "option" : "-");
    // Written through the pointer, so the test sees that the caller's own flag is reached.
    if (option)
        *option = true;
    return 2;
}

void alertServiceShow(const char* message) { alertServiceShown() = message; }

} // namespace

TEST(UAlertService, AnswersItsIdentifiersAndCountsNothing)
{
    UAlertService* service = UAlertService::getInstance();
    EXPECT_EQ(UAlertService::getInstance(), service);
    void* obj = nullptr;
    EXPECT_EQ(service->queryInterface(CmHostInterfaceIds::alert().bytes(), &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<UAlertInterface*>(service));
    obj = nullptr;
    EXPECT_EQ(service->queryInterface(FInterface::iid.bytes(), &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<UAlertInterface*>(service));
    // obj still holds the service from the query before, so the null below proves that a refused
    // query clears it.
    EXPECT_EQ(service->queryInterface(CmHostInterfaceIds::menu().bytes(), &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(service->addRef(), 1u);
    EXPECT_EQ(service->release(), 1u);
    // A second release after one addRef still answers 1: references do not end the service.
    EXPECT_EQ(service->release(), 1u);

    UAlertService::registerHostClass();
    EXPECT_EQ(getHostClassInstance(CmHostInterfaceIds::alert().bytes()), static_cast<FInterface*>(service));
}

TEST(UAlertService, ShowsAndAsksThroughTheProgramsAlerts)
{
    UAlert::AskHook oldAsk = UAlert::setAskHook(alertServiceAsk);
    UAlert::ShowHook oldShow = UAlert::setShowHook(alertServiceShow);
    UAlertInterface* alert = UAlertService::getInstance();
    EXPECT_EQ(alert->showAlert("Saved.", "OK", nullptr, nullptr), 1);
    EXPECT_EQ(alertServiceShown(), "Saved.");
    bool dontShow = false;
    EXPECT_EQ(alert->askAlert("Replace?", "Replace", "Cancel", nullptr, &dontShow), 2);
    EXPECT_EQ(alertServiceShown(), "Replace?|Replace|-|option");
    EXPECT_TRUE(dontShow);
    EXPECT_EQ(alert->askAlert("Replace?", "Replace", "Cancel", nullptr, nullptr), 2);
    EXPECT_EQ(alertServiceShown(), "Replace?|Replace|-|-");
    UAlert::setAskHook(oldAsk);
    UAlert::setShowHook(oldShow);
}
