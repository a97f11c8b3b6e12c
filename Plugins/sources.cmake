# Source lists of the calendar sources: the common framework and one folder per source type.
# Keep each list sorted.
set(TOSKAVELIN_SOURCES_SOURCES
    Plugins/Common/PluginHandler.cpp
)
