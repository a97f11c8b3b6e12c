/*
 * Turns a calendar entry into property grid rows and writes edited values back into it. Fill
 * builds the rows and reads the entry; Change gets a row's name and new value and finds the field
 * to write. The two are linked only by names: a row is named by its translated label, so the
 * language must be the same at both times. MakeRow and TakeValue are a pair for the source's
 * settings, and a kind handled in one needs its counterpart in the other.
 */
#include "Application/Dialogs/CalendarSettingsGrid.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "Application/Dialogs/CustomPropertyEditors.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Settings/Config.h"

namespace
{
// These are the untranslated keys of the common rows. Fill and Change both translate them when
// used, so one constant keeps a row's name and its lookup equal.
const char* const c_Enabled = "Enabled";
const char* const c_ReadOnly = "Read only";
const char* const c_IgnoreAlarms = "Ignore alarms";
const char* const c_DefaultAlarm = "Default alarm (minutes)";
const char* const c_VisualCategory = "Visual category";
const char* const c_TimeOffset = "Time offset (mins)";
const char* const c_TimeZone = "Time zone";

// Each choice has its position in the entries as its value, so the number the grid reports can be
// used directly as an index into the same list.
wxPGChoices ListChoices(const wxArrayString& entries, bool tuples)
{
    wxPGChoices choices;
    for (size_t i = 0; i < entries.size(); ++i)
        choices.Add(tuples ? CalendarHandlerSetting::GetTupleLabel(entries[i]) : entries[i], static_cast<int>(i));
    return choices;
}

// Creates the property for one settings row, or returns null for a kind that gets no row, which
// the caller must check. The property belongs to the caller until it is appended to a grid.
wxPGProperty* MakeRow(const CalendarHandlerSetting& row)
{
    const wxString label = wxGetTranslation(row.name);
    switch (row.type)
    {
    case SETTING_TYPE_INT:
        return new wxIntProperty(label, label, row.iData);
    case SETTING_TYPE_FILEPATH:
    {
        auto* property = new wxFileProperty(label, label, row.strData);
        property->SetAttribute(wxPG_FILE_SHOW_FULL_PATH, true);
        return property;
    }
    case SETTING_TYPE_BOOL:
        return new wxBoolProperty(label, label, row.bData);
    case SETTING_TYPE_STRING_LIST:
    case SETTING_TYPE_STRING_TUPLELIST:
    {
        wxPGChoices choices = ListChoices(row.lstData, row.type == SETTING_TYPE_STRING_TUPLELIST);
        // The selection is given as an index, not as text; iData holds that index for both list
        // kinds.
        return new wxEnumProperty(label, label, choices, row.iData);
    }
    case SETTING_TYPE_STRING_CHOISE:
    {
        // Only stored choices that are still offered are ticked, in the order of the offered list:
        // with A, B, C offered and C, X stored, just C is chosen.
        wxArrayString chosen;
        for (const wxString& entry : row.lstData)
            if (row.lstData2.Index(entry) != wxNOT_FOUND)
                chosen.Add(entry);
        return new wxMultiChoiceProperty(label, label, row.lstData, chosen);
    }
    case SETTING_TYPE_DATE:
        return nullptr;
    case SETTING_TYPE_SEPARATOR:
        return new wxPropertyCategory(row.name, row.name);
    default:   // text, e-mail, addresses, and passwords (masked once they are in the grid)
        return new wxStringProperty(label, label, row.strData);
    }
}

// Writes a grid value into the field that MakeRow reads for the same kind, so filling the grid
// again shows the change.
void TakeValue(CalendarHandlerSetting& row, const wxVariant& value)
{
    switch (row.type)
    {
    case SETTING_TYPE_INT:
        row.iData = static_cast<int>(value.GetLong());
        break;
    case SETTING_TYPE_BOOL:
        row.bData = value.GetBool();
        break;
    case SETTING_TYPE_STRING_LIST:
    case SETTING_TYPE_STRING_TUPLELIST:
    {
        const int index = static_cast<int>(value.GetLong());
        // The index is kept even when it is out of range, but strData then keeps its former text.
        // For a tuple list strData receives the label, not the raw entry.
        row.iData = index;
        if (index >= 0 && index < static_cast<int>(row.lstData.size()))
            row.strData = row.type == SETTING_TYPE_STRING_TUPLELIST
                              ? CalendarHandlerSetting::GetTupleLabel(row.lstData[index])
                              : row.lstData[index];
        break;
    }
    case SETTING_TYPE_STRING_CHOISE:
        row.lstData2 = value.GetArrayString();
        break;
    case SETTING_TYPE_DATE:
    case SETTING_TYPE_SEPARATOR:
        break;
    default:
        row.strData = value.GetString();
        break;
    }
}
}   // namespace

