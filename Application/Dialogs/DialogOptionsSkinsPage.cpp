// The options dialog's Skins page: the installed skins, the description of the chosen one, and
// which skin windows are active. The simple view lists the skins only; OK makes the chosen skin
// the active one with its special and default windows. The advanced view also lists each
// skin's windows and a second tree of the active windows, grouped by kind: the alarm, Today,
// tooltip and tray icon groups hold one window each, the windows group any number, several
// copies of one window numbered ".1", ".2", ... Each active window carries its record
// (CTreeData), edited in the window settings dialog and written back by OK.
//
// A skin's texts reach the description page escaped, its home page is a link only when it is a
// web address, and its preview picture is shown only when it lies inside the skin's own folder
// or archive.
#include <algorithm>
#include <set>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/treectrl.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ContextMenu.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Dialogs/DialogOptions.h"
#include "Application/Dialogs/DialogSkinSettings.h"
#include "Application/Dialogs/HtmlWindow.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Model/Util.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Skins/SkinRecords.h"
#include "Application/Windows/WindowBase.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// Indexes of the trees' icons.
enum
{
    // The values are positions in the image list that CreateIcons builds from c_Icons, so both
    // lists must keep the same order and length. A new icon needs an entry at the same place in
    // each.
    ICON_SKIN_XML = 0,
    ICON_SKIN_INI = 1,
    ICON_ALARM = 2,
    ICON_TODAY = 3,
    ICON_TOOLTIP = 4,
    ICON_TRAY_ICON = 5,
    ICON_WINDOW = 6,
    ICON_WINDOW_FILTERED = 7,
};

// CreateIcons adds these in sequence, which makes the position in this table the icon's index in
// the tree.
const char* const c_Icons[] = {"icons/skin-xml.png", "icons/skin-ini.png",          "icons/clock.png",
                               "icons/date.png",     "icons/comment.png",           "icons/calendar_view_day.png",
                               "icons/application.png", "icons/application_filtered.png"};

// The special windows: their fixed ids, the support bit that says a skin has one, and icon.
struct SpecialWindow
{
    // The untranslated id. It is compared with the window ids in the configuration and saved as it
    // stands; the trees show its translation.
    const char* id;
    int support;
    int icon;
};
// The order matters beyond this table: CreateSkinsPanel and AddTreeItem use the same index for
// their arrays of group ids, and GroupLabel for its labels. Index 2, for instance, must mean the
// tooltip in each of them.
const SpecialWindow c_SpecialWindows[] = {
    {"Alarm", SKIN_SUPPORT_ALARM, ICON_ALARM},
    {"Today", SKIN_SUPPORT_TODAY, ICON_TODAY},
    {"Tooltip", SKIN_SUPPORT_TOOLTIP, ICON_TOOLTIP},
    {"TrayIcon", SKIN_SUPPORT_TRAYICON, ICON_TRAY_ICON},
};

// The window settings dialog's groups for a window of each kind.
constexpr int c_FlagsTrayIcon = CDialogSkinSettings::FLAG_TRAY_ICON;
// Used for the alarm and the tooltip windows.
constexpr int c_FlagsSmall = CDialogSkinSettings::FLAG_SCALE;
constexpr int c_FlagsToday =
    CDialogSkinSettings::FLAG_SCALE | CDialogSkinSettings::FLAG_POSITION | CDialogSkinSettings::FLAG_FILTERS;
// Builds on the Today set, so a group added there also shows up for ordinary windows.
// OnSkinsSettings may add the task and event list groups on top.
constexpr int c_FlagsWindow = c_FlagsToday | CDialogSkinSettings::FLAG_VISIBILITY | CDialogSkinSettings::FLAG_GENERAL;

// Returns a new list at each call. The caller hands it to a tree with AssignImageList, which makes
// the tree its owner, so two trees need two lists.
wxImageList* CreateIcons()
{
    // Adding 0.5 before the cast rounds to the nearest pixel: a scale of 1.1 gives 17.6, then
    // 18.1, and so 18 instead of 17.
    const int side = static_cast<int>(16 * CUtil::GetDPIScale() + 0.5);
    auto* list = new wxImageList(side, side, true);
    for (const char* name : c_Icons)
    {
        wxImage image = CImageTools::LoadImageFromResources(name, false, false);
        if (!image.IsOk())
            image = CImageTools::CreateImage(side, side, 0);   // an empty square keeps the indexes
        // The images in a list share one size, so a picture of another size is scaled to fit.
        if (image.GetWidth() != side || image.GetHeight() != side)
            image.Rescale(side, side, wxIMAGE_QUALITY_HIGH);
        list->Add(wxBitmap(image));
    }
    return list;
}

// The word is translated first and escaped afterwards, so a translation that holds "<" or "&"
// shows as text and cannot break the page's markup.
wxString Bold(const wxString& word)
{
    return "<b>" + CHtmlWindow::Escape(wxGetTranslation(word)) + ": </b>";
}

bool IsWebLink(const wxString& target)
{
    const wxString lower = wxString(target).Trim(false).Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://");
}

// The path with "." and ".." steps resolved and, where it exists, its links followed.
wxString RealPath(const wxString& path)
{
    wxFileName name(path);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    wxString result = name.GetFullPath();
    // realpath returns null when the path does not exist; the result then stays the normalized
    // path. Otherwise it returns a buffer from malloc, which has to be released with free and not
    // with delete.
    if (char* resolved = realpath(result.fn_str(), nullptr))
    {
        result = wxString::FromUTF8(resolved);
        free(resolved);
    }
    return result;
}

// True when the file lies inside the folder, also once links are followed, so that a link
// inside the folder cannot point out of it.
bool IsInsideFolder(const wxString& path, const wxString& folder)
{
    // A relative path would be completed from the current directory, which says nothing about the
    // skin, so it counts as outside.
    if (!wxFileName(path).IsAbsolute() || !wxFileName::DirName(folder).IsAbsolute())
        return false;
    wxString outer = RealPath(folder);
    // The closing slash makes the prefix end at a folder boundary. Without it "/skins/Foo" would
    // also match "/skins/FooBar/a.png".
    if (!outer.EndsWith("/"))
        outer += "/";
    return RealPath(path).StartsWith(outer);
}

// The groups' labels, in the tree's order.
wxString GroupLabel(int group)
{
    // The first four labels follow c_SpecialWindows and the fifth is the group of ordinary
    // windows, so the index must lie between 0 and 4.
    static const char* const labels[] = {"Alarm", "Today", "Tooltip", "TrayIcon", "Windows"};
    return wxGetTranslation(labels[group]);
}
}   // namespace

