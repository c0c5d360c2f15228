/*
 * Runs the device side of the block exchange: audio information arrives as a message, while a
 * render thread answers each start signal with a rendered block. Messages with another id go on to
 * the base panel. stopRenderLoop has to end the thread before the object is destroyed.
 */
#include "engine/rewire/ReWireIPCDevice.h"

#include "engine/rewire/ReWireFormats.h"
#include "engine/rewire/ReWireOS.h"

#include <cstring>

ReWireIPCDevice::ReWireIPCDevice() : stopFlag(0), stopSignal(rwCreateLocalEvent()), blockSize(1024), sampleRate(44100.0f)
{
}

ReWireIPCDevice::~ReWireIPCDevice() { rwCloseHandle(stopSignal); }

void ReWireIPCDevice::handleMessage(const uint8* message, int32 byteCount)
{
    if (!message || byteCount < (int32)sizeof(ReWireMessageHeader))
        return;
    ReWireMessageHeader header;
    memcpy(&header, message, sizeof header);
    if (header.signature != kReWireMessageSignature)
        return;
    if (header.id == kReWireMsgAudioInfo) {
        // The payload is read only when the port really delivered it.
        if (header.size == kReWireAudioInfoSize && byteCount >= kReWireAudioInfoSize) {
            // The 20-byte message less its 12-byte header leaves 8 bytes: block size at payload
            // offset 0, sample rate at 4. Both are stored before the ready answer goes out.
            setAudioInfo(message + sizeof header);
            rwSendPlainMessage(*this, kReWireMsgPanelReady);
        }
        return;
    }
    ReWireIPCPanel::handleMessage(message, byteCount);
}

void ReWireIPCDevice::setAudioInfo(const uint8* payload)
{
    memcpy(&blockSize, payload, 4);
    memcpy(&sampleRate, payload + 4, 4);
}

void ReWireIPCDevice::runRenderLoop()
{
    while (stopFlag == 0) {
        // Without a start signal to wait on there is nothing to render (and no reason to spin).
        if (rwWaitForEither(stopSignal, buffers.getStartSignal()) != 1 || stopFlag != 0)
            break;
        renderBlock(buffers.getControlBlock(), buffers.getChannelPointers(), buffers.getEventView());
        rwSetEvent(buffers.getStopSignal());
    }
}

void ReWireIPCDevice::stopRenderLoop()
{
    // The flag is set before the signal so that the woken thread finds it set. closeAll comes
    // after stopThread because the loop uses the mapped views until it ends.
    rwAtomicExchange(stopFlag, 1);
    rwSetEvent(stopSignal);
    stopThread();
    buffers.closeAll();
}
