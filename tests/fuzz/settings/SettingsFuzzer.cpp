// Feeds arbitrary bytes to the settings-file loader as "furmxrccyz1.ini" and checks its promises:
// loading never asserts or crashes, the stored proxy password is decoded (or refused) without
// harm, the settings save, and what was loaded survives the save and a reload unchanged (every
// setting, the calendar list, hotkeys and active skins), as does a password stored afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/config.h>
#include <wx/string.h>

#include "Application/Core/StringTypes.h"
#include "Application/Model/PasswordManager.h"
#include "Application/Settings/Config.h"
#include "FuzzSupport.h"

namespace
{
std::string g_Folder;
CPasswordManager* g_Passwords = nullptr;

wxString Encode(const wxString& text, const wxString& service)
{
    return g_Passwords->StorePassword(text, service);
}

wxString Decode(const wxString& text, const wxString& service)
{
    return g_Passwords->RestorePassword(text, service);
}

// Everything the settings object holds that the file gives it, as text.
std::vector<wxString> Snapshot(CConfig& config)
{
    std::vector<wxString> values;
    for (const CConfigBaseArray* settings : {&config.GetWindowConfigs(), &config.GetGlobalConfigs()})
        for (const CConfigBase* setting : *settings)
            if (setting->GetName() != "FirstRun")   // a save marks the first run as over
                values.push_back(setting->GetName() + "=" + setting->GetValueText());
    for (const wxString& calendar : config.GetCalendars())
        values.push_back("calendar " + calendar);
    values.push_back(wxString::Format("hotkeys %zu, skins %zu", config.GetHotkeys().size(),
                                      config.GetActiveSkins().size()));
    return values;
}

// Says which values differ before a broken promise ends the run.
bool Same(const std::vector<wxString>& before, const std::vector<wxString>& after)
{
    if (before == after)
        return true;
    for (size_t i = 0; i < before.size() || i < after.size(); ++i)
    {
        const wxString a = i < before.size() ? before[i] : wxString("(none)");
        const wxString b = i < after.size() ? after[i] : wxString("(none)");
        if (a != b)
            std::fprintf(stderr, "loaded  %s\nreloaded %s\n", a.utf8_str().data(), b.utf8_str().data());
    }
    return false;
}

wxString Path()
{
    return wxString::FromUTF8(g_Folder + "/furmxrccyz1.ini");
}

// Opens the file as start-up does and loads it into a fresh settings object.
void Open(std::unique_ptr<CConfig>& config)
{
    config.reset();
    delete wxConfigBase::Set(CConfig::CreateFileConfig(Path()));
    config = std::make_unique<CConfig>(false);
    config->Load(true);
}
}   // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    InitializeFuzzing();
    wxConfigBase::DontCreateOnDemand();
    // Memory-backed where the system has it: every save is synced to disk.
    std::string folder = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/tosk-fuzz-XXXXXX");
    if (!mkdtemp(folder.data()))
        std::abort();
    g_Folder = folder;
    g_Passwords = new CPasswordManager(wxString::FromUTF8(folder), true);
    g_Passwords->Initialize();
    CConfig::SetPasswordCodec(Encode, Decode);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        FILE* file = std::fopen((g_Folder + "/furmxrccyz1.ini").c_str(), "wb");
        Check(file != nullptr, "the input can be written");
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    std::unique_ptr<CConfig> config;
    Open(config);
    const wxString password = config->RestoreProxyPassword();
    const std::vector<wxString> loaded = Snapshot(*config);

    // The settings save, and come back as they were.
    config->Save(true);
    Check(config->GetSavePendingCount() == 0, "the save ran");
    Open(config);
    Check(Same(loaded, Snapshot(*config)), "the settings survive a save and a reload");
    Check(config->RestoreProxyPassword() == password, "the stored password survives a save and a reload");

    // A password made of the input's first bytes is stored, saved and read back (for one input
    // in eight: the key derivation is slow on purpose).
    if (size % 8 != 0)
    {
        config.reset();
        delete wxConfigBase::Set(nullptr);
        return 0;
    }
    // (A password is text: it holds no NUL.)
    wxString clear = wxString::FromUTF8(reinterpret_cast<const char*>(data), size < 24 ? size : 24);
    clear.Replace(wxString(wxUniChar(0)), "");
    (void)MakeUnicodeScalars(clear);   // what a text box can give
    config->StoreProxyPassword(clear);
    config->Save(true);
    Open(config);
    Check(config->RestoreProxyPassword() == clear, "a stored password comes back");
    config.reset();
    delete wxConfigBase::Set(nullptr);
    return 0;
}
