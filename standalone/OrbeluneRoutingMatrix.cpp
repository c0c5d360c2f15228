/*
 * Supplies the texts, colours and mouse handling of a routing table with one row per plug-in
 * output. Output names and speaker labels are read once in the constructor, the driver's names
 * again at each refreshDriverOutputs. The routes are not stored here but read from the engine's
 * ZolPlugRouting when needed. A press in the driver column leads through a menu to routeRow, which
 * writes the route and redraws that row.
 */
#include "standalone/OrbeluneRoutingMatrix.h"

#include "app/menus/UMenu.h"
#include "core/CmRef.h"
#include "engine/audio/OrbeluneAudio.h"
#include "engine/audio/ZolPlugRouting.h"
#include "engine/drex/DrexHost.h"
#include "engine/plugin/ZolPlug.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawDevice.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/tables/UMatrixClient.h"
#include "ui/views/tables/UMatrixView.h"

#include <cstdio>

OrbeluneRoutingMatrix::OrbeluneRoutingMatrix()
{
    OrbeluneAudio* engine = OrbeluneAudio::getInstance();
    ZolPlug* plugin = engine ? engine->getPlugin() : nullptr;
    const int32 outputs = plugin ? plugin->getOutputCount() : 0;
    for (int32 i = 0; i < outputs; ++i) {
        CmCString name;
        plugin->getOutputName(name, i);
        outputNames.push_back(name);
    }
    // Labels are gathered group by group yet end up one per row: with 4 outputs in groups of 2, i
    // goes 0, 2 and rows 0 to 3 get labels. A count below 1 is taken as 1, or i would never
    // advance.
    for (int32 i = 0; i < outputs;) {
        int32 group = plugin->getOutputChannelCount(i);
        if (group < 1)
            group = 1;
        for (int32 channel = 0; channel < group; ++channel) {
            char label[8] = "";
            plugin->getSpeakerName(i, channel, label);
            label[sizeof label - 1] = 0;
            speakerLabels.push_back(CmCString(label));
        }
        i += group;
    }
    refreshDriverOutputs();
}

void OrbeluneRoutingMatrix::refreshDriverOutputs()
{
    driverOutputNames.clear();
    DrexHost* host = DrexHost::getInstance();
    const int32 count = host && host->isInitialised() ? host->getOutputCount() : 0;
    for (int32 k = 0; k < count; ++k) {
        char name[64] = "";
        host->getOutputChannelName(name, k);
        char text[80];
        // Channel 0 named "Left" becomes "01: Left".
        snprintf(text, sizeof text, "%02d: %s", (int)(k + 1), name);
        driverOutputNames.push_back(CmCString(text));
    }
}

CmCString OrbeluneRoutingMatrix::getCellText(int32 column, int32 row) const
{
    if (row < 0)
        return CmCString();
    switch (column) {
    case kOutputColumn:
        return row < int32(outputNames.size()) ? outputNames[row] : CmCString();
    case kLabelColumn:
        return row < int32(speakerLabels.size()) ? speakerLabels[row] : CmCString();
    case kDriverColumn: {
        OrbeluneAudio* engine = OrbeluneAudio::getInstance();
        ZolPlugRouting* routing = engine ? engine->getRouting() : nullptr;
        if (!routing || row >= routing->getCount())
            return CmCString();
        // The route is an index into the driver's names; one outside the list, as when no driver
        // is open, shows an empty cell.
        const int32 route = routing->getChannel(row);
        return route >= 0 && route < int32(driverOutputNames.size()) ? driverOutputNames[route] : CmCString();
    }
    default:
        return CmCString();
    }
}

int32 OrbeluneRoutingMatrix::getRowColor(int32 row) const
{
    const CmCString label = row >= 0 && row < int32(speakerLabels.size()) ? speakerLabels[row] : CmCString();
    // The order of the tests matters, since each one searches for a part of the label: "Lfe"
    // contains an L and must be tested before it, and a label "LC" would count as L.
    if (label.find("M") >= 0)
        return UColor::kWhite;
    if (label.find("Lfe") >= 0)
        return UColor::kLightRed;
    if (label.find("L") >= 0)
        return UColor::kGray20;
    if (label.find("R") >= 0)
        return UColor::kGray5;
    if (label.find("C") >= 0)
        return UColor::kLightBlue;
    return UColor::kWhite;
}

bool OrbeluneRoutingMatrix::drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    port.setFillColor(getRowColor(row));
    port.fillRect(cell);
    const CmCString text = getCellText(column, row);
    if (!text.isEmpty())
        port.drawStringInRect(text.text(), cell, UDrawDevice::kAlignLeft | UDrawDevice::kAlignVCenter, kTextInset);
    return true;
}

// Other rows keep their routes, so several rows can share one driver output. driverOutput is not
// checked against the list here: the caller passes an index into it.
void OrbeluneRoutingMatrix::routeRow(int32 row, int32 driverOutput)
{
    OrbeluneAudio* engine = OrbeluneAudio::getInstance();
    ZolPlugRouting* routing = engine ? engine->getRouting() : nullptr;
    if (!routing || row < 0 || row >= routing->getCount())
        return;
    routing->getChannels()[row] = driverOutput;
    DrexHost* host = DrexHost::getInstance();
    // The engine revises its active outputs only when the chosen one is not active yet.
    if (host && !host->isOutputActive(driverOutput))
        engine->updateActiveOutputs();
    if (view)
        view->invalidateRow(row);
}

bool OrbeluneRoutingMatrix::onCellMouseDown(const URect& cell, int32 column, int32 row, int32)
{
    if (column != kDriverColumn)
        return true;
    OrbeluneAudio* engine = OrbeluneAudio::getInstance();
    ZolPlugRouting* routing = engine ? engine->getRouting() : nullptr;
    const int32 current = routing && row >= 0 && row < routing->getCount() ? routing->getChannel(row) : -1;
    // Items are added in the order of driverOutputNames, so the chosen index is the driver output
    // itself; a negative result or the present route changes nothing.
    CmRef<UMenu> menu = CmRef<UMenu>::adopt(new UMenu());
    for (const CmCString& name : driverOutputNames)
        menu->addItem(name.text(), 0, nullptr);
    UPoint where(cell.left, cell.bottom);
    if (view && view->getMatrixClient())
        view->getMatrixClient()->localToScreen(where);
    const int32 chosen = menu->popup(where, current >= 0 && current < menu->getItemCount() ? current : -1);
    if (chosen >= 0 && chosen != current)
        routeRow(row, chosen);
    return true;
}
