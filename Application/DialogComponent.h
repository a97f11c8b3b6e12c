#pragma once
// CDialogComponent: the base of the event and task editors. The editors are not built yet; only
// the release of their cached category icons is called.

class CDialogComponent
{
public:
    // Frees the cached category icons of the editors.
    static void ClearCategoryBitmaps();
};