// Decides whether a preview picture may be shown. The result is either the location exactly as it
// was passed in or an empty string, which BuildSkinDetails takes as "no picture". Two forms are
// accepted: a member of the skin's own archive and a file below the folder that holds the skin.
wxString CDialogOptions::SkinImageLocation(const wxString& location, const wxString& skinPath)
{
    if (location.empty() || skinPath.empty())
        return wxString();
    // The prefix that a member of this skin's archive starts with, of the form "file:<path of the
    // skin>#zip:". A location in another archive does not match it and goes on to the file check
    // below.
    const wxString archive = wxFileSystem::FileNameToURL(wxFileName(skinPath)) + "#zip:";
    if (location.StartsWith(archive))
    {
        // Inside the skin's archive: no step out of it and no second archive.
        wxString inner = location.Mid(archive.length());
        // Backslashes count as separators too, so that "..\" is split into parts below just like
        // "../". Only the copy is changed; the caller gets its own spelling back.
        inner.Replace("\\", "/");
        // In a wxFileSystem location "#" and ":" lead on to a further handler, such as an archive
        // within the archive, so neither may appear in the member's name.
        if (inner.Contains("#") || inner.Contains(":"))
            return wxString();
        // Whole parts are compared, not substrings: "img/../../a.png" is refused, while
        // "img/a..b.png" passes.
        for (const wxString& part : wxSplit(inner, '/', 0))
            if (part == "..")
                return wxString();
        return location;
    }
    // Any other scheme, such as "http:" or "memory:", is refused, as is a plain path without a
    // scheme.
    if (!location.Lower().StartsWith("file:"))
        return wxString();
    // The checks work on the file name made from the URL, in which escaped characters are already
    // decoded, so an escaped "#" or ".." is seen as well.
    const wxString path = wxFileSystem::URLToFileName(location).GetFullPath();
    if (path.Contains("#"))
        return wxString();
    // The skin path names a file, and the folder around it is the limit: for "/skins/Foo/skin.xml"
    // the picture must lie below "/skins/Foo/".
    return IsInsideFolder(path, wxFileName(skinPath).GetPath()) ? location : wxString();
}

// Builds the page and fills the tree of active windows from the configuration; the tree of
// installed skins is filled by OnSkinsAdvanced. Returns null when the layout is missing. When a
// tree is missing it returns the page without handlers, and the other methods then do nothing
// because they test the tree pointers first.
wxPanel* CDialogOptions::CreateSkinsPanel()
{
    wxPanel* page = CLayoutResources::With("options")->LoadPanel(this, "SkinsPanel");
    if (!page)
    {
        CLog::Error("The dialog layout \"SkinsPanel\" is missing");
        return nullptr;
    }
    // FindWindow gives null for a control the layout lacks, and dynamic_cast gives null for one of
    // another type. The buttons may therefore be null, and each later use of them is guarded.
    m_SkinsAvailable = dynamic_cast<wxTreeCtrl*>(page->FindWindow(ID_SKINS_AVAILABLE));
    m_SkinsActive = dynamic_cast<wxTreeCtrl*>(page->FindWindow(ID_SKINS_ACTIVE));
    m_SkinsLeft = dynamic_cast<wxButton*>(page->FindWindow(ID_SKINS_LEFT));
    m_SkinsRight = dynamic_cast<wxButton*>(page->FindWindow(ID_SKINS_RIGHT));
    m_SkinsAdvanced = dynamic_cast<wxButton*>(page->FindWindow(ID_SKINS_ADVANCED));
    m_SkinsSettings = dynamic_cast<wxButton*>(page->FindWindow(ID_SKINS_SETTINGS));
    if (!m_SkinsAvailable || !m_SkinsActive)
    {
        CLog::Error("The dialog layout \"SkinsPanel\" has no skin trees");
        // Both pointers are cleared even if one tree was found, so that the rest of the page sees
        // either two trees or none.
        m_SkinsAvailable = m_SkinsActive = nullptr;
        return page;
    }
    if (wxWindow* placeholder = page->FindWindow(ID_SKINS_DETAILS))
    {
        // The sizer, parent and size are read from the placeholder while it still exists; it is
        // destroyed once the description view has taken them over.
        wxSizer* sizer = placeholder->GetContainingSizer();
        m_SkinsDetails = new CHtmlWindow(placeholder->GetParent(), ID_SKINS_DETAILS, wxDefaultPosition,
                                         placeholder->GetSize(), wxHW_SCROLLBAR_AUTO, "HtmlWindow");
        if (sizer)
        {
            // The description takes the placeholder's place in its sizer.
            size_t index = 0;
            // Finds the placeholder's position. If it is not a direct item of this sizer, the
            // index ends at the item count and the view is appended.
            while (index < sizer->GetItemCount() && sizer->GetItem(index)->GetWindow() != placeholder)
                ++index;
            // Detaching shortens the sizer by one, hence the std::min in the insertion. With the
            // placeholder last of four items, index 3 equals the new count of 3, and the view goes
            // to the end.
            sizer->Detach(placeholder);
            sizer->Insert(std::min(index, sizer->GetItemCount()), m_SkinsDetails, 1, wxEXPAND | wxALL, 5);
        }
        placeholder->Destroy();
        m_SkinsDetails->Bind(wxEVT_HTML_LINK_CLICKED, &CDialogOptions::OnSkinLinkClicked, this);
    }

    // Reads the information of each installed skin once and keeps it under the skin's name. An
    // entry can hold null, so users of the map test the pointer as well as the lookup.
    if (CSkinManager* skins = CAppContext::Get().GetSkinManager())
        for (const wxString& name : skins->GetAllSkins())
            m_SkinInfoMap[name].reset(skins->GetSkinInfo(name));

    // AssignImageList gives each tree ownership of its list, so the two cannot share one.
    m_SkinsActive->AssignImageList(CreateIcons());
    m_SkinsAvailable->AssignImageList(CreateIcons());

    // Each round handles one arrow button, storing the normal and the disabled picture in members.
    // The disabled picture is changed on its own copy, so the normal one stays as loaded.
    for (auto [button, name, image, disabled] :
         {std::make_tuple(m_SkinsLeft, "arrow-left.png", &m_SkinsLeftImage, &m_SkinsLeftDisabledImage),
          std::make_tuple(m_SkinsRight, "arrow-right.png", &m_SkinsRightImage, &m_SkinsRightDisabledImage)})
    {
        // The "-dark" variant on a dark theme.
        *image = CImageTools::LoadImageFromResources(name, false, false);
        if (!button || !image->IsOk())
            continue;   // the button keeps the theme's arrow
        *disabled = CImageTools::CopyImage(*image);
        CImageTools::ChangeImage(*disabled, 0, 0, 0, 0.5, 0);
        button->SetBitmap(wxBitmap(*image));
        button->SetBitmapDisabled(wxBitmap(*disabled));
    }

    // The rows below the root are the five groups. Their ids are kept in members, because other
    // methods compare a row's parent with them to learn what kind of window it is; the group rows
    // themselves must therefore stay in the tree.
    const wxTreeItemId root = m_SkinsActive->AddRoot("ROOT");
    wxTreeItemId* groups[] = {&m_ItemIDAlarm, &m_ItemIDToday, &m_ItemIDTooltip, &m_ItemIDTrayIcon, &m_ItemIDWindows};
    // The first four groups share their index with c_SpecialWindows; index 4 is the group of
    // ordinary windows.
    for (int i = 0; i < 5; ++i)
        *groups[i] = m_SkinsActive->AppendItem(root, GroupLabel(i), i < 4 ? c_SpecialWindows[i].icon : ICON_WINDOW);

    // One row for each stored active window, in the stored order. A window whose skin is no longer
    // installed still gets its row, just without the list of tray icon elements.
    if (CConfig* config = CAppContext::Get().GetConfig())
        for (const auto& entry : config->GetActiveSkins())
        {
            wxString base;
            int copy = 0;
            // Separates the copy number from the window's id so that the name alone can be
            // translated. A window with copy number 2 is then labelled "Skin - Window.2", the form
            // in which AddTreeItem compares labels.
            CUtil::SplitWindowID(entry->window, base, &copy);
            wxString label = entry->skin + " - " + wxGetTranslation(base);
            if (copy > 0)
                label += wxString::Format(".%i", copy);
            auto* data = new CTreeData;
            FillTreeData(data, entry->skin, entry->window);
            const auto info = m_SkinInfoMap.find(entry->skin);
            if (info != m_SkinInfoMap.end() && info->second)
                data->trayIconElementArray = info->second->trayIconElements;
            data->variables = GetVariables(entry->skin, entry->window, false);
            // Ordinary windows are the default case. The loop below moves an entry to a special
            // group when its whole stored id equals one of the four fixed ids.
            wxTreeItemId group = m_ItemIDWindows;
            int icon = GetWindowIconId(data);
            for (int i = 0; i < 4; ++i)
                if (entry->window == c_SpecialWindows[i].id)
                {
                    group = *groups[i];
                    icon = c_SpecialWindows[i].icon;
                }
            // The tree takes ownership of the record and deletes it together with the row.
            // Pointers to it, such as those from ActiveRecords, are valid no longer than the row.
            m_SkinsActive->AppendItem(group, label, icon, -1, data);
        }
    // Done after the rows were added, since a group without children has nothing to expand.
    for (wxTreeItemId* group : groups)
        m_SkinsActive->Expand(*group);

    m_SkinsAvailable->Bind(wxEVT_TREE_SEL_CHANGED, &CDialogOptions::OnSkinsSelectionChanged, this);
    m_SkinsActive->Bind(wxEVT_TREE_SEL_CHANGED, &CDialogOptions::OnSkinsSelectionChanged, this);
    // Activating a row, by double click for example, does the same as the Settings button. The
    // handler ignores its event, so an empty one will do, and it checks for itself that one window
    // row is chosen.
    m_SkinsActive->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) {
        wxCommandEvent none;
        OnSkinsSettings(none);
    });
    m_SkinsAvailable->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) {
        wxCommandEvent none;
        OnSkinsRight(none);
    });
    m_SkinsAvailable->Bind(wxEVT_TREE_ITEM_MENU, &CDialogOptions::OnSkinsAvailableContextMenu, this);
    page->Bind(wxEVT_BUTTON, &CDialogOptions::OnSkinsAdvanced, this, ID_SKINS_ADVANCED);
    page->Bind(wxEVT_BUTTON, &CDialogOptions::OnSkinsSettings, this, ID_SKINS_SETTINGS);
    page->Bind(wxEVT_BUTTON, &CDialogOptions::OnSkinsCategories, this, ID_SKINS_CATEGORIES);
    page->Bind(wxEVT_BUTTON, &CDialogOptions::OnSkinsRight, this, ID_SKINS_RIGHT);
    page->Bind(wxEVT_BUTTON, &CDialogOptions::OnSkinsLeft, this, ID_SKINS_LEFT);
    // Sets the buttons for the state before any selection event has arrived.
    UpdateSkinButtons();
    return page;
}

