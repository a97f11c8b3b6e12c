/*
 * Function gets the library from Handle, whose call_once makes other threads wait until the first
 * load attempt has ended.
 */
#include "Application/Core/DeferredLibrary.h"

#include <dlfcn.h>

#include "Application/Core/Log.h"

void* CDeferredLibrary::Handle()
{
    std::call_once(m_Once, [this] {
        // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the
        // load instead of a later call.
        m_Handle = dlopen(m_FileName, RTLD_NOW | RTLD_LOCAL);
        if (!m_Handle)
        {
            const char* reason = dlerror();
            CLog::ErrorArgs("%s could not be loaded, so %s: %s", wxString::FromUTF8(m_FileName),
                            wxString::FromUTF8(m_Without), wxString::FromUTF8(reason ? reason : ""));
            // A normal return completes the call_once, so a failed load is not tried again.
            return;
        }
        CLog::DebugArgs("Loaded %s at its first use", wxString::FromUTF8(m_FileName));
        m_Loaded = true;
    });
    return m_Handle;
}

void* CDeferredLibrary::Function(const char* name)
{
    void* library = Handle();
    if (!library)
        return nullptr;
    void* function = dlsym(library, name);
    if (!function)
        CLog::ErrorArgs("%s has no function %s, so %s", wxString::FromUTF8(m_FileName), wxString::FromUTF8(name),
                        wxString::FromUTF8(m_Without));
    return function;
}

bool CDeferredLibrary::IsLoaded() const
{
    return m_Loaded;
}
