# Source lists of the Application folder, one class per file pair. Keep each list sorted.

# Data model, helpers and settings: wxBase only.
set(TOSKAVELIN_MODEL_SOURCES
    Application/CalendarHandler.cpp
    Application/Clock.cpp
    Application/Config.cpp
    Application/ConfigBase.cpp
    Application/Log.cpp
    Application/Util.cpp
)

# Windows, skins, dialogs, control window and the application object.
set(TOSKAVELIN_GUI_SOURCES
    Application/DialogMessage.cpp
    Application/IPCClient.cpp
    Application/IPCConnection.cpp
    Application/IPCServer.cpp
)

set(TOSKAVELIN_MAIN_SOURCES
    Application/Toskavelin.cpp
)
