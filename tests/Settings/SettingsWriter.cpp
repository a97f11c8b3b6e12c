// Test helper: saves settings-style files over and over until it is killed, each save a whole
// new round of the same shape, through the one writer every settings file uses.
//   settings_writer <folder> <first round> <name>...
// Each file holds "[Kill]", "Round=N", "Payload=" with RoundPayload(N) and "End=N"; the rounds
// count up from the first one given.
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/init.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Application/Settings/Config.h"
#include "SettingsWriterRound.h"

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    const wxString folder = wxString::FromUTF8(argv[1]);
    std::vector<std::unique_ptr<wxFileConfig>> files;
    std::vector<wxString> paths;
    const long first = std::atol(argv[2]);
    for (int i = 3; i < argc; ++i)
    {
        paths.push_back(folder + "/" + wxString::FromUTF8(argv[i]));
        files.emplace_back(CConfig::CreateFileConfig(paths.back()));
    }
    for (long round = first;; ++round)
    {
        for (size_t i = 0; i < files.size(); ++i)
        {
            WriteRound(*files[i], round);
            if (!CConfig::SaveFileConfig(*files[i], paths[i]))
                return 1;
        }
    }
}
