/*
 * Answers every question through the replaceable reader c_Read and keeps a reading for as long as
 * a hold is alive. Holds are counted, so they may nest; the first question under a hold makes the
 * reading, and the end of the last hold drops it.
 */
#include "Application/Windows/DisplayAreas.h"

#include <wx/display.h>

namespace
{
std::vector<wxRect> ReadDisplays()
{
    std::vector<wxRect> areas;
    for (unsigned int i = 0; i < wxDisplay::GetCount(); ++i)
        areas.push_back(wxDisplay(i).GetClientArea());
    return areas;
}

// The holds alive and the reading they share (the GUI thread's only).
int g_Holds = 0;
// A flag of its own, since a reading without displays is empty too.
bool g_HaveAreas = false;
std::vector<wxRect> g_Areas;
}   // namespace

std::function<std::vector<wxRect>()> CDisplayAreas::c_Read = ReadDisplays;

std::vector<wxRect> CDisplayAreas::ClientAreas()
{
    if (g_Holds == 0)
        return c_Read();
    if (!g_HaveAreas)
    {
        g_Areas = c_Read();
        g_HaveAreas = true;
    }
    return g_Areas;
}

wxRect CDisplayAreas::ClientArea(unsigned index)
{
    const std::vector<wxRect> areas = ClientAreas();
    if (areas.empty())
        return wxRect();
    return index < areas.size() ? areas[index] : areas.front();
}

CDisplayAreas::CHold::CHold()
{
    ++g_Holds;
}

CDisplayAreas::CHold::~CHold()
{
    if (--g_Holds == 0)
    {
        g_HaveAreas = false;
        g_Areas.clear();
    }
}