// Switches between the simple and the advanced view and rebuilds the tree of installed skins for
// the new one. The mode is flipped before anything else, so a call made just to fill the tree
// changes the mode as well.
void CDialogOptions::OnSkinsAdvanced(wxCommandEvent&)
{
    m_Advanced = !m_Advanced;
    if (m_SkinsAdvanced)
        m_SkinsAdvanced->SetLabel(m_Advanced ? _("<<< Simple") : _("Advanced >>>"));
    if (!m_SkinsAvailable)
        return;
    // The first call finds no root and creates it; later calls keep it and replace what is below.
    wxTreeItemId root = m_SkinsAvailable->GetRootItem();
    if (!root.IsOk())
        root = m_SkinsAvailable->AddRoot("ROOT");
    // Deleting the rows also deletes their records, and the selection goes with them. The loop
    // below chooses a row again.
    m_SkinsAvailable->DeleteChildren(root);

    // The skin to select is taken from the stored list of active windows, not from the rows now in
    // the active tree. With nothing stored, no row is selected here.
    wxString firstActive;
    if (CConfig* config = CAppContext::Get().GetConfig())
        if (!config->GetActiveSkins().empty())
            firstActive = config->GetActiveSkins().front()->skin;
    for (const auto& [name, info] : m_SkinInfoMap)
    {
        if (!info)
        {
            CLog::DebugArgs("Skin %s doesn't have any info -> Ignored.", name);
            continue;
        }
        // The row's text is the skin's untranslated name, because UpdateSkinDetails, OnSkinsRight
        // and AddTreeItem use that text to find the skin in m_SkinInfoMap.
        const wxTreeItemId skinRow =
            m_SkinsAvailable->AppendItem(root, name, (info->support & SKIN_SUPPORT_INI) ? ICON_SKIN_INI : ICON_SKIN_XML);
        if (m_Advanced)
        {
            for (const SpecialWindow& special : c_SpecialWindows)
                if (info->support & special.support)
                {
                    // The label is translated, so the record carries the real window id. The
                    // skin's name is not needed in it: AddTreeItem reads that from the parent row.
                    auto* data = new CTreeData;
                    data->window = special.id;
                    m_SkinsAvailable->AppendItem(skinRow, wxGetTranslation(special.id), special.icon, -1, data);
                }
            // The map sorts the windows by what the user reads, not by their ids, so the order
            // follows the chosen language.
            std::map<wxString, wxString> byLabel;   // translated label -> window id
            for (const wxString& id : info->windows)
                byLabel.emplace(wxGetTranslation(id), id);
            for (const auto& [label, id] : byLabel)
            {
                auto* data = new CTreeData;
                FillTreeData(data, name, id);
                m_SkinsAvailable->AppendItem(skinRow, label, GetWindowIconId(data), -1, data);
            }
        }
        if (!firstActive.empty() && firstActive == name)
            m_SkinsAvailable->SelectItem(skinRow);
    }
    // Sorts the direct children of the root, that is the skins. The windows below a skin keep
    // their order: special windows first, then the others by label.
    m_SkinsAvailable->SortChildren(root);

    // Relies on the layout: the first item of the page's sizer must be a sizer that holds the
    // trees. Its item 0 stays visible in both views, while items 1 and 2 appear in the advanced
    // view alone. If the layout differs, nothing is shown or hidden.
    if (m_SkinsPanel && m_SkinsPanel->GetSizer() && m_SkinsPanel->GetSizer()->GetItemCount() > 0)
        if (wxSizer* trees = m_SkinsPanel->GetSizer()->GetItem(size_t(0))->GetSizer())
            for (size_t i : {1, 2})
                if (i < trees->GetItemCount())
                    trees->Show(i, m_Advanced);
    if (m_SkinsSettings)
        m_SkinsSettings->Show(m_Advanced);
    // Showing or hiding items does not move the others, so the page is laid out again to share out
    // the space.
    if (m_SkinsPanel)
        m_SkinsPanel->Layout();
    UpdateSkinButtons();
}

