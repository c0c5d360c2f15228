// The program's alerts as components reach them: one static COM-style object for the whole run, offered
// through the host class registry under the alert interface identifier.
#pragma once

#include "core/FInterface.h"

class UAlertInterface : public FInterface
{
public:
    // Shows the message with up to three buttons; the number of the button pressed, 0 for none.
    virtual int32 CM_COMCALL showAlert(const char* message, const char* button1, const char* button2,
                                       const char* button3) = 0;
    // Asks a question; the number of the button pressed, 1 for the first. With an option pointer the
    // alert offers "Do not show this message again" and writes its state there.
    virtual int32 CM_COMCALL askAlert(const char* message, const char* button1, const char* button2,
                                      const char* button3, bool* option) = 0;

protected:
    ~UAlertInterface() {}
};

class UAlertService : public UAlertInterface
{
public:
    // The one service; addRef and release count nothing.
    static UAlertService* getInstance();
    // Registers the service as the host class of the alert interface (queued for start-up).
    static void registerHostClass();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    int32 CM_COMCALL showAlert(const char* message, const char* button1, const char* button2,
                               const char* button3) override;
    int32 CM_COMCALL askAlert(const char* message, const char* button1, const char* button2, const char* button3,
                              bool* option) override;

private:
    UAlertService() {}
};
