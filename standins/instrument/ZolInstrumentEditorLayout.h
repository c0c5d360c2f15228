// Geometry and colours of the instrument's editor, shared with the tests that check its drawing.
#pragma once

#include <cstdint>

namespace zolinst {

inline constexpr int32_t kEditorMargin = 8;
inline constexpr int32_t kEditorRowHeight = 20;
inline constexpr int32_t kEditorBarLeft = 120;

// Colours as GDI COLORREF values (0x00BBGGRR).
inline constexpr uint32_t kEditorBackground = 0x00302828;
inline constexpr uint32_t kEditorTrack = 0x00504646;
inline constexpr uint32_t kEditorBar = 0x00FAAA5A;

inline constexpr int32_t editorRowTop(int32_t row) { return kEditorMargin + row * kEditorRowHeight; }

inline constexpr int32_t editorRowAt(int32_t y)
{
    return y < kEditorMargin ? -1 : (y - kEditorMargin) / kEditorRowHeight;
}

inline constexpr int32_t editorBarRight(int32_t clientWidth) { return clientWidth - kEditorMargin; }

// Right edge (exclusive) of the filled part of a bar for a value 0..1.
inline int32_t editorBarEnd(float value, int32_t clientWidth)
{
    float v = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    int32_t width = editorBarRight(clientWidth) - kEditorBarLeft;
    return kEditorBarLeft + static_cast<int32_t>(v * static_cast<float>(width) + 0.5f);
}

inline float editorValueAt(int32_t x, int32_t clientWidth)
{
    int32_t width = editorBarRight(clientWidth) - kEditorBarLeft;
    if (width <= 0)
        return 0.0f;
    float v = static_cast<float>(x - kEditorBarLeft) / static_cast<float>(width);
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace zolinst
