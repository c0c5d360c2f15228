// The stand-in image reader: our own component module that reads pictures through the bitmap object the
// host offers to components. It asks the host's class registry for a host bitmap, loads a file into it
// through a path object of its own, reads the picture's description and rows, and gives every reference
// back; the report tells the test what each call answered.
#pragma once

#include "core/FInterface.h"

constexpr uint32 kStandinImageReaderWords[4] = {0x5D7B0001, 0x1E2F4A5B, 0x8C9D0E1F, 0x20314253};
constexpr uint32 kStandinImageReaderIidWords[4] = {0x5D7BFFFF, 0x1E2F4A5B, 0x8C9D0E1F, 0x20314253};
#define STANDIN_IMAGE_READER_NAME "Standin Image Reader"

class StandinImageReaderInterface : public FInterface
{
public:
    // Reads the picture at the path (a native full path) through a host bitmap and writes
    // "load=<r>;size=<w>x<h>;depth=<d>;rowBytes=<n>;rows=<sum>;firstRow=<0|1>;bitmap=<r>;bitmapRelease=<n>;
    //  hostRelease=<n>;empty=<r>/<r>;nullSource=<r>;nullInfo=<r>;nullOut=<r>;reserved=<r>;missing=<r>"
    // into the report: results as signed decimals, rows as the sum of every picture byte of every row
    // (padding left out), the release counts as the releases answered them. Fails without a host.
    virtual tresult CM_COMCALL readPicture(FInterface* hostContext, const char* path, char* report, int32 size) = 0;
    // The module's path objects still alive.
    virtual int32 CM_COMCALL countLivePaths() = 0;

protected:
    ~StandinImageReaderInterface() {}
};
