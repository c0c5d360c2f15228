/*
 * Holds the metrics of a skin scheme, such as button height or tab width, and the process-wide
 * default and current schemes. A new scheme starts from the built-in table, and applyElement()
 * then overwrites the metrics that the skin names. The table's order defines the index shared by
 * names and values. Each of the two global slots keeps a reference to its scheme.
 */
#include "ui/skin/UScheme.h"

#include "ui/skin/UIElement.h"
#include "ui/skin/UIStructureElements.h"

#include <cstring>

namespace {

struct UISchemeMetric
{
    const char* key;
    int32 value;
};

const UISchemeMetric kUISchemeMetrics[UScheme::kMetricCount] = {
    {"margin", 8},          {"buttonheight", 22},      {"buttonwidth", 80},    {"datafieldheight", 20},
    {"datafieldwidth", 80}, {"datafieldborder", 2},    {"scrollbarwidth", 18}, {"listrowheight", 16},
    {"radiobuttonheight", 20}, {"checkboxheight", 20}, {"texteditframe", 2},   {"listboxframe", 2},
    {"tabheight", 20},      {"tabwidth", 50},          {"taboverlap", 2},      {"columnheaderheight", 16}};

UScheme*& uiDefaultScheme()
{
    static UScheme* scheme = nullptr;
    return scheme;
}

UScheme*& uiCurrentScheme()
{
    static UScheme* scheme = nullptr;
    return scheme;
}

void uiHoldScheme(UScheme*& slot, UScheme* scheme)
{
    // Takes the new reference before dropping the old one; otherwise, setting the same scheme
    // again could destroy it when the slot held the last reference.
    if (scheme)
        scheme->incRef();
    if (slot)
        slot->decRef();
    slot = scheme;
}

} // namespace

UScheme::UScheme() : skinDefined(false)
{
    for (int32 i = 0; i < kMetricCount; ++i)
        metrics[i] = kUISchemeMetrics[i].value;
}

UScheme::UScheme(const UScheme& other) : CmObject(other), skinDefined(other.skinDefined)
{
    std::memcpy(metrics, other.metrics, sizeof metrics);
}

int32 UScheme::getMetric(int32 index) const { return (index >= 0 && index < kMetricCount) ? metrics[index] : 0; }

void UScheme::setMetric(int32 index, int32 value)
{
    if (index >= 0 && index < kMetricCount)
        metrics[index] = value;
}

// Only size children with a known name count. A "tabwidth" of 60 finds index 13 and replaces the
// built-in 50; other children are passed over.
bool UScheme::applyElement(UIElement* schemeElement)
{
    skinDefined = true;
    if (!schemeElement)
        return true;
    for (int32 i = 0; i < schemeElement->countChildren(); ++i) {
        UIElement* child = schemeElement->getChild(i);
        if (child->getType() == UISizeElement::kType) {
            int32 index = metricIndexOf(child->getName().getText());
            if (index >= 0)
                setMetric(index, static_cast<UISizeElement*>(child)->getValue());
        }
    }
    return true;
}

int32 UScheme::metricIndexOf(const char* key)
{
    if (!key)
        return -1;
    // Case matters here: "TabWidth" finds nothing and gives -1.
    for (int32 i = 0; i < kMetricCount; ++i)
        if (std::strcmp(kUISchemeMetrics[i].key, key) == 0)
            return i;
    return -1;
}

const char* UScheme::metricName(int32 index)
{
    return (index >= 0 && index < kMetricCount) ? kUISchemeMetrics[index].key : nullptr;
}

UScheme* UScheme::getDefault() { return uiDefaultScheme(); }

void UScheme::setDefault(UScheme* scheme) { uiHoldScheme(uiDefaultScheme(), scheme); }

// Falls back to the default scheme, and is null only when neither is set.
UScheme* UScheme::getCurrent() { return uiCurrentScheme() ? uiCurrentScheme() : uiDefaultScheme(); }

void UScheme::setCurrent(UScheme* scheme) { uiHoldScheme(uiCurrentScheme(), scheme); }
