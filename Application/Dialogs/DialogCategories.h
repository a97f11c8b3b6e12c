#pragma once
// CDialogCategories: the modeless dialog in which the user edits, for one skin, the appearance
// settings that the skin declares for categories (a colour, a number, an image, a choice or a
// text per category), adds categories of their own and removes categories from the skin's
// list. It edits copies: on OK it replaces the opener's two containers (the skin's pending
// values and removed categories) and closes; Cancel and the close box change nothing. The
// dialog never writes the categories file: the options dialog hands the pending changes to
// the category manager on its own OK, which writes "categories.ini" safely.
//
// Category names come in two forms: the stored (English) name, the key of every value, and
// the shown (translated) name of the list.
//
// Image settings offer the pictures that come with the skin and those of the extra icon
// folder (CustomCategoryIconPath), collected once when the dialog is made, each with a 24 x 24
// thumbnail (DialogCategoriesIcons.cpp). A skin's image folders are held to the skin: a folder
// named with "..", an absolute one, or one (or a picture) that a link leads out of the skin's
// folder is refused and logged, and nothing of it is offered.
//
// The layout is the "Categories" dialog of resources/layouts/categories.xrc. GUI thread only.
#include <map>
#include <memory>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/font.h>

#include "Application/Core/StringTypes.h"

class CPropertyGrid;
class wxButton;
class wxFileName;
class wxImage;
class wxListCtrl;
class wxListEvent;
class wxPropertyGridEvent;
class wxRegEx;
class wxVariant;

// One picture offered to image settings.
struct CategoryImage
{
    wxString strSetting;    // the image setting whose folder it came from; empty: the extra icon folder
    wxString strFilePath;   // stored when chosen: "#zip:/<entry>", "<setting path><name>" or the bare name
    wxBitmap bitmap;        // the 24 x 24 thumbnail
};
// File name (without folders) -> picture. Sorted, which is the order the image rows offer.
typedef std::map<wxString, std::unique_ptr<CategoryImage>> CCategoryImageMap;

class CDialogCategories : public wxDialog
{
public:
    enum
    {
        ID_LIST = 1600,
        ID_ADD = 1601,
        ID_REMOVE = 1602,
        ID_VALUES = 1603,
        ID_CLEAR = 1604,
    };

    // title empty: the translated "Categories". The window is named by the title.
    CDialogCategories(wxWindow* parent, const wxString& title, const wxString& skinName);
    ~CDialogCategories() override;

    // The categories dialog titled title: raised when one is open (whatever skin it edits),
    // else made for the skin, shown and loaded from the two containers (which must outlive it).
    static CDialogCategories* Open(wxWindow* parent, const wxString& title, const wxString& skinName,
                                   CStringMapMap* pMapValues, CStringSet* pSetRemoved);

    // Loads the skin's stored values and the opener's pending ones (either may be null) and
    // fills the list.
    void SetCategoryValues(CStringMapMap* pMapValues, CStringSet* pSetRemoved);
    // The value of the category's setting in the working copy, else the default.
    wxString GetValue(const wxString& category, const wxString& setting, const wxString& defaultValue) const;
    // Selects the row (only it) and shows its values.
    void SelectItem(int row);

    // ---- The picture scan (DialogCategoriesIcons.cpp) -----------------------------------
    void ScanSkinIcons();
    void ScanZip(wxFileName fnSkin, const wxRegEx& re, const wxString& strPath, const wxString& strSetting);
    void ScanFolder(wxFileName fnSkin, const wxRegEx& re, const wxString& strPath, const wxString& strSetting);
    // The thumbnail: scaled down to fit 24 x 24 (never up) and centred on a transparent square.
    static std::unique_ptr<CategoryImage> CreateCategoryImage(const wxImage& image);
    // Whether a skin's image folder may be read: relative and without "..".
    static bool IsSkinFolder(const wxString& strPath);
    // The pattern every image setting without one uses, and the extra icon folder.
    static const wxString c_DefaultPattern;

    // ---- What the tests look at ---------------------------------------------------------
    const CCategoryImageMap& GetImages() const { return m_mapImages; }
    const CStringMapMap& GetValues() const { return m_mapValues; }
    const CStringSet& GetRemoved() const { return m_setRemoved; }
    wxListCtrl* GetList() const { return m_CategoryList; }
    CPropertyGrid* GetGrid() const { return m_ValuePropertyGrid; }
    wxButton* GetRemoveButton() const { return m_RemoveButton; }
    wxButton* GetClearButton() const { return m_ClearButton; }
    // The colour a colour row's value holds.
    static wxColour GetRowColour(const wxVariant& value);
    // Adds the category as "Add..." does with that answer; false (and the error box) when refused.
    bool AddCategory(const wxString& name);

private:
    // The stored name of the selected row; empty when none is selected.
    wxString SelectedCategory(long* pRow = nullptr) const;
    void SetRowFont(long row, bool bold);
    void FitColumn();

    void OnCategorySelected(wxListEvent& event);
    void ShowValues();
    void OnAdd(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnChangeProperty(wxPropertyGridEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void Finish();

    CPropertyGrid* m_ValuePropertyGrid = nullptr;
    wxListCtrl* m_CategoryList = nullptr;
    wxButton* m_RemoveButton = nullptr;
    wxButton* m_ClearButton = nullptr;
    wxString m_strSkinName;
    CStringMapMap m_mapValues;                       // stored name -> (setting -> value)
    CStringMapMap* m_pOriginalValues = nullptr;      // the opener's, replaced on OK; not owned
    CStringSet m_setRemoved;
    CStringSet* m_pOriginalRemoved = nullptr;        // the opener's, replaced on OK; not owned
    CCategoryImageMap m_mapImages;
    CStringMap m_CategoryTranslations;               // shown name -> stored name
    wxFont m_BoldFont;
    bool m_Finished = false;

    wxDECLARE_EVENT_TABLE();
};
