#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestMain.h"

namespace
{
std::string c_Root;   // the folder that holds both, removed at exit

void RemoveRoot()
{
    std::error_code ignored;
    std::filesystem::remove_all(c_Root, ignored);
}
}   // namespace

void IsolateTemporaryFolders()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/toskavelin-run-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return;
    c_Root = pattern;
    const std::string temp = c_Root + "/tmp";
    const std::string runtime = c_Root + "/run";
    // Like the system's temporary folder, every user may pass through the temporary folder.
    namespace fs = std::filesystem;
    fs::permissions(c_Root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory(temp);
    fs::permissions(temp, fs::perms::all | fs::perms::sticky_bit);
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    setenv("TMPDIR", temp.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::atexit(RemoveRoot);
}
