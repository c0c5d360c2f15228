// The device side of the ReWire protocol for tests in this process: the stand-in device DLL, which
// creates the named objects and the device end of the message port.
#pragma once

#include "engine/rewire/ReWireFormats.h"
#include "engine/tests/rewire/RwTestSupport.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace rwtest {

class DeviceSide
{
public:
    typedef int32 (*OpenProc)(const char*, const char*, int32, int32, int32);
    typedef void (*CloseProc)();
    typedef uint8* (*ViewProc)();
    typedef int32 (*ConnectedProc)();
    typedef int32 (*SendProc)(const void*, int32, int32);
    typedef int32 (*ReadProc)(void*, int32);
    typedef void (*StartProc)();
    typedef int32 (*WaitProc)(int32);
    typedef void (*DropProc)();

    OpenProc open = nullptr;
    CloseProc close = nullptr;
    ViewProc control = nullptr, audio = nullptr, events = nullptr;
    ConnectedProc connected = nullptr;
    SendProc send = nullptr;
    ReadProc read = nullptr;
    StartProc start = nullptr;
    WaitProc waitStop = nullptr;
    DropProc drop = nullptr;

    DeviceSide()
    {
        // If the load fails, the pointers keep their null defaults, so loaded() returns false and
        // the destructor does nothing.
        module = LoadLibraryA((programFolder() + "WexaloReWire.dll").c_str());
        if (!module)
            return;
        open = (OpenProc)GetProcAddress(module, "RwdOpen");
        close = (CloseProc)GetProcAddress(module, "RwdClose");
        control = (ViewProc)GetProcAddress(module, "RwdControl");
        audio = (ViewProc)GetProcAddress(module, "RwdAudio");
        events = (ViewProc)GetProcAddress(module, "RwdEvents");
        connected = (ConnectedProc)GetProcAddress(module, "RwdPanelConnected");
        send = (SendProc)GetProcAddress(module, "RwdSend");
        read = (ReadProc)GetProcAddress(module, "RwdRead");
        start = (StartProc)GetProcAddress(module, "RwdStartBlock");
        waitStop = (WaitProc)GetProcAddress(module, "RwdWaitStop");
        drop = (DropProc)GetProcAddress(module, "RwdDropConnection");
    }
    ~DeviceSide()
    {
        // Must run before FreeLibrary, because the function called lies inside the module.
        if (close)
            close();
        if (module)
            FreeLibrary(module);
    }
    bool loaded() const { return open && close && control && audio && events && send && read && start && waitStop && drop; }

    ReWireControlBlock* block() { return (ReWireControlBlock*)control(); }

    // Opens the device side with K channels of F frames in the control block.
    bool openDevice(const std::string& ipc, const std::string& signature, int32 k, int32 f, int32 audioBytes = -1,
                    int32 eventBytes = 2048 * 16, int32 controlBytes = 128)
    {
        // A negative size means one 4-byte sample per channel and frame: 2 channels of 128 frames
        // give 1024 bytes. An explicit size can disagree with k and f.
        if (audioBytes < 0)
            audioBytes = k * f * 4;
        if (!open(ipc.c_str(), signature.c_str(), controlBytes, audioBytes, eventBytes))
            return false;
        // The counts can be written only once open has provided the view.
        if (control()) {
            block()->channelCount = k;
            block()->framesPerChannel = f;
        }
        return true;
    }

    void sendMessage(uint32 id, uint32 sizeWord, int32 bytes, const void* payload = nullptr, int32 payloadBytes = 0,
                     uint32 signature = kReWireMessageSignature)
    {
        // Never shorter than the 12-byte header, so the copy below fits even when fewer bytes are
        // sent. With bytes = 8 only the signature and the id go out.
        std::vector<uint8> m(bytes > 12 ? bytes : 12, 0);
        ReWireMessageHeader h = {signature, id, sizeWord};
        memcpy(m.data(), &h, 12);
        int32 room = (int32)m.size() - 12;
        // The payload is cut to the space after the header: 16 bytes in total leave room for 4.
        if (payload && payloadBytes > 0)
            memcpy(m.data() + 12, payload, payloadBytes < room ? payloadBytes : room);
        send(m.data(), bytes, bytes > 8192);
    }

    void sendAudioInfo(int32 maxFrames, float rate, uint32 sizeWord = 20, int32 bytes = 20)
    {
        // Frame count, then rate: 8 bytes that with the 12-byte header make the default 20. The
        // size word and the sent length are separate, so a test can make them differ.
        uint8 payload[8];
        memcpy(payload, &maxFrames, 4);
        memcpy(payload + 4, &rate, 4);
        sendMessage(kReWireMsgAudioInfo, sizeWord, bytes, payload, 8);
    }

    // The ids and size words of every message the panel sent since the last call.
    std::vector<std::pair<uint32, uint32>> received()
    {
        std::vector<std::pair<uint32, uint32>> out;
        uint8 buffer[8192];
        int32 n;
        // Reads until nothing is left, so calling this also discards earlier messages.
        while ((n = read(buffer, sizeof buffer)) > 0) {
            ReWireMessageHeader h = {};
            // A message shorter than the header leaves the remaining fields zero.
            memcpy(&h, buffer, n >= 12 ? 12 : n);
            out.push_back({h.id, h.size});
        }
        return out;
    }

private:
    HMODULE module = nullptr;
};

// Marks a running mixer application for the stand-in library while it lives.
class MixerRunning
{
public:
    // The named mutex marks the mixer by existing; nobody needs to own it, hence FALSE.
    MixerRunning() : mutex(CreateMutexA(nullptr, FALSE, "ReWireStandInMixerApp")) {}
    ~MixerRunning()
    {
        if (mutex)
            CloseHandle(mutex);
    }

private:
    HANDLE mutex;
};

// A name for this test's objects, different in every test and process.
inline std::string uniqueName(const char* stem)
{
    // Shared by all stems: in process 4242 the first call with "Sig" gives "Sig4242_1", the next
    // call ends in "_2".
    static int serial = 0;
    return std::string(stem) + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++serial);
}

}  // namespace rwtest
