/*
 * Builds zip archives and PNG images by deflating one piece once and writing the result many
 * times, and reads and resets the process's peak memory through /proc. WriteZipFixture passes each
 * entry through Deflate and RepeatedCrc, writes its header and data to the file at once, and
 * gathers the central directory in memory to write it last. BlackPng uses the same Deflate for a
 * single row, but adds the zlib header and checksum itself. The checksums of repeated data are
 * combined from that of one piece, so the full data is never built in memory.
 */
#include "ZipFixture.h"

#include <cstdio>
#include <fstream>
#include <random>

#include <zlib.h>

namespace
{
// Low byte first, as zip wants: 0x0800 becomes 00 08. Bits above the 16th are dropped.
void Put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The piece deflated into non-final blocks that look nothing up before them, and the final
// empty block that ends the stream.
void Deflate(const std::string& piece, std::string& blocks, std::string& end)
{
    z_stream zip = {};
    // Negative window bits give raw deflate data, without zlib header or checksum: zip entries
    // need it so, and BlackPng adds its own.
    deflateInit2(&zip, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Each deflate call below runs once, not in a loop, so the buffer must hold its whole output.
    std::string out(deflateBound(&zip, piece.size()) + 64, '\0');
    zip.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    zip.avail_in = static_cast<uInt>(piece.size());
    zip.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zip.avail_out = static_cast<uInt>(out.size());
    // A full flush ends on a byte boundary and forgets the earlier data, so copies of these blocks
    // can follow each other.
    deflate(&zip, Z_FULL_FLUSH);
    blocks.assign(out.data(), out.size() - zip.avail_out);
    zip.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zip.avail_out = static_cast<uInt>(out.size());
    // No input is left, so this yields only the end of the stream, which must be written once,
    // after the last copy.
    deflate(&zip, Z_FINISH);
    end.assign(out.data(), out.size() - zip.avail_out);
    deflateEnd(&zip);
}

// The checksum of the piece repeated.
uint32_t RepeatedCrc(const std::string& piece, uint64_t repeat)
{
    uLong block = crc32(0, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size()));
    z_off_t length = static_cast<z_off_t>(piece.size());
    uLong result = crc32(0, nullptr, 0);
    // Doubles the block per bit of repeat. For 5 (binary 101), result takes 1 copy, the block
    // grows to 2 and then 4 copies, and result takes those 4. With repeat 0 the checksum of empty
    // data stays.
    for (; repeat; repeat >>= 1)
    {
        if (repeat & 1)
            result = crc32_combine(result, block, length);
        // Combining needs the length of the second part, so length may double only after this.
        block = crc32_combine(block, block, length);
        length *= 2;
    }
    return static_cast<uint32_t>(result);
}
}   // namespace

