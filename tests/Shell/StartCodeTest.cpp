// The built program's code layout: the functions its start runs (cmake/StartCode.txt) lie
// together, so that the start maps few of the program's code pages (the system maps 64 KiB
// around each page a program touches).
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
const uint64_t c_Span = 64 * 1024;

struct Function
{
    uint64_t address = 0;
    uint64_t size = 0;
};

// Reads a part of a file; false when the file is shorter.
bool ReadAt(int file, uint64_t offset, void* to, size_t bytes)
{
    return pread(file, to, bytes, static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes);
}

// The functions of an ELF file's symbol table, by name (a local name may be there more than once).
bool ReadFunctions(const std::string& path, std::multimap<std::string, Function>& functions)
{
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    Elf64_Ehdr header;
    std::vector<Elf64_Shdr> sections;
    bool ok = ReadAt(file, 0, &header, sizeof header) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
              header.e_ident[EI_CLASS] == ELFCLASS64;
    if (ok)
    {
        sections.resize(header.e_shnum);
        ok = ReadAt(file, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr));
    }
    for (size_t i = 0; ok && i < sections.size(); ++i)
    {
        if (sections[i].sh_type != SHT_SYMTAB || sections[i].sh_link >= sections.size())
            continue;
        const Elf64_Shdr& names = sections[sections[i].sh_link];
        std::vector<Elf64_Sym> symbols(sections[i].sh_size / sizeof(Elf64_Sym));
        std::vector<char> text(names.sh_size + 1, '\0');
        ok = ReadAt(file, sections[i].sh_offset, symbols.data(), symbols.size() * sizeof(Elf64_Sym)) &&
             ReadAt(file, names.sh_offset, text.data(), names.sh_size);
        for (const Elf64_Sym& symbol : symbols)
        {
            if (ok && ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_size > 0 && symbol.st_name < names.sh_size)
                functions.emplace(text.data() + symbol.st_name, Function{symbol.st_value, symbol.st_size});
        }
    }
    close(file);
    return ok && !functions.empty();
}

// The function a listed section holds: .text.NAME, a cold part .text.unlikely.NAME (NAME.cold),
// a static initialiser .text.startup.NAME.
std::string FunctionOfSection(const std::string& section)
{
    for (const char* prefix : {".text.unlikely.", ".text.startup."})
    {
        if (section.rfind(prefix, 0) == 0)
            return section.substr(std::strlen(prefix)) + (std::strcmp(prefix, ".text.unlikely.") == 0 ? ".cold" : "");
    }
    return section.rfind(".text.", 0) == 0 ? section.substr(std::strlen(".text.")) : std::string();
}
}   // namespace

// The start's functions found in the program take hardly more 64 KiB spans of its code than
// their size fills: spread in the order of the objects they touched nearly every span. Most of
// the list must still name functions of the program, or the list is out of date.
TEST(StartCodeTest, WhatTheStartRunsLiesTogether)
{
    std::multimap<std::string, Function> functions;
    ASSERT_TRUE(ReadFunctions(TOSKAVELIN_BIN_DIR "/toskavelin", functions));
    std::ifstream list(TOSKAVELIN_SOURCE_DIR "/cmake/StartCode.txt");
    ASSERT_TRUE(list.good());
    size_t listed = 0, found = 0;
    uint64_t bytes = 0;
    std::set<uint64_t> spans;
    std::set<uint64_t> counted;   // a constructor's two names are one function
    for (std::string line; std::getline(list, line);)
    {
        const std::string name = FunctionOfSection(line);
        if (name.empty())
            continue;
        ++listed;
        const auto range = functions.equal_range(name);
        if (range.first != range.second)
            ++found;
        for (auto it = range.first; it != range.second; ++it)
        {
            const Function& function = it->second;
            if (!counted.insert(function.address).second)
                continue;
            bytes += function.size;
            for (uint64_t span = function.address / c_Span; span <= (function.address + function.size - 1) / c_Span;
                 ++span)
                spans.insert(span);
        }
    }
    ASSERT_GT(listed, 500u);
    EXPECT_GE(found * 2, listed) << "cmake/StartCode.txt is out of date: run scripts/start-code.sh";
    const uint64_t filled = (bytes + c_Span - 1) / c_Span;
    EXPECT_LE(spans.size(), filled + filled / 2 + 4)
        << found << " functions of " << bytes << " bytes in " << spans.size() << " spans of 64 KiB";
}