void CDialogOptions::OnSkinsSelectionChanged(wxTreeEvent&)
{
    UpdateSkinDetails();
    UpdateSkinButtons();
}

// Sets which buttons can be used from the selections in both trees. It is called after each change
// that can affect them: a new selection, a switch of view and a removal.
void CDialogOptions::UpdateSkinButtons()
{
    if (!m_SkinsAvailable || !m_SkinsActive)
        return;
    if (m_SkinsRight)
        m_SkinsRight->Enable(m_SkinsAvailable->GetSelection().IsOk());
    // The active tree allows several rows to be chosen, so it is asked for a list. The installed
    // tree is asked for a single row.
    wxArrayTreeItemIds selected;
    const size_t count = m_SkinsActive->GetSelections(selected);
    if (m_SkinsLeft)
        m_SkinsLeft->Enable(count > 0);
    // The count is tested first, since selected[0] exists only when something is chosen. A group
    // row has no settings of its own and leaves the button disabled.
    if (m_SkinsSettings)
        m_SkinsSettings->Enable(count == 1 && IsWindowRow(m_SkinsActive, selected[0]));
}

// Works for both trees, which have the same depth: the root, then skins or groups, then windows. A
// row directly below the root is a skin or a group, and the root itself has no valid parent, so
// both give false.
bool CDialogOptions::IsWindowRow(wxTreeCtrl* tree, const wxTreeItemId& row)
{
    if (!row.IsOk())
        return false;
    const wxTreeItemId parent = tree->GetItemParent(row);
    return parent.IsOk() && parent != tree->GetRootItem();
}

wxString CDialogOptions::BuildSkinDetails(const wxString& name, const SkinInfo& info, const wxString& skinPath)
{
    const bool dark = CWindowBase::IsDarkMode();
    // Becomes true when the skin has an author, a home page, add-ons or a preview that can be
    // shown. Version, comment and history do not count. If it is still false at the end, the page
    // gets the remark about an old skin.
    bool details = false;
    // The page's own colours, so that its text stays readable on a dark theme.
    wxString html = wxString::Format("<html><body bgcolor=\"%s\" text=\"%s\" link=\"%s\">",
                                     dark ? "#000000" : "#FFFFFF", dark ? "#E8EAED" : "#1C1F24",
                                     dark ? "#5A9BFF" : "#2D7FF9");
    html += "<center><font size=\"+2\"><b>" + CHtmlWindow::Escape(name) + "</b></font><br>";
    if (!info.version.empty())
        html += CHtmlWindow::Escape(wxGetTranslation("Version")) + " " + CHtmlWindow::Escape(info.version) + "<br>";
    html += "</center><table cellpadding=\"0\" cellspacing=\"0\" width=\"100%\"><tr><td width=\"80%\" valign=\"top\">";
    if (!info.author.empty())
    {
        details = true;
        html += Bold("Author");
        // An address with a ":" could carry a scheme of its own, so it makes no mail link; the
        // author's name is then plain text.
        if (!info.email.empty() && !info.email.Contains(":"))
            html += "<a href=\"mailto:" + CHtmlWindow::Escape(info.email) + "\">" + CHtmlWindow::Escape(info.author) +
                    "</a>";
        else
            html += CHtmlWindow::Escape(info.author);
        html += "<br>";
    }
    if (!info.homepage.empty())
    {
        details = true;
        html += Bold("Homepage");
        const wxString page = CHtmlWindow::Escape(info.homepage);
        // Only a web address becomes a link.
        html += IsWebLink(info.homepage) ? "<a href=\"" + page + "\">" + page + "</a>" : page;
        html += "<br>";
    }
    if (!info.installedAddons.empty())
    {
        details = true;
        html += Bold("Addons") + "<br><ul>";
        for (const wxString& addon : info.installedAddons)
            html += "<li>" + CHtmlWindow::Escape(addon) + "</li>";
        html += "</ul><br>";
    }
    // The reader turned the skin's "\n" into line breaks; everything else is text.
    wxString comment = CHtmlWindow::Escape(wxGetTranslation(info.comment));
    // The whole comment is escaped first and just the exact "<br>" is restored. "a<br><i>b"
    // becomes "a&lt;br&gt;&lt;i&gt;b" and then "a<br>&lt;i&gt;b", which shows a line break
    // followed by the literal "<i>b".
    comment.Replace("&lt;br&gt;", "<br>");
    html += "<br>" + comment;
    if (!info.history.empty())
        html += "<br><br>" + Bold("Version history") + "<br><ul>" + info.history + "</ul><br>";
    const wxString screenshot = SkinImageLocation(info.screenshot, skinPath);
    // An empty result has two causes. Only a skin that names a preview gets the warning; one
    // without a preview is normal.
    if (!info.screenshot.empty() && screenshot.empty())
        CLog::WarningArgs("The preview \"%s\" of the skin %s is not shown: it lies outside the skin", info.screenshot,
                          name);
    if (!screenshot.empty())
    {
        details = true;
        // Closes the text cell and opens a second one for the picture. The end of the method
        // closes whichever cell is open last.
        html += "</td><td valign=\"top\"><img src=\"" + CHtmlWindow::Escape(screenshot) + "\">";
    }
    // Starts a new table row for the remark and leaves its cell open, to be closed by the line
    // that ends the page.
    if (!details)
        html += "</td></tr><tr><td width=\"100%\" valign=\"top\" align=\"center\"><font color=\"red\">" +
                CHtmlWindow::Escape(_("This is an old Toskavelin skin. Some of the features might not be supported.")) +
                "</font><br>";
    html += "</td></tr></table></body></html>";
    return html;
}

