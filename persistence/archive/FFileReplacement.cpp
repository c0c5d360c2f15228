#include "persistence/archive/FFileReplacement.h"

#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <windows.h>

FNPath* FFileReplacement::newSibling(const FPath* target)
{
    if (!target || target->getNameText().isEmpty() || target->getFolderText().isEmpty())
        return nullptr;
    CmCString name("~");
    name.append(target->getNameText().getText());
    FNPath* sibling = new FNPath(target->getFullPathText().getText(), FPath::kFile);
    sibling->setName(name.getText());
    if (!removeLeftover(sibling)) {
        sibling->release();
        return nullptr;
    }
    return sibling;
}

bool FFileReplacement::removeLeftover(FPath* newFile)
{
    FNFileSystem* files = FNFileSystem::instance();
    return newFile && (!files->exists(newFile) || files->deleteFile(newFile));
}

bool FFileReplacement::replace(FPath* replacement, FPath* target)
{
    char from[FNPath::kMaxNativePath];
    char to[FNPath::kMaxNativePath];
    if (!FNFileSystem::getCheckedNativePath(replacement, from, nullptr) ||
        !FNFileSystem::getCheckedNativePath(target, to, nullptr))
        return false;
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
