/*
 * Turns "file" URLs into native paths and back by handing each object to the static conversions of
 * FUrl, and puts one filter for each direction into the process's converter.
 */
#include "platform/url/FUrlFilters.h"

#include "core/CmClassRecord.h"
#include "platform/convert/UConverter.h"
#include "platform/files/FNPath.h"
#include "platform/url/FUrl.h"

CM_REGISTER_CLASS(FUrlToNPathFilter, 0);
CM_REGISTER_CLASS(FNPathToUrlFilter, 0);

bool FUrlToNPathFilter::accepts(CmObject* object)
{
    // The type test has to stay first, because the static_cast after it is unchecked.
    return object && object->isTypeOf("FUrl") &&
           static_cast<FUrl*>(object)->getProtocol().compare("file", kCaseDefault) == 0;
}

CmObject* FUrlToNPathFilter::convert(CmObject* object) { return FUrl::toNativePath(object); }

bool FNPathToUrlFilter::accepts(CmObject* object) { return object && object->isClass("FNPath"); }

CmObject* FNPathToUrlFilter::convert(CmObject* object) { return FUrl::fromNativePath(object); }

bool registerUrlFilters()
{
    UConverter* converter = UConverter::instance();
    converter->addObjectFilter(new FUrlToNPathFilter());
    converter->addObjectFilter(new FNPathToUrlFilter());
    return true;
}