// Shows the description for the row chosen in the installed tree. With no selection, or a name
// that is not in the map, the page shown before stays.
void CDialogOptions::UpdateSkinDetails()
{
    if (!m_SkinsAvailable || !m_SkinsDetails)
        return;
    wxTreeItemId row = m_SkinsAvailable->GetSelection();
    if (!row.IsOk())
        return;
    // A window has no description of its own, so its skin's is shown.
    if (IsWindowRow(m_SkinsAvailable, row))
        row = m_SkinsAvailable->GetItemParent(row);
    const wxString name = m_SkinsAvailable->GetItemText(row);
    const auto found = m_SkinInfoMap.find(name);
    if (found == m_SkinInfoMap.end())
        return;
    // The skin is known but its information could not be had, so the page is emptied instead of
    // still describing the skin chosen before.
    if (!found->second)
    {
        m_SkinsDetails->SetPage(wxString());
        return;
    }
    CSkinManager* skins = CAppContext::Get().GetSkinManager();
    // Without a skin manager the path is empty. SkinImageLocation then refuses any picture, and
    // the rest of the description still appears.
    m_SkinsDetails->SetPage(BuildSkinDetails(name, *found->second, skins ? skins->GetSkinPath(name) : wxString()));
}

void CDialogOptions::OnSkinLinkClicked(wxHtmlLinkEvent& event)
{
    // Web and mail links are handed on by the view itself; what reaches here opens in the
    // browser only when it is a web address.
    const wxString target = event.GetLinkInfo().GetHref();
    if (IsWebLink(target))
        CAppContext::Get().LaunchBrowser(target);
    else
        CLog::WarningArgs("The link \"%s\" is not opened: only web links are", target);
}

// Adds to the active windows what is chosen in the installed tree. A window row is added beside
// those already there; a skin row replaces all of them, after a question about which of its
// windows to take. Double-clicking a row in the installed tree comes here too.
void CDialogOptions::OnSkinsRight(wxCommandEvent&)
{
    if (!m_SkinsAvailable || !m_SkinsActive)
        return;
    const wxTreeItemId row = m_SkinsAvailable->GetSelection();
    if (!row.IsOk())
        return;
    if (IsWindowRow(m_SkinsAvailable, row))
    {
        AddTreeItem(row);
        return;
    }
    // The message box's standard answers get other labels here: "yes" stands for the default
    // windows and "yes to all" for all of them.
    CDialogMessage box(this, wxID_ANY, wxString());
    box.AddButton(MESSAGE_BUTTON_YES, _("&Default"));
    box.AddButton(MESSAGE_BUTTON_YES_TO_ALL, _("&All"));
    box.AddButton(MESSAGE_BUTTON_CANCEL, _("&Cancel"));
    box.AddMessage(MESSAGE_KIND_QUESTION, _("Activate only default windows?"),
                   _("Do you want to activate only the default windows or all windows?") + " " +
                       _("Note that activating all windows can decrease the performance."));
    const int answer = box.ShowModal();
    if (answer == MESSAGE_BUTTON_CANCEL)
        return;
    // The chosen skin takes the place of every active window, so all five groups are emptied. The
    // group rows stay.
    for (const wxTreeItemId& group : {m_ItemIDAlarm, m_ItemIDToday, m_ItemIDTooltip, m_ItemIDTrayIcon, m_ItemIDWindows})
        m_SkinsActive->DeleteChildren(group);
    const auto found = m_SkinInfoMap.find(m_SkinsAvailable->GetItemText(row));
    if (found == m_SkinInfoMap.end() || !found->second)
        return;
    const SkinInfo& info = *found->second;
    wxTreeItemIdValue cookie;
    // AddTreeItem changes the active tree alone, so walking the installed tree with this cookie
    // stays valid while rows are being added.
    for (wxTreeItemId child = m_SkinsAvailable->GetFirstChild(row, cookie); child.IsOk();
         child = m_SkinsAvailable->GetNextChild(row, cookie))
    {
        const auto* data = dynamic_cast<CTreeData*>(m_SkinsAvailable->GetItemData(child));
        const wxString id = data ? data->window : m_SkinsAvailable->GetItemText(child);
        // Special windows are not subject to the default list and are added for both answers.
        const bool special = std::any_of(std::begin(c_SpecialWindows), std::end(c_SpecialWindows),
                                         [&](const SpecialWindow& s) { return id == s.id; });
        // If the default list holds just "Clock", the answer "Default" adds "Clock" and the skin's
        // special windows and skips a window "Month"; the answer "All" adds "Month" too. The id is
        // compared with upper and lower case told apart.
        if (answer == MESSAGE_BUTTON_YES && !special && info.defaultWindows.Index(id, true) == wxNOT_FOUND)
            continue;
        AddTreeItem(child);
    }
}

