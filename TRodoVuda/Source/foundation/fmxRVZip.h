// The ZIP container of DOCX packages: TRVZipPacker writes an archive (one deflated entry per Add,
// then the central directory and the end record on Close), TRVZipUnpacker opens one, lists its
// entries and extracts them by name or index into memory streams.
//
// The subset: one disk, no encryption, no ZIP64; methods 0 (stored) and 8 (deflate) on reading,
// method 8 on writing, no data descriptors on writing. Offsets in the archive count from the
// position where the archive starts in its stream, so a package embedded in a larger stream
// reads and writes correctly.
//
// Hostile archives: the unpacker never sizes anything from a size field. The central directory's
// entry count and offset are checked against the archive's size before anything is allocated;
// an entry's output grows with the bytes actually produced and the entry reads as missing when it
// passes the limits below (a zip bomb costs at most the limits). Names from an archive are only
// ever compared with wanted names; they never become file paths.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"

// The 26 bytes that a local file header and a central directory entry share.
struct TRVZipCommonFileHeader {
    Word VersionNeededToExtract = 0;
    Word GeneralPurposeBitFlag = 0;
    Word CompressionMethod = 0;
    Cardinal LastModFileTimeDate = 0;  // MS-DOS time in the low word, date in the high word
    Cardinal Crc32 = 0;
    Cardinal CompressedSize = 0;
    Cardinal UncompressedSize = 0;
    Word FileNameLength = 0;
    Word ExtraFieldLength = 0;
};

// One central directory entry (46 bytes on disk; the name follows it).
struct TRVZipFileHeader {
    Cardinal CentralFileHeaderSignature = 0;
    Word VersionMadeBy = 0;
    TRVZipCommonFileHeader CommonFileHeader;
    Word FileCommentLength = 0;
    Word DiskNumberStart = 0;
    Word InternalFileAttributes = 0;
    Cardinal ExternalFileAttributes = 0;
    Cardinal RelativeOffsetOfLocalHeader = 0;
};

inline constexpr Cardinal RVZipLocalFileHeaderSignature = 0x04034B50;
inline constexpr Cardinal RVZipCentralFileHeaderSignature = 0x02014B50;
inline constexpr Cardinal RVZipEndOfCentralDirSignature = 0x06054B50;
inline constexpr Integer RVZipLocalFileHeaderSize = 30;
inline constexpr Integer RVZipCentralFileHeaderSize = 46;
inline constexpr Integer RVZipEndOfCentralDirSize = 22;

// The CRC-32 used by ZIP and zlib (reflected polynomial 0xEDB88320, initial value all ones,
// final complement), table-driven one byte at a time.
Cardinal RVCalcCrc32(const void* Data, size_t Len);

// The MS-DOS time (low word) and date (high word) of a local date and time.
Cardinal RVZipDosDateTime(Integer Year, Integer Month, Integer Day, Integer Hour, Integer Minute, Integer Second);

// A stored name with every backslash turned into a forward slash.
TRVAnsiString RVNormalizeZipName(const TRVAnsiString& Name);

// What the packer and the unpacker share: the stream, the central directory and the names.
class TRVCustomZip : public rtl::TObject {
public:
    ~TRVCustomZip() override;
    String ClassName() const override { return u"TRVCustomZip"; }
    // Empties both lists and lets the stream go (freed when this object owns it). True.
    virtual bool Close();

protected:
    rtl::TStream* FZipStream = nullptr;
    std::unique_ptr<rtl::TStream> FOwnedStream;  // set exactly when this object owns FZipStream
    std::vector<TRVZipFileHeader> FCentralDirectory;
    std::vector<TRVAnsiString> FFileNames;
    String FZipFileName;  // the file this object opened or creates itself
};

// Writes an archive. A packer is used once: CreateZipFile or CreateZipInStream, any number of
// Add, then Close (destruction closes too).
class TRVZipPacker : public TRVCustomZip {
public:
    ~TRVZipPacker() override;
    String ClassName() const override { return u"TRVZipPacker"; }

