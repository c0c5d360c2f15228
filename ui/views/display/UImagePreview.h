// The preview the image open dialog shows beside its file list: the selected file's picture fitted into the
// view, keeping its aspect ratio.
#pragma once

#include "ui/views/layout/UView.h"

class UScaledImage;

class UImagePreview : public UView
{
    CM_CLASS_UNREGISTERED(UImagePreview, UView)
public:
    enum : int32 { kWidth = 200, kHeight = 150 };

    // 200 x 150 at (0,0); the picture inset on every side by twice the scheme's first metric.
    UImagePreview();
    UImagePreview(const UImagePreview&) = delete;

    // "FileSelector": -1 without "Type"; a newly selected path ("NewSelectedPath") is loaded and shown when
    // it gives pixels; other events answer 1. Other messages: 0.
    int32 handleMessage(FMessage& message) override;
    UScaledImage* getImageView() const { return image; }

private:
    UScaledImage* image; // a child of the view
};
