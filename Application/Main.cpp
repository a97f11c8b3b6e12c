// Program entry: the toolkit creates the application object (CToskavelin), runs its start-up,
// the event loop and its shutdown.
#include <wx/app.h>

#include "Application/Shell/Toskavelin.h"

wxIMPLEMENT_APP_NO_MAIN(CToskavelin);

int main(int argc, char** argv)
{
    // Start-up installs a handler that logs asserts; until then none may open a dialog.
    wxDisableAsserts();
    const int result = wxEntry(argc, argv);
    if (CToskavelin::GetExitStatus() >= 0)
        return CToskavelin::GetExitStatus();
    return result < 0 ? 1 : result;
}
