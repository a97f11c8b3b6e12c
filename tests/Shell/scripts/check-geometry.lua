-- Sound, the size and position of a skin window, the clipboard and the schedule days of a
-- window, on the first window the skin lists.
function CheckGeometry(text)
    local E = Check.Equal
    local name = Toskavelin_GetWindows()[1]
    E("a window", type(name), "string")
    Toskavelin_SetWindowSize(name, 222, 144)
    E("size", table.concat({Toskavelin_GetWindowSize(name)}, " "), "222.0 144.0")
    Toskavelin_SetWindowPosition(name, "33", 44)
    E("position", table.concat({Toskavelin_GetWindowPosition(name)}, " "), "33.0 44.0")
    E("no such window", Toskavelin_GetWindowSize("Nothing"), nil)
    E("no window named", Toskavelin_GetWindowPosition(""), nil)
    Toskavelin_SetWindowSize(name, 0, 10)
    E("a size that is none", (Toskavelin_GetWindowSize(name)), 222.0)
    Toskavelin_SetWindowPosition("Nothing", 1, 1)
    Check.Error("width as text", function() Toskavelin_SetWindowSize(name, "wide", 1) end, "bad argument #2")

    Toskavelin_CopyToClipboard(text)
    Toskavelin_CopyToClipboard("")

    Toskavelin_ChangeScheduleDate(7, name)
    Toskavelin_ChangeScheduleDate(-7, name)
    Toskavelin_ResetScheduleDate(name)
    Toskavelin_ChangeScheduleDate(1, "Nothing")
    Toskavelin_ResetScheduleDate("")
    Check.Error("days as text", function() Toskavelin_ChangeScheduleDate("many", name) end, "bad argument #1")

    Toskavelin_PlaySound("")
    Toskavelin_PlaySound("/nonexistent/bell.wav", 1)
    Toskavelin_StopSound()
    Check.Error("loop as boolean", function() Toskavelin_PlaySound("bell.wav", true) end, "bad argument #2")
    Check.Done("geometry")
end
