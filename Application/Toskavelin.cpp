// Program entry. The application object grows here; for now the program starts its logger,
// logs its name and version and ends.
#include <wx/app.h>
#include <wx/init.h>

#include "Log.h"

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 1;
    CLog::Initialize();
    wxLog::SetActiveTarget(new wxLogStderr());
    CLog::MessageArgs("Toskavelin %i.%i.%i", TOSKAVELIN_VERSION_MAJOR, TOSKAVELIN_VERSION_MINOR,
                      TOSKAVELIN_VERSION_PATCH);
    delete wxLog::SetActiveTarget(nullptr);
    return 0;
}
