#include "foundation/fmxRVZip.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <new>

#include "foundation/fmxRVStrFuncs.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"

namespace {

// ---------------------------------------------------------------- little-endian fields

inline Word getWord(const Byte* p) { return static_cast<Word>(p[0] | (p[1] << 8)); }
inline Cardinal getCardinal(const Byte* p) {
    return Cardinal(p[0]) | (Cardinal(p[1]) << 8) | (Cardinal(p[2]) << 16) | (Cardinal(p[3]) << 24);
}
inline void putWord(Byte* p, Word v) {
    p[0] = Byte(v);
    p[1] = Byte(v >> 8);
}
inline void putCardinal(Byte* p, Cardinal v) {
    for (int i = 0; i < 4; ++i) p[i] = Byte(v >> (8 * i));
}

// The fields of the headers with their offsets, in the order of the file: Field(Offset, Member)
// is called for each, by the writer and by the reader below.
template <typename THeader, typename TField>
void commonFields(THeader& h, TField&& Field) {
    Field(0, h.VersionNeededToExtract);
    Field(2, h.GeneralPurposeBitFlag);
    Field(4, h.CompressionMethod);
    Field(6, h.LastModFileTimeDate);
    Field(10, h.Crc32);
    Field(14, h.CompressedSize);
    Field(18, h.UncompressedSize);
    Field(22, h.FileNameLength);
    Field(24, h.ExtraFieldLength);
}

template <typename THeader, typename TField>
void centralFields(THeader& h, TField&& Field) {
    Field(0, h.CentralFileHeaderSignature);
    Field(4, h.VersionMadeBy);
    commonFields(h.CommonFileHeader, [&](int Offset, auto& Member) { Field(6 + Offset, Member); });
    Field(32, h.FileCommentLength);
    Field(34, h.DiskNumberStart);
    Field(36, h.InternalFileAttributes);
    Field(38, h.ExternalFileAttributes);
    Field(42, h.RelativeOffsetOfLocalHeader);
}

// Writes a Word or Cardinal field at its offset, little-endian.
struct TZipPutField {
    Byte* p;
    void operator()(int Offset, Word v) const { putWord(p + Offset, v); }
    void operator()(int Offset, Cardinal v) const { putCardinal(p + Offset, v); }
};

// Reads a Word or Cardinal field from its offset.
struct TZipGetField {
    const Byte* p;
    void operator()(int Offset, Word& v) const { v = getWord(p + Offset); }
    void operator()(int Offset, Cardinal& v) const { v = getCardinal(p + Offset); }
};

void putCommon(Byte* p, const TRVZipCommonFileHeader& h) { commonFields(h, TZipPutField{p}); }

TRVZipCommonFileHeader getCommon(const Byte* p) {
    TRVZipCommonFileHeader h;
    commonFields(h, TZipGetField{p});
    return h;
}

void putCentral(Byte* p, const TRVZipFileHeader& h) { centralFields(h, TZipPutField{p}); }

TRVZipFileHeader getCentral(const Byte* p) {
    TRVZipFileHeader h;
    centralFields(h, TZipGetField{p});
    return h;
}

// ---------------------------------------------------------------- CRC-32

constexpr std::array<Cardinal, 256> makeCrcTable() {
    std::array<Cardinal, 256> t{};
    for (Cardinal n = 0; n < 256; ++n) {
        Cardinal c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}
constexpr std::array<Cardinal, 256> CrcTable = makeCrcTable();

Cardinal dosDateTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (!localtime_r(&now, &tm)) return RVZipDosDateTime(1980, 1, 1, 0, 0, 0);
    return RVZipDosDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// Lower-cased for look-ups. ASCII names (every part name of a package) are folded directly; other
// bytes go through the system's 8-bit lower-casing.
std::string foldName(const TRVAnsiString& Name) {
    bool ascii = std::all_of(Name.begin(), Name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) return RVLowerCaseA(Name);
    std::string r = Name;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

constexpr Int64 CopyBufferSize = Int64(1) << 20;
constexpr Int64 InflateInputSize = Int64(64) << 10;
constexpr Int64 InitialInflateSize = 4096;
constexpr Int64 EndRecordSearchSize = 65535;

// The stream a part is extracted into: it grows without clearing the new bytes, for the copy of
// a stored part or the inflater, which write every byte kept before anything reads it (a part
// that fails is dropped with its stream). Clearing a part first cost as much as a second pass
// over it.
class TRVZipPartStream : public TRVMemoryStream {
public:
    void GrowUncleared(Int64 NewSize) {
        if (NewSize <= size_) return;
        SetCapacity(NewSize);
        size_ = NewSize;
    }
};

// Output NewSize bytes long: uncleared where it is a part's own stream, else as SetSize makes it.
void GrowPartOutput(TRVMemoryStream& Output, Int64 NewSize) {
    if (auto* part = dynamic_cast<TRVZipPartStream*>(&Output))
        part->GrowUncleared(NewSize);
    else
        Output.SetSize(NewSize);
}

}  // namespace

Cardinal RVCalcCrc32(const void* Data, size_t Len) {
    const Byte* p = static_cast<const Byte*>(Data);
    Cardinal c = 0xFFFFFFFFu;
    for (size_t i = 0; i < Len; ++i) c = CrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

Cardinal RVZipDosDateTime(Integer Year, Integer Month, Integer Day, Integer Hour, Integer Minute, Integer Second) {
    // The MS-DOS date cannot describe years before 1980 or after 2107.
    Year = std::clamp(Year, 1980, 2107);
    Cardinal time = Cardinal((Second / 2) & 0x1F) | (Cardinal(Minute & 0x3F) << 5) | (Cardinal(Hour & 0x1F) << 11);
    Cardinal date = Cardinal(Day & 0x1F) | (Cardinal(Month & 0x0F) << 5) | (Cardinal((Year - 1980) & 0x7F) << 9);
    return time | (date << 16);
}

TRVAnsiString RVNormalizeZipName(const TRVAnsiString& Name) {
    TRVAnsiString r = Name;
    std::replace(r.begin(), r.end(), '\\', '/');
    return r;
}

// ---------------------------------------------------------------- TRVCustomZip

TRVCustomZip::~TRVCustomZip() = default;

bool TRVCustomZip::Close() {
    FCentralDirectory.clear();
    FFileNames.clear();
    FZipStream = nullptr;
    FOwnedStream.reset();
    FZipFileName.clear();
    return true;
}

// ---------------------------------------------------------------- TRVZipPacker

TRVZipPacker::~TRVZipPacker() {
    try {
        Close();
    } catch (...) {
        // A destructor cannot raise; the stream has been let go already.
        rtl::InputFailureOnly();
    }
}

bool TRVZipPacker::CreateZipFile(const String& FileName) {
    if (FZipStream) return false;
    if (FileName.empty() || rtl::DirectoryExists(FileName)) return false;
    String dir = rtl::ExtractFileDir(FileName);
    if (!dir.empty() && !rtl::DirectoryExists(dir)) return false;
    FOwnedStream = std::make_unique<TRVMemoryStream>();
    FZipStream = FOwnedStream.get();
    FZipFileName = FileName;
    FStartPosition = 0;
    return true;
}

void TRVZipPacker::CreateZipInStream(rtl::TStream* Stream) {
    FOwnedStream.reset();
    FZipFileName.clear();
    FZipStream = Stream;
    FStartPosition = Stream ? Stream->Position() : 0;
}

bool TRVZipPacker::Add(const TRVAnsiString& FileName, const void* Content, Cardinal Size) {
    if (FFailed || !FZipStream) return false;
    try {
        // The end record counts entries in 16 bits and every offset is 32 bits: an archive
        // beyond that would be written damaged, so it fails instead.
        if (FCentralDirectory.size() >= 0xFFFF || FileName.size() > 0xFFFF || (Size > 0 && !Content))
            throw rtl::EWriteError("Stream write error");
        const Int64 p = FZipStream->Position() - FStartPosition;
        if (p < 0 || p > Int64(0xFFFFFFFF)) throw rtl::EWriteError("Stream write error");

        TRVZipCommonFileHeader common;
        common.VersionNeededToExtract = 20;
        common.GeneralPurposeBitFlag = 0;
        common.CompressionMethod = 8;
        common.LastModFileTimeDate = FixedDosDateTime ? FixedDosDateTime : dosDateTimeNow();
        common.UncompressedSize = Size;
        common.FileNameLength = static_cast<Word>(FileName.size());
        common.ExtraFieldLength = 0;

        // Raw deflate at CompressionLevel (zlib's default unless set), window bits 15, memory
        // level 8, default strategy: exactly the bytes between the 2-byte header and the 4-byte
        // trailer of a zlib stream made with those settings.
        z_stream zs{};
        const int level = CompressionLevel >= 0 && CompressionLevel <= 9 ? CompressionLevel : Z_DEFAULT_COMPRESSION;
        if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw rtl::EOutOfMemory("Out of memory");
        std::string packed;
        try {
            packed.resize(deflateBound(&zs, Size));
        } catch (...) {
            deflateEnd(&zs);
            throw;
        }
        zs.next_in = static_cast<Bytef*>(const_cast<void*>(Content));
        zs.avail_in = Size;
        zs.next_out = reinterpret_cast<Bytef*>(packed.data());
        zs.avail_out = static_cast<uInt>(packed.size());
        int rc = deflate(&zs, Z_FINISH);
        const uLong produced = zs.total_out;
        deflateEnd(&zs);
        if (rc != Z_STREAM_END || produced > 0xFFFFFFFFul) throw rtl::EWriteError("Stream write error");
        common.CompressedSize = static_cast<Cardinal>(produced);
        common.Crc32 = RVCalcCrc32(Content, Size);

        Byte header[RVZipLocalFileHeaderSize] = {};
        putCardinal(header, RVZipLocalFileHeaderSignature);
        putCommon(header + 4, common);
        FZipStream->WriteBuffer(header, sizeof header);
        FZipStream->WriteBuffer(FileName.data(), Int64(FileName.size()));
        FZipStream->WriteBuffer(packed.data(), Int64(produced));
        if (FZipStream->Position() - FStartPosition > Int64(0xFFFFFFFF)) throw rtl::EWriteError("Stream write error");

        TRVZipFileHeader central;
        central.CentralFileHeaderSignature = RVZipCentralFileHeaderSignature;
        central.VersionMadeBy = 20;
        central.CommonFileHeader = common;
        central.RelativeOffsetOfLocalHeader = static_cast<Cardinal>(p);
        FCentralDirectory.push_back(central);
        FFileNames.push_back(FileName);
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        FFailed = true;
        return false;
    }
}

bool TRVZipPacker::Close() {
    if (!FZipStream) return false;
    if (FFailed) {
        // In file mode nothing has reached the disk: dropping the bytes leaves the previous file.
        FZipStream = nullptr;
        FOwnedStream.reset();
        FZipFileName.clear();
        return false;
    }
    bool ok = true;
    try {
        const Int64 s = FZipStream->Position() - FStartPosition;
        std::string dir;
        dir.reserve(FCentralDirectory.size() * (RVZipCentralFileHeaderSize + 24) + RVZipEndOfCentralDirSize);
        for (size_t i = 0; i < FCentralDirectory.size(); ++i) {
            Byte entry[RVZipCentralFileHeaderSize] = {};
            putCentral(entry, FCentralDirectory[i]);
            dir.append(reinterpret_cast<const char*>(entry), sizeof entry);
            dir += FFileNames[i];
        }
        Byte end[RVZipEndOfCentralDirSize] = {};
        putCardinal(end, RVZipEndOfCentralDirSignature);
        putWord(end + 8, static_cast<Word>(FCentralDirectory.size()));
        putWord(end + 10, static_cast<Word>(FCentralDirectory.size()));
        putCardinal(end + 12, static_cast<Cardinal>(dir.size()));
        putCardinal(end + 16, static_cast<Cardinal>(s));
        dir.append(reinterpret_cast<const char*>(end), sizeof end);
        FZipStream->WriteBuffer(dir.data(), Int64(dir.size()));
        if (FOwnedStream) {
            auto* mem = static_cast<TRVMemoryStream*>(FOwnedStream.get());
            ok = rtl::WriteFileSafely(FZipFileName,
                                      std::string_view(static_cast<const char*>(mem->Memory()), size_t(mem->Size())));
        }
    } catch (...) {
        FZipStream = nullptr;
        FOwnedStream.reset();
        FZipFileName.clear();
        throw;
    }
    FZipStream = nullptr;
    FOwnedStream.reset();
    FZipFileName.clear();
    return ok;
}

// ---------------------------------------------------------------- TRVZipUnpacker

TRVZipUnpacker::~TRVZipUnpacker() = default;

bool TRVZipUnpacker::Close() {
    FIndex.clear();
    FIndexReady = false;
    FTotalExtracted = 0;
    return TRVCustomZip::Close();
}

bool TRVZipUnpacker::OpenZipFile(const String& FileName) {
    Close();
    try {
        FOwnedStream = std::make_unique<rtl::TFileStream>(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    } catch (...) {
        rtl::InputFailureOnly();
        FOwnedStream.reset();
        return false;
    }
    FZipFileName = FileName;
    FZipStream = FOwnedStream.get();
    FStartFileData = 0;
    return ReadCentralDirectory();
}

bool TRVZipUnpacker::OpenZipStream(rtl::TStream* Stream) {
    Close();
    if (!Stream) return false;
    FZipStream = Stream;
    try {
        FStartFileData = Stream->Position();
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
    return ReadCentralDirectory();
}

// Scans the last bytes of the archive backwards for the end record's signature; the hit nearest
// the end whose 22 bytes lie inside the stream is taken.
bool TRVZipUnpacker::FindEndOfCentralDir(Byte* Record) {
    const Int64 len = std::min(FArchiveSize, EndRecordSearchSize);
    const Int64 base = FStartFileData + FArchiveSize - len;
    std::string tail(size_t(len), '\0');
    FZipStream->SetPosition(base);
    FZipStream->ReadBuffer(tail.data(), len);
    for (Int64 i = len - RVZipEndOfCentralDirSize; i >= 0; --i) {
        const Byte* p = reinterpret_cast<const Byte*>(tail.data()) + i;
        if (p[0] == 0x50 && p[1] == 0x4B && p[2] == 0x05 && p[3] == 0x06) {
            std::memcpy(Record, p, RVZipEndOfCentralDirSize);
            return true;
        }
    }
    return false;
}

bool TRVZipUnpacker::ReadCentralDirectory() {
    try {
        FArchiveSize = FZipStream->Size() - FStartFileData;
        if (FArchiveSize < RVZipEndOfCentralDirSize) throw rtl::EReadError("Stream read error");
        Byte end[RVZipEndOfCentralDirSize];
        if (!FindEndOfCentralDir(end)) throw rtl::EReadError("Stream read error");
        const Int64 count = getWord(end + 10);
        FEndFileData = getCardinal(end + 16);
        // Every entry takes 46 bytes at least: a count the directory's bytes cannot hold is
        // refused before anything is allocated.
        if (FEndFileData > FArchiveSize || count * RVZipCentralFileHeaderSize > FArchiveSize - FEndFileData)
            throw rtl::EReadError("Stream read error");
        FZipStream->SetPosition(FStartFileData + FEndFileData);
        FCentralDirectory.reserve(size_t(count));
        FFileNames.reserve(size_t(count));
        for (Int64 i = 0; i < count; ++i) {
            Byte raw[RVZipCentralFileHeaderSize];
            FZipStream->ReadBuffer(raw, sizeof raw);
            TRVZipFileHeader h = getCentral(raw);
            if (h.CentralFileHeaderSignature != RVZipCentralFileHeaderSignature) throw rtl::EReadError("Stream read error");
            TRVAnsiString name(h.CommonFileHeader.FileNameLength, '\0');
            if (!name.empty()) FZipStream->ReadBuffer(name.data(), Int64(name.size()));
            const Int64 skip = Int64(h.CommonFileHeader.ExtraFieldLength) + h.FileCommentLength;
            if (skip > 0) FZipStream->Seek(skip, rtl::soCurrent);
            FCentralDirectory.push_back(h);
            FFileNames.push_back(RVNormalizeZipName(name));
        }
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        FCentralDirectory.clear();
        FFileNames.clear();
        return false;
    }
}

TRVAnsiString TRVZipUnpacker::GetFileNames(Integer Index) const {
    if (Index < 0 || Index >= FileCount()) return {};
    return FFileNames[size_t(Index)];
}

Integer TRVZipUnpacker::IndexOfFile(const TRVAnsiString& FileName) {
    if (!FIndexReady) {
        FIndex.reserve(FFileNames.size());
        for (size_t i = 0; i < FFileNames.size(); ++i) FIndex.emplace(foldName(FFileNames[i]), Integer(i));
        FIndexReady = true;
    }
    auto it = FIndex.find(foldName(FileName));
    return it == FIndex.end() ? -1 : it->second;
}

bool TRVZipUnpacker::FileExists(const TRVAnsiString& FileName) { return IndexOfFile(FileName) >= 0; }

std::unique_ptr<TRVMemoryStream> TRVZipUnpacker::ExtractFile(const TRVAnsiString& FileName) {
    Integer index = IndexOfFile(FileName);
    if (index < 0) {
        FLastExtractResult = rvzeMissing;
        return nullptr;
    }
    return ExtractFileByIndex(index);
}

std::unique_ptr<TRVMemoryStream> TRVZipUnpacker::ExtractFileByIndex(Integer Index) {
    if (Index < 0 || Index >= FileCount() || !FZipStream) {
        FLastExtractResult = rvzeMissing;
        return nullptr;
    }
    try {
        auto out = std::make_unique<TRVZipPartStream>();
        FLastExtractResult = ExtractInto(Index, *out);
        if (FLastExtractResult != rvzeOK) return nullptr;
        FTotalExtracted += out->Size();
        return out;
    } catch (const std::bad_alloc&) {
        FLastExtractResult = rvzeTooLarge;
        return nullptr;
    } catch (...) {
        rtl::InputFailureOnly();
        FLastExtractResult = rvzeDamaged;
        return nullptr;
    }
}

TRVZipExtractResult TRVZipUnpacker::CheckOutput(Integer Index, Int64 Size) const {
    if (Size > Limits.MaxEntrySize || FTotalExtracted + Size > Limits.MaxTotalSize) return rvzeTooLarge;
    const Int64 compressed = FCentralDirectory[size_t(Index)].CommonFileHeader.CompressedSize;
    return Size <= Limits.RatioFreeSize || Size <= std::max<Int64>(compressed, 1) * Limits.MaxRatio ? rvzeOK : rvzeDamaged;
}

TRVZipExtractResult TRVZipUnpacker::ExtractInto(Integer Index, TRVMemoryStream& Output) {
    const TRVZipFileHeader& central = FCentralDirectory[size_t(Index)];
    const Int64 archiveEnd = FStartFileData + FArchiveSize;
    const Int64 localPos = FStartFileData + central.RelativeOffsetOfLocalHeader;
    if (localPos + RVZipLocalFileHeaderSize > archiveEnd) return rvzeDamaged;
    Byte raw[RVZipLocalFileHeaderSize];
    FZipStream->SetPosition(localPos);
    FZipStream->ReadBuffer(raw, sizeof raw);
    if (getCardinal(raw) != RVZipLocalFileHeaderSignature) return rvzeDamaged;
    const TRVZipCommonFileHeader local = getCommon(raw + 4);
    // The local header's own name and extra lengths (they may differ from the central entry's).
    const Int64 dataPos = localPos + RVZipLocalFileHeaderSize + local.FileNameLength + local.ExtraFieldLength;
    if (dataPos > archiveEnd) return rvzeDamaged;
    FZipStream->SetPosition(dataPos);

    switch (central.CommonFileHeader.CompressionMethod) {
        case 0: {
            const Int64 size = central.CommonFileHeader.UncompressedSize;
            if (size > archiveEnd - dataPos) return rvzeDamaged;
            if (size > Limits.MaxEntrySize || FTotalExtracted + size > Limits.MaxTotalSize) return rvzeTooLarge;
            // Every byte is read into place (a failed read raises, and the stream is dropped).
            GrowPartOutput(Output, size);
            for (Int64 done = 0; done < size;) {
                Int64 step = std::min(CopyBufferSize, size - done);
                FZipStream->ReadBuffer(static_cast<Byte*>(Output.Memory()) + done, step);
                done += step;
            }
            return rvzeOK;
        }
        case 8: {
            const bool descriptor = (local.GeneralPurposeBitFlag & 8) != 0;
            if (!descriptor && central.CommonFileHeader.UncompressedSize == 0) return rvzeOK;
            // Without a data descriptor the entry must inflate to exactly the local header's
            // size; with one, it is as long as its deflate stream. Either way the output grows
            // only with the bytes actually produced.
            const Int64 wanted = descriptor ? -1 : Int64(local.UncompressedSize);
            // A stated size beyond the limits is refused before any byte is inflated: the entry
            // could only be read whole by unpacking more than they allow (as a stored entry is).
            if (wanted > Limits.MaxEntrySize || FTotalExtracted + std::max<Int64>(wanted, 0) > Limits.MaxTotalSize)
                return rvzeTooLarge;
            z_stream zs{};
            if (inflateInit2(&zs, -15) != Z_OK) return rvzeDamaged;
            struct InflateEnd {
                z_stream* zs;
                ~InflateEnd() { inflateEnd(zs); }
            } guard{&zs};
            const Int64 compressed = std::min<Int64>(central.CommonFileHeader.CompressedSize, archiveEnd - dataPos);
            std::string input(size_t(std::clamp<Int64>(descriptor ? archiveEnd - dataPos : compressed, 1, InflateInputSize)), '\0');
            Int64 inputPos = dataPos;
            Int64 produced = 0;
            Int64 capacity = 0;
            // A stated size is taken at once when the bytes present could inflate to it (deflate
            // stays below MaxRatio to 1), so a large part is not copied again on every doubling;
            // a size they could not give is never allocated in advance.
            if (wanted > InitialInflateSize && wanted <= Limits.MaxEntrySize &&
                wanted <= std::max<Int64>(compressed, 1) * Limits.MaxRatio && CheckOutput(Index, wanted) == rvzeOK) {
                GrowPartOutput(Output, wanted);
                capacity = wanted;
            }
            for (;;) {
                if (zs.avail_in == 0 && inputPos < archiveEnd) {
                    Int64 n = std::min(Int64(input.size()), archiveEnd - inputPos);
                    FZipStream->ReadBuffer(input.data(), n);
                    inputPos += n;
                    zs.next_in = reinterpret_cast<Bytef*>(input.data());
                    zs.avail_in = static_cast<uInt>(n);
                }
                if (produced == capacity) {
                    Int64 next = capacity == 0 ? InitialInflateSize : capacity * 2;
                    if (wanted >= 0) next = std::min(next, wanted);
                    next = std::min(next, Limits.MaxEntrySize + 1);
                    // Past the stated size (the data is longer than it says) or past the limit.
                    if (next <= capacity) return capacity > Limits.MaxEntrySize ? rvzeTooLarge : rvzeDamaged;
                    GrowPartOutput(Output, next);
                    capacity = next;
                }
                zs.next_out = static_cast<Bytef*>(Output.Memory()) + produced;
                zs.avail_out = static_cast<uInt>(std::min<Int64>(capacity - produced, 1 << 30));
                const uInt before = zs.avail_out;
                const uInt inBefore = zs.avail_in;
                int rc = inflate(&zs, Z_NO_FLUSH);
                produced += before - zs.avail_out;
                if (const TRVZipExtractResult r = CheckOutput(Index, produced); r != rvzeOK) return r;
                if (rc == Z_STREAM_END) break;
                if (wanted >= 0 && produced == wanted) break;
                if (rc != Z_OK && rc != Z_BUF_ERROR) return rvzeDamaged;
                // No progress and no more input: the deflate data ends early.
                if (zs.avail_out == before && zs.avail_in == inBefore && inputPos >= archiveEnd) return rvzeDamaged;
            }
            if (wanted >= 0 && produced != wanted) return rvzeDamaged;
            Output.SetSize(produced);
            return rvzeOK;
        }
        default:
            return rvzeDamaged;
    }
}
