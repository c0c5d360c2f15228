/*
 * Holds one process-wide function pointer for showing file dialogs and passes each request to it,
 * answering 0 while none is set.
 */
#include "platform/files/FFileSelectorRunner.h"

namespace ffileselector_detail {

FFileSelectorRunner& installedRunner()
{
    static FFileSelectorRunner runner = nullptr;
    return runner;
}

} // namespace ffileselector_detail

FFileSelectorRunner setFileSelectorRunner(FFileSelectorRunner runner)
{
    // Read before the overwrite, so the caller can later put the earlier runner back.
    FFileSelectorRunner previous = ffileselector_detail::installedRunner();
    ffileselector_detail::installedRunner() = runner;
    return previous;
}

FFileSelectorRunner getFileSelectorRunner() { return ffileselector_detail::installedRunner(); }

int32 runFileSelector(const FFileSelectorRequest& request, CmLinkedList& chosen)
{
    FFileSelectorRunner runner = ffileselector_detail::installedRunner();
    return runner ? runner(request, chosen) : 0;
}