    // Starts an archive that Close writes to FileName. The bytes are collected in memory and
    // written with rtl::WriteFileSafely, so an archive that fails leaves the previous file as it
    // was. False when the folder of FileName does not exist or FileName is a folder.
    bool CreateZipFile(const String& FileName);
    // Writes the archive into the caller's stream from its current position.
    void CreateZipInStream(rtl::TStream* Stream);
    // Appends one deflated entry. False (and the packer failed for good) when compressing or
    // writing fails, or when the archive would outgrow what the format can describe (65,535
    // entries, 4 GB of offsets); every later Add then does nothing and returns false.
    bool Add(const TRVAnsiString& FileName, const void* Content, Cardinal Size);
    // Writes the central directory and the end record, then lets the stream go. False when
    // there is no stream, when the packer failed (nothing more is written; in file mode no file
    // is written at all), or when the archive file cannot be written. An exception while writing
    // into a caller's stream reaches the caller after the stream is let go.
    bool Close() override;
    bool Failed() const { return FFailed; }
    // The time stamp of every entry (MS-DOS time and date, RVZipDosDateTime); 0: the time of Add.
    // A fixed stamp makes the same content give the same bytes.
    Cardinal FixedDosDateTime = 0;
    // The deflate level, 0 (stored in deflate blocks) .. 9, or -1 for zlib's default (6).
    Integer CompressionLevel = -1;

private:
    bool FFailed = false;
    Int64 FStartPosition = 0;  // the stream position where the archive starts
};

// Limits that bound the work and memory one archive can cost.
struct TRVZipLimits {
    Int64 MaxEntrySize = Int64(256) << 20;   // bytes of one extracted entry
    Int64 MaxTotalSize = Int64(1) << 30;     // bytes extracted from one archive in all
    // Output per byte of the entry's compressed size, checked once an entry passes RatioFreeSize.
    // Deflate itself cannot pass about 1,032 to 1, so only a compressed size that understates
    // the data (entries that share or overrun their bytes) trips it.
    Int64 MaxRatio = 1100;
    Int64 RatioFreeSize = Int64(1) << 20;
};

// Why an entry could not be extracted.
enum TRVZipExtractResult : Byte {
    rvzeOK,        // it was extracted
    rvzeMissing,   // no entry of that name or index
    rvzeDamaged,   // its data cannot be read: cut off, not valid deflate data, an unknown method,
                   // or a compressed size that the data it gives belies
    rvzeTooLarge   // it unpacks to more than the limits allow (one entry, or the archive in all),
                   // or to more than memory holds
};

// Reads an archive: open once, then query any number of times.
class TRVZipUnpacker : public TRVCustomZip {
public:
    ~TRVZipUnpacker() override;
    String ClassName() const override { return u"TRVZipUnpacker"; }

    // Opens the file for reading and reads its central directory. False when the file cannot be
    // opened or is not an archive.
    bool OpenZipFile(const String& FileName);
    // Reads the central directory of the archive that starts at the stream's position. The
    // stream stays the caller's and must outlive the unpacker's use of it.
    bool OpenZipStream(rtl::TStream* Stream);
    Integer FileCount() const { return static_cast<Integer>(FCentralDirectory.size()); }
    // The entry's name ("\" turned into "/"); "" outside 0..FileCount-1.
    TRVAnsiString GetFileNames(Integer Index) const;
    // Letter case is ignored; a wanted name with "\" separators is not normalised.
    bool FileExists(const TRVAnsiString& FileName);
    Integer IndexOfFile(const TRVAnsiString& FileName);
    // The entry's bytes as a new stream owned by the caller; nullptr when the name is unknown or
    // the entry cannot be extracted (damaged, unknown method, past the limits).
    std::unique_ptr<TRVMemoryStream> ExtractFile(const TRVAnsiString& FileName);
    std::unique_ptr<TRVMemoryStream> ExtractFileByIndex(Integer Index);
    // Why the last ExtractFile or ExtractFileByIndex gave nothing (rvzeOK after one that worked).
    TRVZipExtractResult LastExtractResult() const { return FLastExtractResult; }
    bool Close() override;

    // The limits in force; the defaults suit any real package.
    TRVZipLimits Limits;
    // Bytes extracted so far (counted against Limits.MaxTotalSize).
    Int64 TotalExtracted() const { return FTotalExtracted; }

private:
    bool ReadCentralDirectory();
    bool FindEndOfCentralDir(Byte* Record);
    // The entry's bytes into Output: rvzeOK, or why not.
    TRVZipExtractResult ExtractInto(Integer Index, TRVMemoryStream& Output);
    // Whether Size bytes of output of the entry stay within the limits: rvzeOK, rvzeTooLarge, or
    // rvzeDamaged when they are more than its compressed size can give.
    TRVZipExtractResult CheckOutput(Integer Index, Int64 Size) const;

    Int64 FStartFileData = 0;  // the stream position where the archive starts
    Int64 FEndFileData = 0;    // the central directory offset read from the end record
    Int64 FArchiveSize = 0;    // bytes from FStartFileData to the stream's end
    Int64 FTotalExtracted = 0;
    TRVZipExtractResult FLastExtractResult = rvzeOK;
    // Lower-cased name -> first index, built on the first look-up.
    std::unordered_map<std::string, Integer> FIndex;
    bool FIndexReady = false;
};
