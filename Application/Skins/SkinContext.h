#pragma once
// CSkinContext: what the skins and the pixel routines take from the running application: the
// settings, the folders, the desktop's theme, the layout direction, the display scale and the
// locale. This base answers as if no application ran (no settings, no folders, a light theme,
// left to right, scale 1, no locale). The application registers its own context, which asks
// the application object and the toolkit; a test installs one of its own, so the pixel
// routines run without a display and with the theme, direction and scale the test needs.
//
// GUI thread only, like all drawing.

#include <atomic>

#include <wx/string.h>

#include "Plugins/Common/API.h"   // PATH_TYPE

class CCategoryManager;
class CConfig;
class wxLocale;

class CSkinContext
{
public:
    CSkinContext();
    virtual ~CSkinContext();
    CSkinContext(const CSkinContext&) = delete;
    CSkinContext& operator=(const CSkinContext&) = delete;

    // The installed context, else the application's, else one that answers "no application".
    static CSkinContext& Get();
    // Tests: makes the context the one Get returns (not owned); null returns to the
    // application's.
    static void Install(CSkinContext* context);
    // The application object registers its context at construction and clears it (null) when
    // it goes (not owned).
    static void SetApplication(CSkinContext* context);

    // The settings; null while the application has none (every setting then has its default).
    virtual CConfig* GetConfig();
    // The folder of the kind, ending with a separator; empty without an application.
    virtual wxString GetPath(PATH_TYPE type);
    // Whether the desktop's theme is dark.
    virtual bool IsDarkMode();
    // Whether the application lays its windows out from right to left.
    virtual bool IsRightToLeft();
    // The display's scale factor, 1.0 at 96 dots per inch.
    virtual double GetDPIScale();
    // The application's locale; null without one.
    virtual const wxLocale* GetLocale();
    // The category manager, which keeps the skins' category settings and the user's custom
    // categories; null while the application has none.
    virtual CCategoryManager* GetCategoryManager();

private:
    static std::atomic<CSkinContext*> c_Installed;
    static std::atomic<CSkinContext*> c_Application;
};
