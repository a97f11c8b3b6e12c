# Source lists of the Application folder, one class per file pair. Keep each list sorted.

# Data model, helpers and settings: wxBase only.
set(TOSKAVELIN_MODEL_SOURCES
    Application/Action.cpp
    Application/AlarmManager.cpp
    Application/CalendarHandler.cpp
    Application/CalendarManager.cpp
    Application/CategoryManager.cpp
    Application/Cipher.cpp
    Application/Clock.cpp
    Application/Config.cpp
    Application/ConfigBase.cpp
    Application/Log.cpp
    Application/MathParser.cpp
    Application/PasswordManager.cpp
    Application/PluginManager.cpp
    Application/QuickAdd.cpp
    Application/TaskManager.cpp
    Application/TimeConverter.cpp
    Application/Util.cpp
    Application/base64.cpp
    Application/md5.cpp
)

# Windows, skins, dialogs, control window and the application object.
set(TOSKAVELIN_GUI_SOURCES
    Application/API.cpp
    Application/AppContext.cpp
    Application/BackupHelper.cpp
    Application/Color.cpp
    Application/ContextMenu.cpp
    Application/ControlWindow.cpp
    Application/DialogComponent.cpp
    Application/DialogMessage.cpp
    Application/IPCClient.cpp
    Application/IPCConnection.cpp
    Application/IPCServer.cpp
    Application/ImageTools.cpp
    Application/SkinManager.cpp
    Application/Toskavelin.cpp
    Application/TrayIcon.cpp
    Application/UtilGui.cpp
    Application/WindowManager.cpp
)

set(TOSKAVELIN_MAIN_SOURCES
    Application/Main.cpp
)
