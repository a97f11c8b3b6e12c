#pragma once
// A shared library loaded by the first call that needs it rather than with the program, so that
// a program that never needs it (no transfer, no sound, no sign-in) does not map it and the
// libraries under it.
//
// The first call of Function() loads the library (any thread, once); when it cannot be loaded
// the reason is logged once, with what cannot be done without it, and every Function() answers
// null. A function the library lacks is logged at each lookup: callers keep what they looked up.
#include <atomic>
#include <mutex>

class CDeferredLibrary
{
public:
    // `fileName`: the library's soname ("libcurl.so.4"); `without`: what cannot be done when it
    // is missing, for the log ("no transfer can be made"). Both are kept, not copied. An object
    // at namespace scope is ready before any code runs (constant initialisation).
    constexpr CDeferredLibrary(const char* fileName, const char* without) : m_FileName(fileName), m_Without(without)
    {
    }
    CDeferredLibrary(const CDeferredLibrary&) = delete;
    CDeferredLibrary& operator=(const CDeferredLibrary&) = delete;

    // The library's function `name`, loading the library on the first call; null when the
    // library or the function is not there.
    void* Function(const char* name);
    // The same, as a pointer of the type of `Declared` (a function the library's header declares).
    template <class Declared>
    Declared Function(const char* name)
    {
        return reinterpret_cast<Declared>(Function(name));
    }
    // Whether a call has loaded the library so far.
    [[nodiscard]] bool IsLoaded() const;
    [[nodiscard]] const char* FileName() const
    {
        return m_FileName;
    }

private:
    void* Handle();

    const char* const m_FileName;
    const char* const m_Without;
    std::once_flag m_Once;
    void* m_Handle = nullptr;   // written once under m_Once; never unloaded
    std::atomic<bool> m_Loaded{false};
};
