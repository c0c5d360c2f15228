// The scheme a control draws with: its view's scheme, else the current one, else a process-wide scheme
// of the default colours and fonts (made once, for views drawn before any scheme is set).
#pragma once

class UScheme;
class UView;

class UControlLook
{
public:
    static UScheme& getScheme(const UView* view);
    // The view's scheme metric.
    static int getMetric(const UView* view, int index);
};
