# Source lists of the calendar sources: the common framework and one folder per source type.
# Keep each list sorted.
set(TOSKAVELIN_SOURCES_SOURCES
    Plugins/Common/Offline.cpp
    Plugins/Common/PluginHandler.cpp
    Plugins/Common/ThreadHelper.cpp
    Plugins/Common/TokenCache.cpp
    Plugins/iCalendarPlugin/MonitorThread.cpp
    Plugins/iCalendarPlugin/iCalendarFile.cpp
    Plugins/iCalendarPlugin/iCalendarHandler.cpp
    Plugins/iCalendarPlugin/iCalendarThread.cpp
)
