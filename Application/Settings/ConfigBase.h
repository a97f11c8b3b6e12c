#pragma once
// CConfigBase: what every typed setting has in common, so that the settings object can read and
// write all of them through one list, and the advanced settings grid can bind a row to each.
// The value helpers below are the one place where setting values are turned into file text and
// back; a value that cannot be read is logged and the fallback is kept.

#include <wx/string.h>

class wxConfigBase;
class wxPGProperty;

enum eConfigType
{
    CONFIG_TYPE_INT,
    CONFIG_TYPE_BOOL,
    CONFIG_TYPE_STRING,
};

class CConfigBase
{
public:
    void SetPG(wxPGProperty* p) { m_Property = p; }
    wxPGProperty* GetPG() const { return m_Property; }

    // Reads a global setting at the configuration's current path.
    virtual void Read() {}
    // Reads a per-window setting at the current path; an empty group reads the value for
    // every window, otherwise the value found becomes the override for (group, subgroup).
    virtual void Read(const wxString& strGroup, const wxString& strSubGroup)
    {
        (void)strGroup;
        (void)strSubGroup;
    }
    // Writes the setting; called with the configuration's path at the root.
    virtual void Write() = 0;

    // The key in the settings file.
    virtual const wxString& GetName() const = 0;
    virtual eConfigType GetType() const = 0;
    // The current value (the value for every window) as the file stores it.
    virtual wxString GetValueText() const = 0;

    // ---- Value helpers ------------------------------------------------------------------
    // Each Read returns false and sets the fallback when the entry is missing or unreadable;
    // an unreadable entry is logged as a warning with its key.
    static bool ReadValue(wxConfigBase* config, const wxString& key, int& value, int fallback);
    static bool ReadValue(wxConfigBase* config, const wxString& key, bool& value, bool fallback);
    static bool ReadValue(wxConfigBase* config, const wxString& key, wxString& value,
                          const wxString& fallback);
    static void WriteValue(wxConfigBase* config, const wxString& key, int value);
    static void WriteValue(wxConfigBase* config, const wxString& key, bool value);
    static void WriteValue(wxConfigBase* config, const wxString& key, const wxString& value);
    static wxString ValueToText(int value);
    static wxString ValueToText(bool value);
    static wxString ValueToText(const wxString& value) { return value; }
    static eConfigType TypeOf(int) { return CONFIG_TYPE_INT; }
    static eConfigType TypeOf(bool) { return CONFIG_TYPE_BOOL; }
    static eConfigType TypeOf(const wxString&) { return CONFIG_TYPE_STRING; }

    // A skin name, window id or other user-given name used as one group of the settings file:
    // a "/" would open a deeper group, so it is stored escaped and turned back when read.
    static wxString GroupName(const wxString& name);
    static wxString NameOfGroup(const wxString& group);

protected:
    CConfigBase() = default;
    // Settings are members of the settings object and die with it by their concrete type.
    ~CConfigBase() = default;

private:
    wxPGProperty* m_Property = nullptr;   // the grid's row for this setting; not owned
};

// Remembers the configuration's current path, and puts it back when it goes out of scope.
class CConfigPathKeeper
{
public:
    explicit CConfigPathKeeper(wxConfigBase* config);
    ~CConfigPathKeeper();
    CConfigPathKeeper(const CConfigPathKeeper&) = delete;
    CConfigPathKeeper& operator=(const CConfigPathKeeper&) = delete;

private:
    wxConfigBase* m_Config;
    wxString m_Path;
};
