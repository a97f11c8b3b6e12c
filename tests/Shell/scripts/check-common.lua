-- What the check scripts share. Each check logs "CHECK ok <name>" or "CHECK FAIL <name>: ...",
-- and a script ends with "CHECK done <part>"; the test that runs them reads the log.
Check = {}

function Check.Equal(name, got, want)
    if got == want then
        Toskavelin_Log("CHECK ok " .. name)
    else
        Toskavelin_Log("CHECK FAIL " .. name .. ": got " .. tostring(got) .. ", want " .. tostring(want))
    end
end

-- The call raises a Lua error whose message holds the text.
function Check.Error(name, call, text)
    local ok, message = pcall(call)
    Check.Equal(name, not ok and string.find(tostring(message), text, 1, true) ~= nil, true)
end

function Check.Done(part)
    Toskavelin_Log("CHECK done " .. part)
end
