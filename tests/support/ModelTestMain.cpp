// Test main for everything that runs without a display: the toolkit's base library only.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include "Application/Core/Log.h"
#include "TestMain.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    IsolateTemporaryFolders();
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    InstallTestAssertHandler();
    CLog::Initialize();
    // Tests see the logger's output only through CLogCapture.
    delete wxLog::SetActiveTarget(new CLogStream(nullptr));
    return RUN_ALL_TESTS();
}
