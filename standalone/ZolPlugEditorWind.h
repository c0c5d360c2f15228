// The program's main window: a document window that hosts the native child window into which the
// instrument plug-in draws its editor, carries the application's menu bar, hands the plug-in idle time,
// keys and mouse-wheel steps, and ends the program when it is closed. The plug-in list opens it for a
// loaded plug-in (openEditor) and closes it when the plug-in is removed (the message "closeEditor").
#pragma once

#include "ui/platform/windows/UDocWindow.h"

class ZolPlug;
class ZolPlugList;

class ZolPlugEditorWind : public UDocWindow
{
    CM_CLASS(ZolPlugEditorWind, UDocWindow)
public:
    // The window class of the plug-in's child window, registered by the start-up hook of this name.
    static const char* const kChildWindowClass;  // "ZOLPluginWindow"
    // Document window style flags of the editor window.
    enum : uint32 { kEditorStyle = 0xDA };

    ZolPlugEditorWind();
    // The window over the frame; the plug-in's effect name, when it answers one, becomes the title.
    ZolPlugEditorWind(const URect& frame, ZolPlug* plugin, const char* title);
    // The base's copy, the document window's word and the plug-in.
    ZolPlugEditorWind(const ZolPlugEditorWind& other);
    ~ZolPlugEditorWind();

    // Opens the plug-in's editor in a new window (an existing one is activated): false when the plug-in
    // gives no editor rectangle. The window carries the main menu bar in the hidden-frame mode and keeps
    // the editor's full size below it; it opens centred on the screen.
    static bool openEditor(ZolPlugList* list, ZolPlug* plugin);
    // Closes the plug-in's editor and its window (which asks the program to quit).
    static void closeEditor(ZolPlug* plugin);

    // "Wheel" goes to the plug-in as the vendor-specific wheel request; "closeEditor" (from the plug-in
    // list, before it removes the plug-in) closes the editor and the window.
    int32 handleMessage(FMessage& message) override;
    // The key goes to a focused text field of the plug-in's editor, else to the plug-in's key handler.
    bool onKeyDown(UKeyCode key) override;
    // The plug-in's editor idle, while the plug-in has not faulted.
    void onIdle(uint32 ticks) override;
    // As a ReWire slave the close box first minimizes; otherwise the quit question (asked once a run).
    bool canClose() override;
    // Closes the editor and the window, lets go of the reference the window holds on itself while it is
    // open, and asks the program to quit.
    void close() override;

    ZolPlug* getPlugin() const { return plugin; }
    // The plug-in's modifier bits for the UI's (Shift 1 and Alt 2 stay, Ctrl 4 becomes 8, Meta 8 becomes 4).
    static float pluginModifiers(uint8 modifiers);

private:
    ZolPlug* plugin;  // not counted
    bool open;
};