// Makes a window of the installed tree active. The row must be a window row of that tree, since
// the skin's name is read from its parent. A special window replaces the one in its group, and any
// other is appended to the windows group, numbered if it is already there.
void CDialogOptions::AddTreeItem(wxTreeItemId row)
{
    if (!m_SkinsAvailable || !m_SkinsActive || !row.IsOk())
        return;
    const wxString skin = m_SkinsAvailable->GetItemText(m_SkinsAvailable->GetItemParent(row));
    const wxString translated = m_SkinsAvailable->GetItemText(row);
    const auto* source = dynamic_cast<CTreeData*>(m_SkinsAvailable->GetItemData(row));
    const wxString windowId = source ? source->window : translated;
    // Looked up before the record is created, so leaving here has nothing to clean up.
    const auto found = m_SkinInfoMap.find(skin);
    if (found == m_SkinInfoMap.end())
    {
        CLog::WarningArgs("Skin \"%s\" was not found from the available skins list", skin);
        return;
    }
    wxString label = skin + " - " + translated;
    int copy = 0;

    // The record belongs to this method until AppendItem hands it to the tree. Both ways out below
    // append it, and a new return in between would have to delete it.
    auto* data = new CTreeData;
    FillTreeData(data, skin, windowId);
    // Zero means the window has no copy number. The real number is set below, once the copies
    // already in the tree are counted.
    data->count = 0;
    data->settings.visible = true;
    data->actions = GetActions(skin, windowId);
    // The element chosen for this skin's tray icon is stored by skin, so activating the icon again
    // brings back the earlier choice. It is empty if none was stored.
    if (windowId.CmpNoCase("TrayIcon") == 0)
        if (CConfig* config = CAppContext::Get().GetConfig())
            data->trayIconElement = config->TrayIconElement.Get(skin, wxString());
    if (found->second)
        data->trayIconElementArray = found->second->trayIconElements;
    data->variables = GetVariables(skin, windowId, true);

    wxTreeItemId* groups[] = {&m_ItemIDAlarm, &m_ItemIDToday, &m_ItemIDTooltip, &m_ItemIDTrayIcon};
    for (int i = 0; i < 4; ++i)
        if (windowId == c_SpecialWindows[i].id)
        {
            // Emptying the group first keeps it at one window, whichever skin the earlier one came
            // from.
            m_SkinsActive->DeleteChildren(*groups[i]);
            m_SkinsActive->AppendItem(*groups[i], label, c_SpecialWindows[i].icon, -1, data);
            m_SkinsActive->Expand(*groups[i]);
            return;
        }
    // Another copy of a window numbers every copy: the first becomes ".1", the new one the last.
    wxTreeItemIdValue cookie;
    // Counts the rows that show the same window of the same skin and renumbers them in tree order.
    // With "Foo - Clock" active, a second one turns it into "Foo - Clock.1" and becomes "Foo -
    // Clock.2". If ".1" was removed meanwhile, the remaining ".2" becomes ".1" and the new row
    // ".2".
    for (wxTreeItemId other = m_SkinsActive->GetFirstChild(m_ItemIDWindows, cookie); other.IsOk();
         other = m_SkinsActive->GetNextChild(m_ItemIDWindows, cookie))
    {
        if (CUtil::CompareWindowID(m_SkinsActive->GetItemText(other), label) != 0)
            continue;
        ++copy;
        m_SkinsActive->SetItemText(other, label + wxString::Format(".%i", copy));
        // The record's number must follow the label, because WriteSkinsPage builds the stored
        // window id from the record and not from the row's text.
        if (auto* otherData = dynamic_cast<CTreeData*>(m_SkinsActive->GetItemData(other)))
            otherData->count = copy;
    }
    if (copy > 0)
    {
        // The loop left the number of copies already present, so the new one is the next. Without
        // an earlier copy the number stays 0 and the label has no suffix.
        ++copy;
        label += wxString::Format(".%i", copy);
    }
    data->count = copy;
    m_SkinsActive->AppendItem(m_ItemIDWindows, label, ICON_WINDOW, -1, data);
    m_SkinsActive->Expand(m_ItemIDWindows);
}

// Removes the chosen windows. A chosen group loses all its windows but keeps its own row, since
// the rest of the page relies on the five group ids.
void CDialogOptions::OnSkinsLeft(wxCommandEvent&)
{
    if (!m_SkinsActive)
        return;
    wxArrayTreeItemIds selected;
    m_SkinsActive->GetSelections(selected);
    // Rows a group's removal took away are skipped: their ids are no longer valid.
    std::set<wxTreeItemIdValue> removedGroups;
    const wxTreeItemId root = m_SkinsActive->GetRootItem();
    for (const wxTreeItemId row : selected)
        if (m_SkinsActive->GetItemParent(row) == root)
        {
            m_SkinsActive->DeleteChildren(row);
            removedGroups.insert(row.GetID());
        }
    for (const wxTreeItemId row : selected)
    {
        // A group row handled above must not reach the Delete below, which would remove the group
        // itself.
        if (removedGroups.count(row.GetID()))
            continue;
        bool gone = false;
        for (const wxTreeItemIdValue group : removedGroups)
            gone = gone || m_SkinsActive->GetItemParent(row).GetID() == group;
        if (!gone)
            m_SkinsActive->Delete(row);
    }
    UpdateSkinButtons();
}

// Opens the settings of the one chosen active window. The selection is tested here as well as in
// UpdateSkinButtons, because activating a row calls this without going through the button.
void CDialogOptions::OnSkinsSettings(wxCommandEvent&)
{
    if (!m_SkinsActive)
        return;
    wxArrayTreeItemIds selected;
    if (m_SkinsActive->GetSelections(selected) != 1 || !IsWindowRow(m_SkinsActive, selected[0]))
        return;
    const wxTreeItemId row = selected[0];
    auto* data = dynamic_cast<CTreeData*>(m_SkinsActive->GetItemData(row));
    if (!data)
        return;
    // The parent row tells which kind of window it is, and that decides which groups the dialog
    // offers.
    const wxTreeItemId group = m_SkinsActive->GetItemParent(row);
    int flags = c_FlagsWindow;
    if (group == m_ItemIDTrayIcon)
        flags = c_FlagsTrayIcon;
    else if (group == m_ItemIDAlarm || group == m_ItemIDTooltip)
        flags = c_FlagsSmall;
    else if (group == m_ItemIDToday)
        flags = c_FlagsToday;
    // The list groups are offered when the window's settings are marked as valid for tasks or
    // events. The tray icon keeps its single group whatever its settings say.
    if (flags != c_FlagsTrayIcon)
    {
        if (data->settings.todoValid)
            flags |= CDialogSkinSettings::FLAG_TASK_LIST;
        if (data->settings.eventValid)
            flags |= CDialogSkinSettings::FLAG_EVENT_LIST;
    }
    // Collects the variables that belong to a skin as a whole, asked for with an empty window id,
    // for each active skin and not just for the one being edited.
    CVariableArray globals;
    for (const wxString& skin : GetActiveSkinNames())
    {
        const CVariableArray more = GetVariables(skin, wxString(), false);
        globals.insert(globals.end(), more.begin(), more.end());
    }
    // The dialog does not block this page: its result comes back later as an event. If a dialog
    // with this title is already open, null is returned and nothing is bound, so its event is not
    // handled twice. The last argument leaves the variables in this class's keeping.
    if (CDialogSkinSettings* dialog =
            ShowSkinSettings(this, m_SkinsActive->GetItemText(row), data, globals, flags, false))
        dialog->Bind(wxEVT_CUSTOM_EVENT, &CDialogOptions::OnUpdateSkinSettings, this,
                     CDialogSkinSettings::SKIN_SETTINGS_EVENT_ID);
}

