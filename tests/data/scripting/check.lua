-- What the checking scripts share, loaded first from the user's scripts folder: each check logs
-- "check <name>: ok" or "check <name>: FAILED ...", and a step ends with "step <name> done".
function Check(name, got, want)
    if got == want then
        Toskavelin_Log('check ' .. name .. ': ok')
    else
        Toskavelin_Log('check ' .. name .. ': FAILED got ' .. tostring(got) .. ', want ' .. tostring(want))
    end
end

-- The call raises the standard argument error for the argument.
function CheckArgumentError(name, argument, f, ...)
    local ok, message = pcall(f, ...)
    Check(name, not ok and string.find(tostring(message), 'bad argument #' .. argument, 1, true) ~= nil, true)
end

-- The entries of a list in their order, or the value itself when it is no table.
function Joined(list)
    if type(list) ~= 'table' then
        return tostring(list)
    end
    return table.concat(list, ',')
end

function Contains(list, value)
    for _, entry in ipairs(type(list) == 'table' and list or {}) do
        if entry == value then
            return true
        end
    end
    return false
end
