-- Checks of the functions on alarms, calendars, quick add and the settings file in the running
-- program. The calendar "Work" holds the events a1 to a4, each starting in an hour with its
-- alarm an hour ago; "Home" holds h1. Run step by step with "toskavelin -e AlarmsStep(name)".

local steps = {}
local told = {}

-- Every change of a calendar's state is told before it happens.
Toskavelin_SetEventHandler(function(parameters)
    told[#told + 1] = parameters.calendar .. '=' .. parameters.state .. '/' ..
                      tostring(Toskavelin_IsCalendarEnabled(parameters.calendar))
end, 1004, '')

-- How many alarms the alarm window shows (it shows them on its own timer after the start).
function steps.shown()
    Toskavelin_Log('alarms shown: ' .. #Toskavelin_GetAlarmItems())
end

function steps.alarms()
    local shown = Toskavelin_GetAlarmItems()
    table.sort(shown)
    Check('alarms shown', Joined(shown), 'a1,a2,a3,a4')
    -- The times each snooze reaches are in the log ("Snoozed until:"), read by the test.
    Toskavelin_SnoozeAlarm('a1', 300.7)
    Toskavelin_SnoozeAlarm('a2', 1800, true)
    Toskavelin_SnoozeAlarm('a3', 0, 'yes')
    Toskavelin_SnoozeAlarm('', 5)
    CheckArgumentError('snooze for a while', 2, Toskavelin_SnoozeAlarm, 'a4', 'a while')
    CheckArgumentError('snooze a table', 1, Toskavelin_SnoozeAlarm, {}, 5)
    Check('alarms left', Joined(Toskavelin_GetAlarmItems()), 'a4')
    Toskavelin_DismissAlarm('a4')
    Check('alarms dismissed', Joined(Toskavelin_GetAlarmItems()), '')
    Toskavelin_DismissAlarm('')
    CheckArgumentError('dismiss nothing', 1, Toskavelin_DismissAlarm)
end

function steps.calendars()
    local names = Toskavelin_GetCalendars()
    table.sort(names)
    Check('calendars', Joined(names), 'Home,Work')
    Check('enabled', Toskavelin_IsCalendarEnabled('Home'), true)
    Toskavelin_EnableCalendar('Home', 0)
    Check('disabled', Toskavelin_IsCalendarEnabled('Home'), false)
    Check('told of disabling', Joined(told), 'Home=disabled/true')
    Check('unknown calendar', Toskavelin_IsCalendarEnabled('home'), nil)
    Toskavelin_EnableCalendar('Nowhere', 1)
    CheckArgumentError('enable with a boolean', 2, Toskavelin_EnableCalendar, 'Home', true)
    CheckArgumentError('ask with a table', 1, Toskavelin_IsCalendarEnabled, {})
end

function steps.enable()
    Toskavelin_EnableCalendar('Home', '1')
    Check('enabled again', Toskavelin_IsCalendarEnabled('Home'), true)
    Check('told of enabling', told[#told], 'Home=enabled/false')
end

function steps.quickadd()
    -- Without a window the first calendar that takes events; the copy Calendar.2 shows the
    -- calendar Home alone, so its item goes there.
    Toskavelin_QuickAdd('Lunch with Ann tomorrow 12:00', '')
    Toskavelin_QuickAdd('Tea with Bo tomorrow 16:00', 'Vevavo4::Calendar.2')
    Toskavelin_QuickAdd('', 'Vevavo4::Calendar.2')
    CheckArgumentError('quick add without a window', 2, Toskavelin_QuickAdd, 'Supper 19:00')
end

function steps.options()
    Check('option missing', Toskavelin_GetOption('ScriptChecks', 'Colour'), '')
    Toskavelin_SetOption('ScriptChecks', 'Colour', 'blue')
    Check('option written', Toskavelin_GetOption('ScriptChecks', 'Colour'), 'blue')
    Toskavelin_SetOption('ScriptChecks', 'Empty', '')
    Check('option of the settings', Toskavelin_GetOption('GlobalSettings', 'AlarmDefaultSnoozeTime'), '120')
    Check('option without a key', Toskavelin_GetOption('ScriptChecks', ''), nil)
    Toskavelin_SetOption('', 'Colour', 'red')
    CheckArgumentError('option without a value', 3, Toskavelin_SetOption, 'ScriptChecks', 'Colour')
end

-- Last, so that the settings file shows it after the quit: Work's items leave the store.
function steps.disable()
    Toskavelin_EnableCalendar('Work', 0.0)
    Check('disabled at last', Toskavelin_IsCalendarEnabled('Work'), false)
end

function AlarmsStep(name)
    steps[name]()
    Toskavelin_Log('step ' .. name .. ' done')
end
