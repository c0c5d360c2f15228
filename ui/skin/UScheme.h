// The look of the user interface as one object. This form holds the scheme's metrics and whether a skin
// has defined it; the colours, fonts, cursors and part drawing join it with the UI platform.
#pragma once

#include "core/CmObject.h"

class UIElement;

class UScheme : public CmObject
{
    CM_CLASS_UNREGISTERED(UScheme, CmObject)
public:
    enum : int32 { kMetricCount = 16 };

    UScheme();
    UScheme(const UScheme& other);
    ~UScheme() {}

    virtual int32 getMetric(int32 index) const;
    virtual void setMetric(int32 index, int32 value);
    // Takes over what a skin's scheme element defines; marks the scheme as skin-defined; true.
    virtual bool applyElement(UIElement* schemeElement);

    bool isSkinDefined() const { return skinDefined; }

    // Index of a metric key, -1 for another text; the key of an index, null outside.
    static int32 metricIndexOf(const char* key);
    static const char* metricName(int32 index);

    // The process-wide default scheme (null until one is set; the pointer holds a reference) and the
    // current scheme (else the default).
    static UScheme* getDefault();
    static void setDefault(UScheme* scheme);
    static UScheme* getCurrent();
    static void setCurrent(UScheme* scheme);

private:
    int32 metrics[kMetricCount];
    bool skinDefined;
};