// Takes over the values from a settings dialog. Since that dialog is not modal, its row may have
// been removed in the meantime, so the record is searched for again by skin and full window id
// instead of by a kept pointer.
void CDialogOptions::OnUpdateSkinSettings(wxCommandEvent& event)
{
    auto* dialog = dynamic_cast<CDialogSkinSettings*>(event.GetEventObject());
    if (!dialog || !m_SkinsActive)
        return;
    bool found = false;
    for (const wxTreeItemId& group : {m_ItemIDAlarm, m_ItemIDToday, m_ItemIDTooltip, m_ItemIDTrayIcon, m_ItemIDWindows})
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId row = m_SkinsActive->GetFirstChild(group, cookie); row.IsOk() && !found;
             row = m_SkinsActive->GetNextChild(group, cookie))
        {
            auto* data = dynamic_cast<CTreeData*>(m_SkinsActive->GetItemData(row));
            if (!data || data->skin != dialog->GetSkin() || data->FullWindowId() != dialog->GetWindowId())
                continue;
            CopySkinSettings(*dialog, *data);
            // The icon is worked out again from the edited record, as the new settings may call
            // for another one.
            m_SkinsActive->SetItemImage(row, GetWindowIconId(data));
            found = true;
        }
        if (found)
            break;
    }
    if (!found)
        CLog::Error("Unable to set the skin window data. The window is missing.");
    // The global variables belong to no single row, so they are written to the configuration right
    // here, even when the window was not found. The window's own settings wait in the record for
    // WriteSkinsPage.
    if (CConfig* config = CAppContext::Get().GetConfig())
        for (const Variable* variable : *dialog->GetGlobalVariables())
            config->WriteVariable(variable->skin, wxString(), variable->name, variable->value);
}

void CDialogOptions::OnSkinsCategories(wxCommandEvent&)
{
    OpenCategories(GetSelectedSkinName());
}

// In the advanced view this does not look at the selection: it returns the skin of the first
// active window in group order, or an empty string if none is active. In the simple view it is the
// chosen row's text, which is a skin's name because that view has no window rows.
wxString CDialogOptions::GetSelectedSkinName() const
{
    if (m_Advanced && m_SkinsActive)
    {
        for (const wxTreeItemId& group :
             {m_ItemIDAlarm, m_ItemIDToday, m_ItemIDTooltip, m_ItemIDTrayIcon, m_ItemIDWindows})
        {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId row = m_SkinsActive->GetFirstChild(group, cookie); row.IsOk();
                 row = m_SkinsActive->GetNextChild(group, cookie))
                if (auto* data = dynamic_cast<CTreeData*>(m_SkinsActive->GetItemData(row)))
                    return data->skin;
        }
        return wxString();
    }
    if (m_SkinsAvailable && m_SkinsAvailable->GetSelection().IsOk())
        return m_SkinsAvailable->GetItemText(m_SkinsAvailable->GetSelection());
    return wxString();
}

// Each skin once, in the order in which its first window appears in the active tree.
wxArrayString CDialogOptions::GetActiveSkinNames() const
{
    wxArrayString names;
    for (const CTreeData* data : ActiveRecords())
        if (names.Index(data->skin, true) == wxNOT_FOUND)
            names.Add(data->skin);
    return names;
}

// The records in tree order, group by group. That is also the order in which WriteSkinsPage saves
// the windows. The pointers are borrowed from the tree: do not delete them or keep them beyond a
// change of its rows.
std::vector<CTreeData*> CDialogOptions::ActiveRecords() const
{
    std::vector<CTreeData*> records;
    if (!m_SkinsActive)
        return records;
    for (const wxTreeItemId& group : {m_ItemIDAlarm, m_ItemIDToday, m_ItemIDTooltip, m_ItemIDTrayIcon, m_ItemIDWindows})
    {
        // The group ids are not valid until CreateSkinsPanel has appended the groups.
        if (!group.IsOk())
            continue;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId row = m_SkinsActive->GetFirstChild(group, cookie); row.IsOk();
             row = m_SkinsActive->GetNextChild(group, cookie))
            if (auto* data = dynamic_cast<CTreeData*>(m_SkinsActive->GetItemData(row)))
                records.push_back(data);
    }
    return records;
}

void CDialogOptions::OnSkinsAvailableContextMenu(wxTreeEvent& event)
{
    // The menu is for skins. A window row has another parent than the root and gets no menu.
    if (!m_SkinsAvailable || !event.GetItem().IsOk() ||
        m_SkinsAvailable->GetItemParent(event.GetItem()) != m_SkinsAvailable->GetRootItem())
        return;
    // The row under the pointer need not be the selected one, so it is remembered for the two menu
    // commands.
    m_SelectedSkin = event.GetItem();
    CContextMenu menu;
    CContextMenu::AppendMenuItem(&menu, ID_OPEN_SKIN_FOLDER, _("Open containing folder"), "folder.png", wxString(),
                                 false, nullptr);
    CContextMenu::AppendMenuItem(&menu, ID_DELETE_SKIN, _("Delete"), "delete.png", wxString(), false, nullptr);
    menu.Bind(wxEVT_MENU, [this](wxCommandEvent& chosen) {
        if (chosen.GetId() == ID_DELETE_SKIN)
            DeleteSelectedSkin();
        else if (chosen.GetId() == ID_OPEN_SKIN_FOLDER)
            OpenSelectedSkinFolder();
    });
    // PopupMenu returns once the menu is closed, so the menu and its handler can live on the
    // stack.
    m_SkinsAvailable->PopupMenu(&menu);
}

// Deletes the skin the context menu was opened on. The row goes only after the skin manager
// reports success, so after a failure or any answer but yes the tree still shows the skin.
void CDialogOptions::DeleteSelectedSkin()
{
    if (!m_SkinsAvailable || !m_SelectedSkin.IsOk())
        return;
    const wxString skin = m_SkinsAvailable->GetItemText(m_SelectedSkin);
    if (CDialogMessage::Question(this, _("Do you want to delete the skin?"),
                                 wxString::Format(_("If you select yes the skin \"%s\""), skin) + "\n" +
                                     _("will be permanently deleted."),
                                 false) != MESSAGE_BUTTON_YES)
        return;
    CSkinManager* skins = CAppContext::Get().GetSkinManager();
    if (!skins || !skins->DeleteSkin(skin))
    {
        CDialogMessage::Error(this, _("Delete failed!"), _("Unable to delete the skin."));
        return;
    }
    m_SkinsAvailable->Delete(m_SelectedSkin);
    // The id points to a deleted row from here on; clearing it makes the checks at the start of
    // both menu commands stop a later use.
    m_SelectedSkin = wxTreeItemId();
}

