#pragma once
// What the editor tests share: a context that hands out settings of the test's own, and the
// program's editor layouts.
#include <wx/xrc/xmlres.h>

#include "Application/Control/AppContext.h"
#include "Application/Settings/Config.h"

// Loads the built program's editor layouts once; whether they are there.
inline bool LoadEditorLayouts()
{
    static const bool loaded = [] {
        wxXmlResource::Get()->InitAllHandlers();
        return wxXmlResource::Get()->Load(TOSKAVELIN_BIN_DIR "/resources/editors.xrs");
    }();
    return loaded;
}

class CEditorSettingsContext : public CAppContext
{
public:
    CEditorSettingsContext() { Install(this); }
    ~CEditorSettingsContext() override { Install(nullptr); }
    CConfig* GetConfig() override { return &m_Config; }
    CConfig m_Config{false};
};
