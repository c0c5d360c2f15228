// The object filters between "file" URLs and native paths.
#pragma once

#include "platform/convert/UObjectFilter.h"

class FUrlToNPathFilter : public UObjectFilter
{
    CM_CLASS(FUrlToNPathFilter, UObjectFilter)
public:
    FUrlToNPathFilter() : UObjectFilter("FUrl", "FNPath") {}
    FUrlToNPathFilter(const FUrlToNPathFilter& other) : UObjectFilter(other) {}
    ~FUrlToNPathFilter() {}

    // A URL of the protocol "file".
    bool accepts(CmObject* object) override;
    CmObject* convert(CmObject* object) override;
};

class FNPathToUrlFilter : public UObjectFilter
{
    CM_CLASS(FNPathToUrlFilter, UObjectFilter)
public:
    FNPathToUrlFilter() : UObjectFilter("FNPath", "FUrl") {}
    FNPathToUrlFilter(const FNPathToUrlFilter& other) : UObjectFilter(other) {}
    ~FNPathToUrlFilter() {}

    // An object whose class is exactly the native path's.
    bool accepts(CmObject* object) override;
    CmObject* convert(CmObject* object) override;
};

// Adds one filter of each kind to the converter registry.
bool registerUrlFilters();
