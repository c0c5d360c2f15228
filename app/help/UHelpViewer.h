// The calls through which online help reaches the system's compiled-help viewer; tests install calls that
// record what would be shown instead.
#pragma once

#include "core/CmTypes.h"

struct HWND__;

struct UHelpViewerCalls
{
    // Starts the viewer; answers the cookie that ends it.
    uint32 (*initialize)();
    void (*uninitialize)(uint32 cookie);
    // Closes every viewer window.
    void (*closeAll)();
    // Shows "file::topic" with the owner window.
    void (*displayTopic)(HWND__* owner, const char* location);
    // Shows the help file's table of contents or its index.
    void (*displayContents)(HWND__* owner, const char* file);
    void (*displayIndex)(HWND__* owner, const char* file);
};

class UHelpViewer
{
public:
    static const UHelpViewerCalls& calls();
    // Installs the calls; answers the ones they replace.
    static UHelpViewerCalls install(const UHelpViewerCalls& replacement);
};