void CDialogOptions::OpenSelectedSkinFolder()
{
    if (!m_SkinsAvailable || !m_SelectedSkin.IsOk())
        return;
    CSkinManager* skins = CAppContext::Get().GetSkinManager();
    const wxString path = skins ? skins->GetSkinPath(m_SkinsAvailable->GetItemText(m_SelectedSkin)) : wxString();
    if (path.empty())
        return;
    // The skin's path names a file, so the folder around it is opened: "/skins/Foo/skin.xml" gives
    // "/skins/Foo".
    const wxString folder = wxFileName(path).GetPath(wxPATH_GET_VOLUME);
    if (!CUtil::OpenWithDesktop(folder))
        CLog::WarningArgs("The folder %s could not be opened", folder);
}

// Copies the values the user can edit. The skin, window id, copy number and list of tray icon
// elements identify or describe the window and stay as they are. The variable array holds
// pointers, so the records themselves are shared and not duplicated.
void CDialogOptions::CopySkinSettings(CDialogSkinSettings& dialog, CTreeData& data)
{
    data.settings = *dialog.GetWindowSettings();
    data.variables = *dialog.GetVariables();
    data.actions = *dialog.GetActions();
    data.trayIconElement = dialog.GetTrayIconElement();
    data.includedCalendars = dialog.GetIncludedCalendars();
    data.excludedCalendars = dialog.GetExcludedCalendars();
    data.includedCategories = dialog.GetIncludedCategories();
    data.excludedCategories = dialog.GetExcludedCategories();
}

// Opens a settings dialog, or brings forward the one already open under the same title and returns
// null. With freeVariables set, the caller gives the variable records away in either case: the new
// dialog is told to free them, or they are deleted here. The data record itself stays with the
// caller, and it may be null.
CDialogSkinSettings* CDialogOptions::ShowSkinSettings(wxWindow* parent, wxString title, CTreeData* data,
                                                      CVariableArray globalVariables, int flags, bool freeVariables)
{
    if (!title.empty())
    {
        // Windows are compared by their complete title, so the given one is first put into the
        // same form. An empty title skips the search and opens a new dialog each time.
        const wxString full = CWindowContext::TitleOf(title);
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* open = dynamic_cast<wxTopLevelWindow*>(window);
                open && !open->IsBeingDeleted() && (open->GetTitle() == full || open->GetName() == full))
            {
                open->Show();
                open->Raise();
                open->SetFocus();
                // No new dialog will take the records over, so they are deleted here; otherwise
                // they would leak.
                if (freeVariables)
                {
                    for (Variable* variable : globalVariables)
                        delete variable;
                    if (data)
                        for (Variable* variable : data->variables)
                            delete variable;
                }
                return nullptr;
            }
    }
    auto* dialog = new CDialogSkinSettings(parent, title);
    dialog->SetGlobalVariables(globalVariables, freeVariables);
    // The dialog gets the values from the record, and changes come back through CopySkinSettings.
    // A value added to one of the two places needs its counterpart in the other.
    if (data)
    {
        dialog->SetWindowSettings(data->settings);
        dialog->SetVariables(data->variables, freeVariables);
        dialog->SetActions(data->actions);
        dialog->SetTrayIconElement(data->trayIconElement);
        dialog->SetTrayIconElementArray(data->trayIconElementArray);
        dialog->SetIncludedCalendars(data->includedCalendars);
        dialog->SetExcludedCalendars(data->excludedCalendars);
        dialog->SetIncludedCategories(data->includedCategories);
        dialog->SetExcludedCategories(data->excludedCategories);
        dialog->SetFlags(flags);
        dialog->Initialize(data->skin, data->window, data->count);
    }
    else
        dialog->Initialize(wxString(), wxString(), 0);
    dialog->Show();
    return dialog;
}

// Called to store the page. The advanced view saves the rows of the active tree with their
// settings; the simple view derives the active windows from the chosen skin and writes no window
// settings.
void CDialogOptions::WriteSkinsPage(CConfig& config)
{
    // Stored before the early return below, so the choice of view is kept even when the list of
    // windows is left alone.
    config.AdvancedSkin = m_Advanced;
    CSkinConfigArray active;
    auto add = [&](const wxString& skin, const wxString& window) {
        auto entry = std::make_unique<SkinConfig>();
        entry->skin = skin;
        entry->window = window;
        active.push_back(std::move(entry));
    };
    if (m_Advanced)
        for (CTreeData* data : ActiveRecords())
        {
            // The same id, with its copy number, serves the active list and the window's settings,
            // so each copy finds its own settings again.
            const wxString windowId = data->FullWindowId();
            add(data->skin, windowId);
            // Calendars that have been deleted are dropped from the record itself, so both the
            // stored settings and a dialog opened later see the shortened list.
            data->includedCalendars = RemoveDeletedCalendars(data->includedCalendars);
            data->excludedCalendars = RemoveDeletedCalendars(data->excludedCalendars);
            WriteSkinSettings(data, data->skin, windowId);
        }
    else if (!m_SkinsAvailable || !m_SkinsAvailable->GetSelection().IsOk())
    {
        // Nothing chosen (the active skin is not installed, say): the stored list stays.
        CLog::Debug("CDialogOptions: no skin is chosen; the active skin windows stay as they are");
        return;
    }
    else
    {
        const wxString skin = m_SkinsAvailable->GetItemText(m_SkinsAvailable->GetSelection());
        const auto found = m_SkinInfoMap.find(skin);
        if (found != m_SkinInfoMap.end() && found->second)
        {
            const SkinInfo& info = *found->second;
            // The skin's special windows come first, whether or not the default list names them.
            for (const SpecialWindow& special : c_SpecialWindows)
                if (info.support & special.support)
                    add(skin, special.id);
            // A skin that names no default windows gets all its windows. With "A" and "B" as
            // windows and no defaults, both become active; with "B" as default, just "B".
            for (const wxString& window : info.defaultWindows.empty() ? info.windows : info.defaultWindows)
                add(skin, window);
        }
    }
    config.SaveActiveSkins(active);
}

// Gets the variable records of one window, or of the skin as a whole when the window id is empty.
// An unknown skin gives an empty array. Each record is also put into m_AllVariables, so callers
// use the pointers without deleting them, and OnSkinsSettings passes false for freeVariables.
CVariableArray CDialogOptions::GetVariables(const wxString& skin, const wxString& windowId, bool useDefaults)
{
    const auto found = m_SkinInfoMap.find(skin);
    if (found == m_SkinInfoMap.end())
        return CVariableArray();
    const CVariableArray records = GetVariables(found->second.get(), skin, windowId, useDefaults);
    for (Variable* record : records)
        m_AllVariables.emplace_back(record);
    return records;
}
