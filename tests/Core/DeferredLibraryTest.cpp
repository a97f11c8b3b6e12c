// A library loaded at its first use: loaded once whichever thread asks first, its functions the
// library's own, and a library or function that is not there logged once with what cannot be
// done, every lookup then answering null.
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "Application/Core/DeferredLibrary.h"
#include "LogCapture.h"

namespace
{
TEST(DeferredLibrary, LoadedOnceByTheFirstLookupFromAnyThread)
{
    CLogCapture log;
    CDeferredLibrary library("libz.so.1", "nothing can be packed");
    EXPECT_FALSE(library.IsLoaded()) << "nothing is loaded before a lookup";
    std::vector<void*> found(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&, i] { found[i] = library.Function("zlibVersion"); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(library.IsLoaded());
    for (void* function : found)
        EXPECT_EQ(reinterpret_cast<void*>(&zlibVersion), function);
    EXPECT_STREQ(ZLIB_VERSION, library.Function<decltype(&zlibVersion)>("zlibVersion")());

    EXPECT_EQ(nullptr, library.Function("toskavelinNoSuchFunction"));
    log.Flush();
    EXPECT_EQ(1, log.Count("Loaded libz.so.1 at its first use")) << log.All();
    EXPECT_EQ(1, log.Count("ERROR: libz.so.1 has no function toskavelinNoSuchFunction, so nothing can be packed"))
        << log.All();
}

TEST(DeferredLibrary, AMissingLibraryIsLoggedOnceAndEveryLookupFails)
{
    CLogCapture log;
    CDeferredLibrary library("libtoskavelin-not-there.so.7", "nothing can be tried");
    EXPECT_EQ(nullptr, library.Function("first"));
    EXPECT_EQ(nullptr, library.Function("second"));
    EXPECT_FALSE(library.IsLoaded());
    log.Flush();
    EXPECT_EQ(1, log.Count("ERROR: libtoskavelin-not-there.so.7 could not be loaded, so nothing can be tried: "))
        << log.All();
    EXPECT_EQ(0, log.Count("has no function")) << log.All();
}
}   // namespace
