// A MIDI source port with a role; messages go to its owner.
#pragma once

#include "studio/ports/PPort.h"

class PMidiOutput : public PMultiOutput
{
    CM_CLASS (PMidiOutput, PMultiOutput)
public:
    // Has no owner, so handleMessage falls back to CmObject's handling.
    PMidiOutput() : PMidiOutput(nullptr, nullptr, nullptr) {}
    PMidiOutput(CmObject* owner, const char* name, const char* role) : PMultiOutput(owner, name), role(role) {}
    PMidiOutput(const PMidiOutput& other) : PMultiOutput(other), role(other.role) {}
    ~PMidiOutput() {}

    const char* getType() const override { return "midi"; }
    const char* getRole() const override { return role; }
    int32 handleMessage(FMessage& message) override;

private:
    // The pointer is stored as given and shared by copies, so the role text must outlive every
    // port using it.
    const char* role;
};
