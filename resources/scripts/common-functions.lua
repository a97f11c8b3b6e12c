-- The common functions that skins name in their actions (buttons, list rows, the tray icon and
-- the commands of converted INI skins) and the hotkey functions offered in the options.
-- Every skin may define a function of the same name in its own scripts, which run after this
-- file and so replace these.

-- Windows of the current skin by their full names ("skin::id"), the Today window included
-- when the skin has one.
local function SkinWindows()
    local windows = Toskavelin_GetWindows() or {}
    return windows
end

local function Redraw()
    Toskavelin_Redraw(0)
end

-- After a change of the shown month only the windows that show the month are drawn again.
local function RedrawMonth()
    Toskavelin_Redraw(0, nil, true)
end

-- Shows another month in every window: "+n" and "-n" move by n months from the one shown,
-- "0" (or nothing) goes back to the current month, a number 1 to 12 is that month of the year
-- shown; anything else is logged and changes nothing.
function Global_ShowMonth(value)
    local text = tostring(value or "0")
    text = text:gsub("^%s+", ""):gsub("%s+$", "")
    local day, month, year = Toskavelin_GetDisplayDate()
    if not month then
        return
    end
    local sign = text:sub(1, 1)
    local number = tonumber(text)
    if sign == "+" or sign == "-" then
        local step = tonumber(text:sub(2)) or 1
        if sign == "-" then
            step = -step
        end
        local total = year * 12 + month + step
        year = total // 12
        month = total % 12
    elseif text == "" or number == 0 then
        local now = os.date("*t")
        year = now.year
        month = now.month - 1
    elseif number ~= nil and number >= 1 and number <= 12 then
        month = math.floor(number) - 1
    else
        Toskavelin_Log("Global_ShowMonth: no such month: " .. text)
        return
    end
    Toskavelin_SetDisplayDate(1, month, year)
    RedrawMonth()
end

-- Calls `action` with the window id, or with every window of the skin when no id is given.
local function ForWindows(id, action)
    if id ~= nil and id ~= "" then
        action(id)
        return
    end
    for _, name in ipairs(SkinWindows()) do
        action(name)
    end
end

-- Shows one window, or every window of the skin when no id is given.
function Global_ShowWindow(id)
    ForWindows(id, Toskavelin_ShowWindow)
end

-- Hides one window, or every window of the skin when no id is given.
function Global_HideWindow(id)
    ForWindows(id, Toskavelin_HideWindow)
end

-- Shows a hidden window and hides a shown one. Without an id the skin's windows go together:
-- all are hidden when any is visible, otherwise all are shown.
function Global_ToggleWindow(id)
    if id ~= nil and id ~= "" then
        if Toskavelin_IsWindowVisible(id) then
            Toskavelin_HideWindow(id)
        else
            Toskavelin_ShowWindow(id)
        end
        return
    end
    local windows = SkinWindows()
    local anyVisible = false
    for _, name in ipairs(windows) do
        if Toskavelin_IsWindowVisible(name) then
            anyVisible = true
            break
        end
    end
    for _, name in ipairs(windows) do
        if anyVisible then
            Toskavelin_HideWindow(name)
        else
            Toskavelin_ShowWindow(name)
        end
    end
end

function Global_ShowAboutDialog()
    Toskavelin_OpenDialog("About")
end

-- A new task, or the task with the given id.
function Global_ShowTodoDialog(id)
    Toskavelin_OpenDialog("Todo", id)
end

-- A new event, or the event with the given id.
function Global_ShowEventDialog(id)
    Toskavelin_OpenDialog("Event", id)
end

-- Dismisses every alarm the alarm window shows.
function Global_DismissAll()
    for _, id in ipairs(Toskavelin_GetAlarmItems() or {}) do
        Toskavelin_DismissAlarm(id)
    end
end

-- Opens a link of a list row or an event box in the desktop's browser (only web and mail
-- addresses are opened).
function Global_LaunchUrl(url)
    if url ~= nil and url ~= "" then
        Toskavelin_Execute(url)
    end
end

-- The check box of a task row: done becomes not done, anything else done.
function Global_ToggleTask(id)
    if id == nil or id == "" then
        return
    end
    if Toskavelin_GetTaskStatus(id) == "COMPLETED" then
        Toskavelin_SetTaskStatus(id, "NEEDSACTION")
    else
        Toskavelin_SetTaskStatus(id, "COMPLETED")
    end
    Redraw()
end

-- The arrows of task rows with sub-tasks.
function Global_ExpandTask(id)
    if id ~= nil and id ~= "" then
        Toskavelin_ExpandTask(id)
        Redraw()
    end
end

function Global_CollapseTask(id)
    if id ~= nil and id ~= "" then
        Toskavelin_CollapseTask(id)
        Redraw()
    end
end

-- Hotkey functions: the options list every global whose name begins with "Hotkey_".
function Hotkey_Toggle_Windows()
    Global_ToggleWindow()
end

function Hotkey_Next_Month()
    Global_ShowMonth("+1")
end

function Hotkey_Previous_Month()
    Global_ShowMonth("-1")
end

function Hotkey_Current_Month()
    Global_ShowMonth("0")
end

function Hotkey_New_Event()
    Global_ShowEventDialog()
end

function Hotkey_New_Task()
    Global_ShowTodoDialog()
end

function Hotkey_Dismiss_Alarms()
    Global_DismissAll()
end
