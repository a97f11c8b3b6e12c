#pragma once
// CSettingsFile: one INI file of the settings folder ("furmxrccyz1.ini", "alarms.ini",
// "taskstates.ini", "categories.ini", "windows.ini") held in the toolkit's INI object.
//
// The toolkit never touches the file itself: the object is filled from text read here and
// written back here, so that
//  - the file is replaced in one step (CSafeFile): a crash while saving leaves the old or the
//    new file whole, and the temporary files of an interrupted save go at the next open;
//  - what is read is valid text: the file is read as UTF-8 always (a leading byte-order mark is
//    skipped), and each sequence that is not UTF-8, and each character no Unicode text can hold
//    (above U+10FFFF, a lone surrogate, NUL), becomes U+FFFD with a warning, so every later save
//    works; the rest of the file's text is never re-encoded;
//  - values are read as stored, without the toolkit's expansion of environment variables;
//  - a key the file repeats within one group is read from its first line, and the later lines
//    are dropped (with a warning), so the next save leaves one copy and the value stays;
//  - the file is written with mode 0600.
#include <string>

#include <wx/fileconf.h>

class wxInputStream;

class CSettingsFile : public wxFileConfig
{
public:
    // Opens the file (a missing file gives an empty object); never null. The caller owns it.
    static CSettingsFile* Open(const wxString& path);
    // Writes what the object holds when it differs from what was last read or written.
    ~CSettingsFile() override;

    // Writes the file when its text has changed; false when the write failed.
    bool Flush(bool bCurrentOnly = false) override;

    const wxString& GetFilePath() const { return m_Path; }
    // Forgets what was changed since the last read or write, so that the object's end leaves
    // the file alone (another file was put in its place).
    void DiscardChanges() { m_Saved = Render(*this, m_Path); }

    // Writes any INI object to path as above; false (with the reason logged) on failure.
    [[nodiscard]] static bool Save(wxFileConfig& config, const wxString& path);

    // The file's bytes as the text the INI object is filled from: decoded, invalid characters
    // replaced and repeated keys dropped, each reported in the log with the file's name.
    static wxString DecodeText(const std::string& bytes, const wxString& fileName);

private:
    CSettingsFile(const wxString& path, wxInputStream& text);
    // The bytes a save would write now.
    static std::string Render(wxFileConfig& config, const wxString& fileName);

    wxString m_Path;
    std::string m_Saved;   // the bytes last read or written: a flush without change writes nothing
};
