// Program entry: the toolkit creates the application object (CToskavelin), runs its start-up,
// the event loop and its shutdown.
#include <cstring>

#include <wx/app.h>
#include <wx/init.h>

#include "Application/Core/Log.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Shell/Toskavelin.h"

wxIMPLEMENT_APP_NO_MAIN(CToskavelin);

namespace
{
// The application object of the image self-test: the toolkit's base only, so the test runs on
// a machine without a display too (the GUI start would fail there before it).
class CSelfTestApp : public wxAppConsole
{
public:
    int OnRun() override { return 0; }
};

int RunSelfTest(int argc, char** argv)
{
    wxApp::SetInstance(new CSelfTestApp);
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk())
        return 1;
    // Logging goes to a target without a file, as at the start of every start-up.
    CLog::Initialize();
    delete wxLog::SetActiveTarget(new CLogStream(nullptr));
    CToskavelin::GradientTest();
    return 0;
}
}   // namespace

int main(int argc, char** argv)
{
    CTimeConverter::SettleSystemZone();
    // Start-up installs a handler that logs asserts; until then none may open a dialog.
    wxDisableAsserts();
    if (argc == 2 && std::strcmp(argv[1], "-test") == 0)
        return RunSelfTest(argc, argv);
    const int result = wxEntry(argc, argv);
    if (CToskavelin::GetExitStatus() >= 0)
        return CToskavelin::GetExitStatus();
    return result < 0 ? 1 : result;
}
