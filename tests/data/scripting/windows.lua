-- Checks of the functions on windows, items and skin values in the running program, whose
-- skin "Vevavo4" shows the windows Calendar, its copy Calendar.2 and Todo List. Run step by
-- step with "toskavelin -e WindowsStep(name)"; the test looks at the screen and the settings
-- file between the steps.

local steps = {}

function steps.look()
    Check('windows', Joined(Toskavelin_GetWindows()), 'Vevavo4::Calendar,Vevavo4::Calendar.2,Vevavo4::Todo List')
    Check('visible', Toskavelin_IsWindowVisible('Vevavo4::Calendar.2'), true)
    Check('visible today', type(Toskavelin_IsWindowVisible('today')), 'boolean')
    Check('visible of none', Toskavelin_IsWindowVisible('Nothing'), nil)
    Check('visible without a name', Toskavelin_IsWindowVisible(''), nil)
    CheckArgumentError('visible of a table', 1, Toskavelin_IsWindowVisible, {})

    -- Items: one window only; a name without a copy number names the window and its copy.
    local items = Toskavelin_GetAllItems('calendar.2')
    Check('items', items and items[1] .. '/' .. tostring(Contains(items, 'month')), 'background/true')
    Check('items of two windows', Toskavelin_GetAllItems('Calendar'), nil)
    Check('items of none', Toskavelin_GetAllItems('Nothing'), nil)
    Check('items without a name', Toskavelin_GetAllItems(''), nil)
    Check('item value', Toskavelin_GetItemValue('Vevavo4::Calendar.2', 'title', 'visible'), '1')
    Toskavelin_SetItemValue('Calendar', 'title', 'Visible', '0')
    Check('item value set in the copy', Toskavelin_GetItemValue('Calendar.2', 'title', 'visible'), '0')
    Check('item value of two windows', Toskavelin_GetItemValue('Calendar', 'title', 'visible'), nil)
    Toskavelin_SetItemValue('Calendar.2', 'title', 'visible', '1')
    Check('item value set in the copy alone', Toskavelin_GetItemValue('Calendar.2', 'title', 'visible'), '1')
    Check('item value of no item', Toskavelin_GetItemValue('Todo List', 'nothing', 'visible'), nil)
    Check('item value without a key', Toskavelin_GetItemValue('Todo List', 'title', ''), nil)
    Toskavelin_SetItemValue('Calendar', 'nothing', 'visible', '0')
    Toskavelin_SetItemValue('Nothing', 'title', 'visible', '0')
    Toskavelin_SetItemValue('Calendar', '', 'visible', '0')
    CheckArgumentError('item value of two arguments', 3, Toskavelin_GetItemValue, 'Calendar.2', 'title')
    CheckArgumentError('item value of a table', 4, Toskavelin_SetItemValue, 'Calendar.2', 'title', 'visible', {})

    -- Elements: the skin's name with its exact case.
    Check('element', Toskavelin_GetElementValue('Vevavo4', 'font.title', 'size'), '11')
    Toskavelin_SetElementValue('Vevavo4', 'font.title', 'size', 14)
    Check('element set', Toskavelin_GetElementValue('Vevavo4', 'font.title', 'size'), '14')
    Check('element of a skin in another case', Toskavelin_GetElementValue('vevavo4', 'font.title', 'size'), nil)
    Toskavelin_SetElementValue('NoSkin', 'font.title', 'size', '9')
    Check('element without a key', Toskavelin_GetElementValue('Vevavo4', 'font.title', ''), nil)
    Toskavelin_SetElementValue('Vevavo4', '', 'size', '9')
    CheckArgumentError('element of a boolean', 2, Toskavelin_GetElementValue, 'Vevavo4', true, 'size')

    -- Variables: the skin's name in any case; one never declared is made and stored.
    Check('variable', Toskavelin_GetVariable('vevavo4', nil, 'Large'), '0')
    Check('variable of a window', Toskavelin_GetVariable('Vevavo4', 'TrayIcon', 'DoubleLeftClickAction'),
          'Hotkey_Toggle_Windows')
    Check('variable of no skin', Toskavelin_GetVariable('NoSkin', '', 'Large'), '')
    Check('variable never declared', Toskavelin_GetVariable('Vevavo4', 'Calendar', 'Made'), '')
    Toskavelin_SetVariable('VEVAVO4', 'Calendar', 'Made', 'by a script')
    Check('variable made', Toskavelin_GetVariable('Vevavo4', 'Calendar', 'Made'), 'by a script')
    Toskavelin_SetVariable('Vevavo4', 'TrayIcon', 'LeftClickAction', 'Hotkey_Show_Windows')
    Check('variable set', Toskavelin_GetVariable('Vevavo4', 'TrayIcon', 'LeftClickAction'), 'Hotkey_Show_Windows')
    Check('variable without a name', Toskavelin_GetVariable('Vevavo4', '', ''), nil)
    Toskavelin_SetVariable('', '', 'Made', 'x')
    CheckArgumentError('variable without a value', 4, Toskavelin_SetVariable, 'Vevavo4', '', 'Made')

    -- Redraws: one window, all, and a name that names none.
    Toskavelin_Redraw(1, 'Calendar.2')
    Toskavelin_Redraw('0')
    Toskavelin_Redraw(0, 'Nothing')
    CheckArgumentError('redraw of a boolean', 1, Toskavelin_Redraw, true)
end

-- The copy alone by its number, then the window and its copy by the name without one.
function steps.hidecopy()
    Toskavelin_HideWindow('Vevavo4::Calendar.2')
    Check('copy hidden', Toskavelin_IsWindowVisible('Calendar.2'), false)
    Check('window still shown', Toskavelin_IsWindowVisible('Calendar'), true)
end

function steps.hideboth()
    Toskavelin_HideWindow('Calendar')
    Check('both hidden', Toskavelin_IsWindowVisible('Calendar'), false)
    Toskavelin_HideWindow('')
    Toskavelin_HideWindow('Nothing')
    CheckArgumentError('hide a table', 1, Toskavelin_HideWindow, {})
end

function steps.show()
    Toskavelin_ShowWindow('calendar')
    Check('both shown', Toskavelin_IsWindowVisible('Calendar.2'), true)
    Toskavelin_ShowWindow('')
    Toskavelin_ShowWindow('Nothing')
    CheckArgumentError('show nothing', 1, Toskavelin_ShowWindow)
end

function WindowsStep(name)
    steps[name]()
    Toskavelin_Log('step ' .. name .. ' done')
end
