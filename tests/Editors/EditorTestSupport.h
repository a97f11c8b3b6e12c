#pragma once
// What the editor tests share: a context that hands out settings of the test's own.
#include "Application/Control/AppContext.h"
#include "Application/Settings/Config.h"

class CEditorSettingsContext : public CAppContext
{
public:
    CEditorSettingsContext() { Install(this); }
    ~CEditorSettingsContext() override { Install(nullptr); }
    CConfig* GetConfig() override { return &m_Config; }
    CConfig m_Config{false};
};
