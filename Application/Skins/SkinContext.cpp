/*
 * Two unowned atomic pointers decide which context Get hands out, and the virtual methods give the
 * neutral answers of a context that overrides nothing.
 */
#include "Application/Skins/SkinContext.h"

std::atomic<CSkinContext*> CSkinContext::c_Installed{nullptr};
std::atomic<CSkinContext*> CSkinContext::c_Application{nullptr};

CSkinContext::CSkinContext() = default;
CSkinContext::~CSkinContext() = default;

CSkinContext& CSkinContext::Get()
{
    // Built on the first call and kept until exit, so Get can return a reference even while both
    // pointers are null.
    static CSkinContext none;
    if (CSkinContext* installed = c_Installed.load())
        return *installed;
    // Loaded once into a local, because a second load could yield null after the test.
    CSkinContext* application = c_Application.load();
    return application ? *application : none;
}

void CSkinContext::Install(CSkinContext* context)
{
    c_Installed.store(context);
}

void CSkinContext::SetApplication(CSkinContext* context)
{
    c_Application.store(context);
}

CConfig* CSkinContext::GetConfig()
{
    return nullptr;
}

wxString CSkinContext::GetPath(PATH_TYPE)
{
    return wxString();
}

bool CSkinContext::IsDarkMode()
{
    return false;
}

bool CSkinContext::IsRightToLeft()
{
    return false;
}

double CSkinContext::GetDPIScale()
{
    return 1.0;
}

const wxLocale* CSkinContext::GetLocale()
{
    return nullptr;
}

CCategoryManager* CSkinContext::GetCategoryManager()
{
    return nullptr;
}
