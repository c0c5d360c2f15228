// A private settings pool for a component: it loads settings files of its own into the pool, reads and
// changes them through the pool's FDefaultsInterface, and saves them back.
#pragma once

#include "core/FInterface.h"

class FDefaultsFileInterface : public FInterface
{
public:
    // Reads a settings file into the pool (file name, root object name).
    [[nodiscard]] virtual bool CM_COMCALL load(const char* fileName, const char* rootName) = 0;
    // Writes the pool to a settings file.
    [[nodiscard]] virtual bool CM_COMCALL save(const char* fileName, const char* rootName) = 0;

    static const FUID iid;

protected:
    ~FDefaultsFileInterface() {}
};
