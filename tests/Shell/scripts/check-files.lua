-- MD5, reading files, backups, the skins' information and the locale; the restore last, as it
-- replaces the settings and with them this Lua state.
function CheckFiles(folder, scripts)
    local E = Check.Equal
    E("md5", Toskavelin_Md5("abc"), "900150983cd24fb0d6963f7d28e17f72")
    E("md5 to the first zero", Toskavelin_Md5("abc\0def"), "900150983cd24fb0d6963f7d28e17f72")
    E("md5 of nothing", Toskavelin_Md5(""), nil)
    E("a script", string.find(Toskavelin_ReadFile(scripts .. "/check-common.lua"), "CHECK", 1, true) ~= nil, true)
    E("not the settings", Toskavelin_ReadFile(scripts .. "/../furmxrccyz1.ini"), "")
    E("not elsewhere", Toskavelin_ReadFile("/etc/passwd"), "")
    E("no path", Toskavelin_ReadFile(""), nil)

    Toskavelin_Backup(folder)
    Toskavelin_Backup(folder .. "/named.zip")
    Toskavelin_Backup(folder .. "/named.zip")
    Toskavelin_Backup(folder .. "/notes.txt")
    Check.Error("path as table", function() Toskavelin_Backup({}) end, "bad argument #1")

    local skins = 0
    for name, info in pairs(Toskavelin_GetSkinInfo()) do
        skins = skins + 1
        E("skin version " .. name, info.version, "1.0")
        E("skin history " .. name, info.history["1.0"], "The first version.")
        E("skin author " .. name, info.author, "The Toskavelin developers")
    end
    E("one skin", skins, 1)
    E("locale", type(Toskavelin_GetLocale()), "string")
    Check.Done("files")
end

function CheckRestore(path)
    Toskavelin_Restore(path)
    Toskavelin_Log("CHECK restore returned")
end
