/*
 * The release call only writes a debug line to the log.
 */
#include "DialogComponent.h"

#include "Log.h"

void CDialogComponent::ClearCategoryBitmaps()
{
    CLog::Debug("CDialogComponent::ClearCategoryBitmaps: the editors are not built yet");
}