void CCalendarSettingsGrid::Fill(wxPropertyGrid* pGrid, const CalendarItem& item, const CStringMap& categories,
                                 bool bTimeZone)
{
    // Clearing deletes the previous properties, so pointers to them must not be used after this
    // call.
    pGrid->Clear();
    pGrid->Append(new wxPropertyCategory(_("Common"), _("Common")));
    pGrid->Append(new wxBoolProperty(wxGetTranslation(c_Enabled), wxGetTranslation(c_Enabled), item.enabled));
    pGrid->Append(new wxBoolProperty(wxGetTranslation(c_ReadOnly), wxGetTranslation(c_ReadOnly), item.readonly));
    pGrid->Append(new wxBoolProperty(wxGetTranslation(c_IgnoreAlarms), wxGetTranslation(c_IgnoreAlarms),
                                     item.suppressAlarms));
    pGrid->Append(new wxStringProperty(wxGetTranslation(c_DefaultAlarm), wxGetTranslation(c_DefaultAlarm),
                                       item.defaultAlarm));
    // The names offered are the map's keys, the translated ones. The empty entry is inserted after
    // sorting, at the top, so that a calendar can be set to no category.
    wxArrayString names;
    for (const auto& entry : categories)
        names.Add(entry.first);
    names.Sort();
    names.Insert(wxString(), 0);
    // This kind of property also accepts text that is not in the list, so a category unknown to
    // the map can be typed.
    pGrid->Append(new wxEditEnumProperty(wxGetTranslation(c_VisualCategory), wxGetTranslation(c_VisualCategory),
                                         names, wxArrayInt(),
                                         item.visualCategory.empty() ? wxString() : wxGetTranslation(item.visualCategory)));
    pGrid->Append(new wxIntProperty(wxGetTranslation(c_TimeOffset), wxGetTranslation(c_TimeOffset), item.timeOffset));
    if (bTimeZone)
        pGrid->Append(new wxTimeZoneProperty(wxGetTranslation(c_TimeZone), wxGetTranslation(c_TimeZone), item.timeZone));

    // The settings are an array of pointers ended by a null pointer. The handler is needed as
    // well, since its plugin name heads the group.
    if (item.settings && item.handler)
    {
        const wxString type = wxGetTranslation(item.handler->GetPlugin());
        pGrid->Append(new wxPropertyCategory(type, type));
        // The name check must run before the row is appended, or the row would find itself. A
        // source row "Enabled" at index 2 clashes with the common one and is named "Enabled#2";
        // its visible label stays the same.
        for (CalendarHandlerSetting* const* row = item.settings; *row; ++row)
            if (wxPGProperty* property = MakeRow(**row))
            {
                // Two rows of one label (a source's heading and a row) must not share a name.
                if (pGrid->GetPropertyByName(property->GetName()))
                    property->SetName(property->GetName() + wxString::Format("#%d", static_cast<int>(row - item.settings)));
                // From here the grid owns the property and deletes it.
                pGrid->Append(property);
                if ((*row)->type == SETTING_TYPE_PASSWORD)
                    property->SetAttribute(wxPG_STRING_PASSWORD, true);
            }
    }
    // This reaches only properties already in the grid, so it has to follow the last append.
    pGrid->SetPropertyAttributeAll(wxPG_BOOL_USE_CHECKBOX, true);
    pGrid->Refresh();
}

// The common names are compared first, with the full name. "Enabled#2" therefore matches none of
// them and goes on to the source's rows, where the part from '#' on is dropped.
bool CCalendarSettingsGrid::Change(CalendarItem& item, const wxString& strName, const wxVariant& value,
                                   const CStringMap& categories)
{
    if (strName == wxGetTranslation(c_Enabled))
        item.enabled = value.GetBool();
    else if (strName == wxGetTranslation(c_ReadOnly))
        item.readonly = value.GetBool();
    else if (strName == wxGetTranslation(c_IgnoreAlarms))
        item.suppressAlarms = value.GetBool();
    else if (strName == wxGetTranslation(c_DefaultAlarm))
        item.defaultAlarm = value.GetString();
    else if (strName == wxGetTranslation(c_VisualCategory))
    {
        const wxString typed = value.GetString();
        // The grid works with translated names, the entry with stored ones. Text without a match
        // in the map is kept as typed.
        auto stored = categories.find(typed);
        item.visualCategory = stored != categories.end() ? stored->second : typed;
    }
    else if (strName == wxGetTranslation(c_TimeOffset))
        item.timeOffset = static_cast<int>(value.GetLong());
    else if (strName == wxGetTranslation(c_TimeZone))
        item.timeZone = value.GetString();
    else if (item.settings && item.handler)
    {
        // The loop does not stop at the first match, so rows sharing a label all take the value; a
        // separator among them ignores it.
        for (CalendarHandlerSetting* const* row = item.settings; *row; ++row)
            if (wxGetTranslation((*row)->name) == strName.BeforeFirst('#'))
                TakeValue(**row, value);
        // The handler is told once, after the rows hold the new value, and its answer decides
        // whether the grid is rebuilt.
        return item.handler->SettingsChanged(item.settings, strName.BeforeFirst('#'));
    }
    return false;
}

// Accepts blank text and whole numbers within the range, limits included: " 15 " passes, "-5" and
// "1.5" do not. The blanks are stripped for the test only, and strReason is set only on failure.
bool CCalendarSettingsGrid::ValidateDefaultAlarm(const wxString& strValue, wxString& strReason)
{
    const wxString text = strValue.Strip(wxString::both);
    long minutes = 0;
    if (text.empty() || (text.ToLong(&minutes) && minutes >= 0 && minutes <= 525600))
        return true;
    strReason = wxString::Format(_("\"%s\" is not a number of minutes from 0 to 525600."), strValue);
    return false;
}