bool WriteZipFixture(const wxString& path, const std::vector<ZipFixtureEntry>& entries)
{
    std::ofstream file(path.fn_str(), std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    std::string directory;
    uint64_t offset = 0;
    for (const ZipFixtureEntry& entry : entries)
    {
        std::string blocks, end;
        if (entry.stored)
            blocks = entry.data;
        else
            Deflate(entry.data, blocks, end);
        const uint64_t compressed = blocks.size() * entry.repeat + end.size();
        const uint64_t size = entry.data.size() * entry.repeat;
        // Only the size field can be made to differ; the checksum and the compressed size stay
        // those of the data written.
        const uint32_t declared = static_cast<uint32_t>(entry.declaredSize >= 0 ? uint64_t(entry.declaredSize) : size);
        const uint32_t crc = RepeatedCrc(entry.data, entry.repeat);
        const uint16_t method = entry.stored ? 0 : 8;

        std::string local;
        Put32(local, 0x04034b50);
        Put16(local, 20);
        Put16(local, 0x0800);   // UTF-8 names
        Put16(local, method);
        Put32(local, 0);        // time and date
        Put32(local, crc);
        Put32(local, static_cast<uint32_t>(compressed));
        Put32(local, declared);
        Put16(local, static_cast<uint32_t>(entry.name.size()));
        Put16(local, 0);
        local += entry.name;
        file.write(local.data(), static_cast<std::streamsize>(local.size()));
        for (uint64_t i = 0; i < entry.repeat; ++i)
            file.write(blocks.data(), static_cast<std::streamsize>(blocks.size()));
        file.write(end.data(), static_cast<std::streamsize>(end.size()));

        Put32(directory, 0x02014b50);
        Put16(directory, 3 << 8 | 20);   // made on Unix
        Put16(directory, 20);
        Put16(directory, 0x0800);
        Put16(directory, method);
        Put32(directory, 0);
        Put32(directory, crc);
        Put32(directory, static_cast<uint32_t>(compressed));
        Put32(directory, declared);
        Put16(directory, static_cast<uint32_t>(entry.name.size()));
        Put16(directory, 0);
        Put16(directory, static_cast<uint32_t>(entry.comment.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        // The Unix mode goes into the upper 16 bits of the attributes: 0100644 is 0x81A4, stored
        // as 0x81A40000. A link wins over a name ending in a slash.
        const uint32_t mode = entry.link ? 0120777 : (!entry.name.empty() && entry.name.back() == '/' ? 040755 : 0100644);
        Put32(directory, mode << 16);
        Put32(directory, static_cast<uint32_t>(offset));
        directory += entry.name + entry.comment;
        // Moved on only now, because the directory record above needs the start of this entry.
        // After the last entry it is where the directory begins, as the end record states.
        offset += local.size() + compressed;
    }
    std::string record;
    Put32(record, 0x06054b50);
    Put32(record, 0);
    Put16(record, static_cast<uint32_t>(entries.size()));
    Put16(record, static_cast<uint32_t>(entries.size()));
    Put32(record, static_cast<uint32_t>(directory.size()));
    Put32(record, static_cast<uint32_t>(offset));
    Put16(record, 0);
    file.write(directory.data(), static_cast<std::streamsize>(directory.size()));
    file.write(record.data(), static_cast<std::streamsize>(record.size()));
    // A failed write leaves the stream in a failed state, so this one check also covers the writes
    // before it.
    return static_cast<bool>(file.flush());
}

std::string CompressiblePiece(size_t size, size_t ratio)
{
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(42);
    // At least one byte, or the loop below would not end. Size 1000 and ratio 300 give a 3-byte
    // block, repeated to 1002 bytes and cut to 1000. The ratio must not be 0, and blocks beyond
    // deflate's 32 KiB window find no repeats.
    std::string block(std::max<size_t>(1, size / ratio), '\0');
    for (char& c : block)
        c = static_cast<char>(random());
    std::string piece;
    while (piece.size() < size)
        piece += block;
    piece.resize(size);
    return piece;
}

uint64_t PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The value is in kB, hence the factor; stoull skips the blanks before it and stops at the
    // unit. Without such a line the result is 0.
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

void ResetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

namespace
{
void PutBig32(std::string& out, uint32_t value)
{
    // High byte first, as PNG wants, unlike Put32.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& data)
{
    PutBig32(png, static_cast<uint32_t>(data.size()));
    // The checksum covers type and data, while the length above counts the data alone.
    const std::string body = type + data;
    png += body;
    PutBig32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}
}   // namespace

std::string BlackPng(uint32_t width, uint32_t height)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBig32(header, width);
    PutBig32(header, height);
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);   // 8 bits, RGB, deflate, no filter choice, no interlace
    Chunk(png, "IHDR", header);
    const std::string row(1 + 3 * size_t(width), '\0');   // filter byte "none", then the pixels
    std::string blocks, end;
    Deflate(row, blocks, end);
    std::string data = "\x78\x01";   // the zlib header
    for (uint32_t y = 0; y < height; ++y)
        data += blocks;
    data += end;
    // The zlib checksum is over the uncompressed rows; it starts from that of empty data and
    // appends one row's checksum per line.
    uLong adler = adler32(0, nullptr, 0);
    const uLong rowAdler = adler32(1, reinterpret_cast<const Bytef*>(row.data()), static_cast<uInt>(row.size()));
    for (uint32_t y = 0; y < height; ++y)
        adler = adler32_combine(adler, rowAdler, static_cast<z_off_t>(row.size()));
    PutBig32(data, static_cast<uint32_t>(adler));
    Chunk(png, "IDAT", data);
    Chunk(png, "IEND", "");
    return png;
}
