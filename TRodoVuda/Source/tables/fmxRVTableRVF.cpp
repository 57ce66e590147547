// The table in RVF and in its own component stream: the record (header, item text, extra
// properties, "colwidths=", mode line, component block), the wrapper components TRVTableSW and
// TD, the table's defined properties (background picture, colours in the legacy form and their
// opacities), the cell list and the row lists, the stream operations used by copying and by
// the HTML reader's joining of tables, and reading all of it back.
//
// Reading trusts nothing: row and column counts are checked against the bytes left before the
// grid is built, every length is checked by the codec, spans are cut to the rectangle being
// read, and a table nested in a cell is read through the RVF reader, whose depth is bounded.
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <optional>

#include "document/fmxRVFMisc.h"
#include "document/fmxRVFReader.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVInputError.h"
#include "foundation/fmxRVUtilsFM.h"
#include "layout/fmxRVRVData.h"
#include "rtl/Failures.h"
#include "rtl/Persistence.h"
#include "rtl/SysUtils.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableFuncs.h"

namespace {

constexpr std::string_view WrongEndOfCellsList = "Wrong end of cells list";
constexpr std::string_view StreamOperationBusy = "TRodoVuda Error";
// The smallest entry of a cell list: two one-byte spans and an empty TD record.
constexpr Int64 MinBytesPerCell = 6;
// Merged cells leave positions without an entry of their own (a row merged into one cell has
// one entry for all its columns), so grids up to this size are built whatever the bytes left.
constexpr Int64 CellsAlwaysAllowed = 16384;

enum TRowListKind : Integer { rlVAlign, rlPageBreakBefore, rlKeepTogether };

// Puts the table's save information back, also when the operation fails.
struct TSaveInfoScope {
    TRVTableItemInfo* Table;
    TRVTableStreamSaveInfo* Previous;
    TRVTableStreamSaveInfo Own;
    explicit TSaveInfoScope(TRVTableItemInfo* ATable) : Table(ATable), Previous(ATable->FStreamSaveInfo) {
        Own.RowCount = ATable->RowCount();
        Own.ColCount = ATable->ColCount();
        ATable->FStreamSaveInfo = &Own;
    }
    ~TSaveInfoScope() { Table->FStreamSaveInfo = Previous; }
    TSaveInfoScope(const TSaveInfoScope&) = delete;
    TSaveInfoScope& operator=(const TSaveInfoScope&) = delete;
};

// Raises and lowers the table's busy counter around an export of its cells.
struct TExportScope {
    TRVTableItemInfo* Table;
    explicit TExportScope(TRVTableItemInfo* ATable) : Table(ATable) { Table->StartExport(); }
    ~TExportScope() { Table->EndExport(); }
};

TRVFOptions OptionsOf(TCustomRVData* RVData) {
    TRVDataRootProperties* props = RVData ? RVData->GetRootProperties() : nullptr;
    return props ? props->RVFOptions : TRVFOptions{rvfoSavePicturesBody, rvfoSaveBinary};
}

// Lengths of table streams are read in the style sheet's units while the stream is read; the
// root's previous setting comes back afterwards (a read may run inside another).
struct TUseUnitsScope {
    TRodoVudaRVData* Root = nullptr;
    bool Had = false;
    explicit TUseUnitsScope(TCustomRVData* RVData) {
        Root = dynamic_cast<TRodoVudaRVData*>(RVData ? RVData->GetAbsoluteRootData() : nullptr);
        if (!Root) return;
        Had = Root->State.Contains(rvstRVFUsesUnits);
        Root->SetRVFUseUnits(true);
    }
    ~TUseUnitsScope() {
        if (Root) Root->SetRVFUseUnits(Had);
    }
    TUseUnitsScope(const TUseUnitsScope&) = delete;
    TUseUnitsScope& operator=(const TUseUnitsScope&) = delete;
};

// The reader error hook: a property that the components do not have is skipped; every other
// error ends the read.
void SkipUnknownProperties(rtl::TReader& Reader) {
    Reader.OnError = [](rtl::TReader* R, const String& Message, bool& Handled) {
        (void)Message;
        if (R->ErrorKind() == rtl::TReader::pekUnknownProperty) Handled = true;
    };
}

// The normalized cell selection: the smallest rectangle holding the covering cells of the
// anchor and of the opposite corner.
bool SelectionRect(const TRVTableItemInfo* Table, Integer& Top, Integer& Left, Integer& Bottom, Integer& Right) {
    if (!Table->State().Contains(rvtsSelExists) || Table->FSelStartRow < 0 || Table->FSelStartCol < 0) return false;
    Integer t1, l1, b1, r1, t2, l2, b2, r2;
    if (!RVCoveringCellRect(Table->Rows(), Table->FSelStartRow, Table->FSelStartCol, t1, l1, b1, r1)) return false;
    if (!RVCoveringCellRect(Table->Rows(), Table->FSelStartRow + Table->FSelRowOffs,
            Table->FSelStartCol + Table->FSelColOffs, t2, l2, b2, r2))
        return false;
    Top = std::min(t1, t2);
    Left = std::min(l1, l2);
    Bottom = std::max(b1, b2);
    Right = std::max(r1, r2);
    return true;
}

// The rectangle saved for a cell selection: from the covering cells along the anchor's and the
// opposite corner's rows (top and bottom) and columns (left and right).
bool EdgeSelectionRect(const TRVTableItemInfo* Table, Integer& Top, Integer& Left, Integer& Bottom, Integer& Right) {
    if (!Table->State().Contains(rvtsSelExists) || Table->FSelStartRow < 0 || Table->FSelStartCol < 0) return false;
    const Integer r1 = Table->FSelStartRow, c1 = Table->FSelStartCol;
    const Integer r2 = r1 + Table->FSelRowOffs, c2 = c1 + Table->FSelColOffs;
    if (r2 < 0 || c2 < 0 || std::max(r1, r2) >= Table->RowCount() || std::max(c1, c2) >= Table->ColCount())
        return false;
    Top = Left = std::numeric_limits<Integer>::max();
    Bottom = Right = -1;
    Integer t, l, b, r;
    for (Integer c = std::min(c1, c2); c <= std::max(c1, c2); ++c)
        for (Integer row : {r1, r2})
            if (RVCoveringCellRect(Table->Rows(), row, c, t, l, b, r)) {
                Top = std::min(Top, t);
                Bottom = std::max(Bottom, b);
            }
    for (Integer row = std::min(r1, r2); row <= std::max(r1, r2); ++row)
        for (Integer c : {c1, c2})
            if (RVCoveringCellRect(Table->Rows(), row, c, t, l, b, r)) {
                Left = std::min(Left, l);
                Right = std::max(Right, r);
            }
    return Bottom >= Top && Right >= Left;
}

// A cell counts as selected when its rectangle overlaps the normalized selection.
bool CellSelected(const TRVTableItemInfo* Table, Integer Row, Integer Col) {
    Integer st, sl, sb, sr, t, l, b, r;
    if (!SelectionRect(Table, st, sl, sb, sr) || !RVCoveringCellRect(Table->Rows(), Row, Col, t, l, b, r)) return false;
    return t <= sb && b >= st && l <= sr && r >= sl;
}

TRVColor WithAlpha(TRVColor Color, Byte Alpha) { return (Color & 0x00FFFFFFu) | (static_cast<TRVColor>(Alpha) << 24); }

// Every cell of Rows without items gets the one empty text item a new cell has.
void GiveEmptyCellsAParagraph(TRVTableRows* Rows) {
    for (Integer r = 0; r < Rows->Count(); ++r) {
        TRVTableRow* row = Rows->Get(r);
        for (Integer c = 0; c < row->Count(); ++c)
            if (TRVTableCellData* cell = row->Get(c); cell && cell->ItemCount() == 0) cell->AddNLW(u"", 0, 0, {}, false);
    }
}

// Parses "colwidths=" values: decimal integers (optionally negative) separated by blanks; stops
// at the first token that is not one.
std::vector<Integer> ParseIntegers(const std::string& Text) {
    std::vector<Integer> r;
    size_t i = 0;
    while (i < Text.size()) {
        while (i < Text.size() && Text[i] == ' ') ++i;
        if (i >= Text.size()) break;
        size_t j = i;
        if (Text[j] == '-') ++j;
        const size_t digits = j;
        while (j < Text.size() && Text[j] >= '0' && Text[j] <= '9') ++j;
        if (j == digits || (j < Text.size() && Text[j] != ' ')) break;
        Int64 v = 0;
        for (size_t k = digits; k < j && v <= std::numeric_limits<Integer>::max(); ++k) v = v * 10 + (Text[k] - '0');
        if (v > std::numeric_limits<Integer>::max()) break;
        r.push_back(static_cast<Integer>(Text[i] == '-' ? -v : v));
        i = j;
    }
    return r;
}

}  // namespace

// ---------------------------------------------------------------- pictures

void RVWriteTableBackgroundImg(rtl::TStream* Stream, TRVGraphicFM* Graphic) {
    const String ext16 = Graphic ? RVGetGraphicHandler()->GetGraphicExt(Graphic) : String();
    const std::string ext = rtl::ToUTF8(ext16);
    const int32_t n = static_cast<int32_t>(ext.size());
    Stream->WriteBuffer(&n, 4);
    if (n) Stream->WriteBuffer(ext.data(), n);
    rtl::TMemoryStream bytes;
    if (Graphic) Graphic->SaveToStream(&bytes, false);
    const int32_t size = static_cast<int32_t>(bytes.Size());
    Stream->WriteBuffer(&size, 4);
    if (size) Stream->WriteBuffer(bytes.Memory(), size);
}

std::unique_ptr<TRVGraphicFM> RVReadTableBackgroundImg(rtl::TStream* Stream, TCustomRVData* RVData) {
    const Integer n = Stream->ReadValue<Integer>();
    if (n < 0 || n > Stream->Remaining()) throw rtl::EReadError(rtl::msg::ReadError);
    Stream->Seek(n, rtl::soCurrent);  // the format is recognised from the picture's bytes
    const Integer size = Stream->ReadValue<Integer>();
    if (size < 0 || size > Stream->Remaining()) throw rtl::EReadError(rtl::msg::ReadError);
    if (size == 0) return nullptr;
    TRVRawByteString bytes(static_cast<size_t>(size), '\0');
    Stream->ReadBuffer(bytes.data(), size);
    std::unique_ptr<TRVGraphicFM> g;
    try {
        g = RVCreateGraphicFromBytes(bytes);
    } catch (...) {
        rtl::InputFailureOnly();
        g.reset();
    }
    if (g) return g;
    // A picture that cannot be decoded shows as the placeholder; the table still loads.
    TRVStyle* style = RVData ? RVData->GetRVStyle() : nullptr;
    TRVPictureFM* invalid = style ? style->InvalidPicture() : nullptr;
    if (invalid && invalid->Graphic()) return RVGetGraphicHandler()->Clone(invalid->Graphic());
    return nullptr;
}

// ---------------------------------------------------------------- wrapper components

const rtl::TPropList& TD::PublishedProperties() const {
    static const rtl::TPropList props = rtl::InheritProperties(rtl::TComponent::PublishedProperties(),
        {rtl::ObjectProperty<TD>(u"c", [](const TD* d) { return d->FCell; }, nullptr)});
    return props;
}

const rtl::TPropList& TRVTableSW::PublishedProperties() const {
    static const rtl::TPropList props = rtl::InheritProperties(rtl::TComponent::PublishedProperties(),
        {rtl::ObjectProperty<TRVTableSW>(u"T", [](const TRVTableSW* s) { return s->FTable; }, nullptr)});
    return props;
}

void TRVTableSW::DefineProperties(rtl::TFiler* Filer) {
    TRVTableItemInfo* t = FTable;
    Filer->DefineProperty(u"C",
        [this, t](rtl::TReader* R) {
            if (t->FStreamSaveInfo) t->FStreamSaveInfo->CellWrapper = &FTD;
            t->ReadCells(R);
        },
        [t](rtl::TWriter* W) { t->WriteCells(W); }, true);
    static const char16_t* const names[] = {u"RowVAlign", u"RowPageBreakBefore", u"RowKeepTogether"};
    for (Integer kind = rlVAlign; kind <= rlKeepTogether; ++kind)
        Filer->DefineProperty(names[kind], [t, kind](rtl::TReader* R) { t->ReadRowList(R, kind); },
            [t, kind](rtl::TWriter* W) { t->WriteRowList(W, kind); }, t->HasRowListData(kind));
}

// ---------------------------------------------------------------- defined properties of the table

void TRVTableItemInfo::DefineProperties(rtl::TFiler* Filer) {
    TRVTableStreamSaveInfo* si = FStreamSaveInfo;
    const bool savePictures = si ? si->SavePictures : true;
    Filer->DefineBinaryProperty(u"BackgroundImg",
        [this](rtl::TStream* Stream) {
            std::unique_ptr<TRVGraphicFM> g = RVReadTableBackgroundImg(Stream, FRows->MainRVData());
            SetBackgroundImage_(nullptr, true);
            if (g) SetBackgroundImage_(g.release(), false);
        },
        [this](rtl::TStream* Stream) { RVWriteTableBackgroundImg(Stream, BackgroundImage()); },
        HasBackgroundImage() && savePictures);
    for (Integer i = 0; i < RVTableColorPropertyCount; ++i) {
        const auto prop = static_cast<TRVTableColorProperty>(i);
        Filer->DefineProperty(RVTableColorPropertyName(prop),
            [this, prop](rtl::TReader* R) { SetColor(prop, RVReadColorFromTColor(R)); },
            [this, prop](rtl::TWriter* W) { RVWriteColorAsTColor(FColors[prop], W); },
            FColors[prop] != GetDefaultColorValue(prop));
    }
    bool translucent = false;
    for (TRVColor c : FColors) translucent = translucent || (c != 0 && (c >> 24) != 255);
    Filer->DefineBinaryProperty(u"ColorsOpacity",
        [this](rtl::TStream* Stream) {
            Byte alpha[RVTableColorPropertyCount];
            const Int64 n = std::min<Int64>(Stream->Remaining(), RVTableColorPropertyCount);
            if (n > 0) Stream->ReadBuffer(alpha, static_cast<Integer>(n));
            for (Integer i = 0; i < n; ++i) {
                const auto prop = static_cast<TRVTableColorProperty>(i);
                SetColor(prop, WithAlpha(FColors[i], alpha[i]));
            }
        },
        [this](rtl::TStream* Stream) {
            Byte alpha[RVTableColorPropertyCount];
            for (Integer i = 0; i < RVTableColorPropertyCount; ++i) alpha[i] = static_cast<Byte>(FColors[i] >> 24);
            Stream->WriteBuffer(alpha, RVTableColorPropertyCount);
        },
        translucent);
}

// ---------------------------------------------------------------- the cell list

void TRVTableItemInfo::WriteCells(rtl::TWriter* Writer) {
    TRVTableStreamSaveInfo* si = FStreamSaveInfo;
    if (!si) throw rtl::EWriteError(rtl::msg::WriteError);
    TExportScope busy(this);
    const Integer H = si->SaveHeadingRows ? GetRealHeadingRowCount() : 0;
    const Integer total = H + si->RowCount;
    Writer->WriteInteger(total);
    if (total <= 0) return;
    Writer->WriteInteger(si->ColCount);
    Writer->WriteListBegin();
    TRVTableSW local(this);
    TD* td = &local.FTD;
    const Integer top = si->TopRow, left = si->LeftCol;
    const Integer bottom = top + si->RowCount, right = left + si->ColCount;
    auto writeRow = [&](Integer Row, bool Heading) {
        for (Integer Col = left; Col < right; ++Col) {
            Integer mRow = Row, mCol = Col;
            TRVTableCellData* cell = FRows->Get(Row)->Get(Col);
            if (!cell) {
                cell = FRows->GetMainCell(Row, Col, mRow, mCol);
                if (!cell) continue;
                bool write = false;
                if (si->Part && !Heading) {
                    // A printed part: a cell that starts above the part is written at its first row.
                    write = Row == top && mCol == Col && mRow < Row;
                } else if (!Heading) {
                    // A cell that starts outside the rectangle is written once, at the first
                    // position of the rectangle that it covers.
                    write = (mRow < top || mCol < left) && Row == std::max(mRow, top) && Col == std::max(mCol, left);
                }
                if (!write) continue;
            }
            const Integer colSpan = std::min(cell->ColSpan() + mCol - Col, right - Col);
            const Integer rowSpan = Heading ? cell->RowSpan() : std::min(cell->RowSpan() + mRow - Row, bottom - Row);
            const bool skipContent = si->SelectionOnly && !CellSelected(this, mRow, mCol);
            const bool had = cell->State.Contains(rvstDoNotSaveContent);
            if (skipContent) cell->State.Include(rvstDoNotSaveContent);
            // A printed part's own rows save the page of the printed cell content shown there.
            si->CellPtblRVData = nullptr;
            si->CellPage = 1;
            if (si->Part && !Heading) {
                const TRVTableRVFPart* part = si->Part;
                si->CellPtblRVData = RVPrintedCellAt(part->PrintFmt, mRow * ColCount() + mCol);
                if (Row == part->PartFirstRow && static_cast<size_t>(Col) < part->TopCutLine.size())
                    si->CellPage = part->TopCutLine[static_cast<size_t>(Col)];
            }
            try {
                Writer->WriteInteger(colSpan);
                Writer->WriteInteger(rowSpan);
                td->FCell = cell;
                Writer->WriteComponent(td);
            } catch (...) {
                if (!had) cell->State.Exclude(rvstDoNotSaveContent);
                td->FCell = nullptr;
                si->CellPtblRVData = nullptr;
                throw;
            }
            if (!had) cell->State.Exclude(rvstDoNotSaveContent);
            td->FCell = nullptr;
            si->CellPtblRVData = nullptr;
        }
    };
    for (Integer r = 0; r < H; ++r) writeRow(r, true);
    for (Integer r = top; r < bottom && r < RowCount(); ++r) writeRow(r, false);
    Writer->WriteListEnd();
}

void TRVTableItemInfo::ReadCells(rtl::TReader* Reader) {
    TRVTableStreamSaveInfo* si = FStreamSaveInfo;
    if (!si) throw rtl::EReadError(WrongEndOfCellsList);
    // Cells made for the read start without items; those that read no document get the empty
    // paragraph of a new cell afterwards, also when the read fails.
    auto read = [&]() {
        // The table's temporary state goes: the cell editor (it holds a cell's items), mouse
        // capture, rule dragging, the layout.
        DestroyInplace();
        if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData()))
            if (doc->FCaptureMouseItem == this) doc->FCaptureMouseItem = nullptr;
        FResizingLine.reset();
        DRNo = -1;
        Fmt->Clear();
        Changed();

        const Integer rows = Reader->ReadInteger();
        const bool joining = si->TopRow != 0 || si->LeftCol != 0 || si->NoReset;
        if (rows == 0) {
            // An empty stream empties the table only where the table may be rebuilt.
            if (!joining) FRows->Reset(0, 0);
            si->RowCount = si->ColCount = 0;
            return;
        }
        if (rows < 0) throw rtl::EReadError(WrongEndOfCellsList);
        const Integer cols = Reader->ReadInteger();
        // Rows without columns are what deleting every column leaves (the builders allow it), and
        // the writer writes them so: read back as they are.
        if (cols < 0) throw rtl::EReadError(WrongEndOfCellsList);
        // Every cell needs a few bytes: counts that the rest of the stream cannot hold are refused
        // before anything is built (computed in 64 bits, both counts being 32-bit values; a row
        // without cells counts as one, so that a row count alone cannot ask for more rows than
        // the stream could describe either).
        const Int64 cells = static_cast<Int64>(rows) * std::max<Integer>(cols, 1);
        if (cells > CellsAlwaysAllowed && cells > Reader->Remaining() / MinBytesPerCell)
            throw rtl::EReadError(WrongEndOfCellsList);
        if (joining) {
            if (RowCount() < static_cast<Int64>(si->TopRow) + rows || ColCount() < static_cast<Int64>(si->LeftCol) + cols)
                throw rtl::EReadError(WrongEndOfCellsList);
        } else {
            FRows->Reset(rows, cols);
        }
        Reader->ReadListBegin();
        si->RowCount = rows;
        si->ColCount = cols;
        // The reader notifies every TD record it read after the whole stream: the root's TD must
        // outlive the read, so a TD of our own serves only a cell list read on its own.
        std::optional<TRVTableSW> local;
        TD* td = si->CellWrapper;
        if (!td) td = &local.emplace(this).FTD;
        const Integer top = si->TopRow, left = si->LeftCol;
        for (Integer r = top; r < top + rows; ++r)
            for (Integer c = left; c < left + cols; ++c) {
                TRVTableCellData* cell = FRows->Get(r)->Get(c);
                if (!cell) continue;
                if (Reader->EndOfList()) throw rtl::EReadError(WrongEndOfCellsList);
                Integer colSpan = Reader->ReadInteger();
                Integer rowSpan = Reader->ReadInteger();
                // Spans never reach outside the rectangle being read.
                colSpan = std::min(colSpan, left + cols - c);
                rowSpan = std::min(rowSpan, top + rows - r);
                try {
                    if (colSpan < 1 || rowSpan < 1) throw rtl::EReadError(WrongEndOfCellsList);
                    FRows->MergeCells(r, c, colSpan, rowSpan, true, true, false);
                    td->FCell = cell;
                    cell->ResetProperties();
                    // A cell of a grid made for this read is empty until its record fills it.
                    si->UntouchedCell = joining ? nullptr : cell;
                    Reader->ReadComponent(td);
                    si->UntouchedCell = nullptr;
                    ++td->FCellCount;
                } catch (...) {
                    // One failing cell ends the reading; the cells read so far stay.
                    si->LoadResult = false;
                    td->FCell = nullptr;
                    throw;
                }
                td->FCell = nullptr;
            }
        if (!Reader->EndOfList()) throw rtl::EReadError(WrongEndOfCellsList);
        Reader->ReadListEnd();
    };
    si->MakingCellsToRead = true;
    try {
        read();
    } catch (...) {
        si->MakingCellsToRead = false;
        si->UntouchedCell = nullptr;
        GiveEmptyCellsAParagraph(FRows.get());
        throw;
    }
    si->MakingCellsToRead = false;
    GiveEmptyCellsAParagraph(FRows.get());
}

// ---------------------------------------------------------------- the row lists

bool TRVTableItemInfo::HasRowListData(Integer Kind) const {
    TRVTableStreamSaveInfo* si = FStreamSaveInfo;
    if (!si) return false;
    auto nonDefault = [&](Integer r) {
        if (r < 0 || r >= RowCount()) return false;
        const TRVTableRow* row = FRows->Get(r);
        switch (Kind) {
        case rlVAlign: return row->VAlign() != rvcTop;
        case rlPageBreakBefore: return row->PageBreakBefore();
        default: return row->KeepTogether();
        }
    };
    const Integer H = si->SaveHeadingRows ? GetRealHeadingRowCount() : 0;
    for (Integer r = 0; r < H; ++r)
        if (nonDefault(r)) return true;
    for (Integer r = si->TopRow; r < si->TopRow + si->RowCount; ++r)
        if (nonDefault(r)) return true;
    return false;
}

void TRVTableItemInfo::WriteRowList(rtl::TWriter* Writer, Integer Kind) {
    TRVTableStreamSaveInfo* si = FStreamSaveInfo;
    if (!si) throw rtl::EWriteError(rtl::msg::WriteError);
    auto writeRow = [&](Integer r) {
        const TRVTableRow* row = r >= 0 && r < RowCount() ? FRows->Get(r) : nullptr;
        switch (Kind) {
        case rlVAlign: Writer->WriteInteger(row ? row->VAlign() : rvcTop); break;
        case rlPageBreakBefore: Writer->WriteBoolean(row && row->PageBreakBefore()); break;
        default: Writer->WriteBoolean(row && row->KeepTogether()); break;
        }
    };
    Writer->WriteListBegin();
    const Integer H = si->SaveHeadingRows ? GetRealHeadingRowCount() : 0;
    for (Integer r = 0; r < H; ++r) writeRow(r);
    for (Integer r = si->TopRow; r < si->TopRow + si->RowCount; ++r) writeRow(r);
    Writer->WriteListEnd();
}

void TRVTableItemInfo::ReadRowList(rtl::TReader* Reader, Integer Kind) {
    TRVTableStreamSaveInfo* si = FStreamSaveInfo;
    Reader->ReadListBegin();
    Integer i = 0;
    while (!Reader->EndOfList()) {
        const Integer r = (si ? si->TopRow : 0) + i;
        const bool use = si && i < si->RowCount && r >= 0 && r < RowCount();
        if (Kind == rlVAlign) {
            const Integer v = Reader->ReadInteger();
            if (use && v >= rvcTop && v <= rvcVDefault) FRows->Get(r)->SetVAlign(static_cast<TRVCellVAlign>(v));
        } else {
            const bool v = Reader->ReadBoolean();
            if (use) {
                if (Kind == rlPageBreakBefore)
                    FRows->Get(r)->SetPageBreakBefore(v);
                else
                    FRows->Get(r)->SetKeepTogether(v);
            }
        }
        ++i;
    }
    Reader->ReadListEnd();
}

// ---------------------------------------------------------------- stream operations

void TRVTableItemInfo::SaveToStream(rtl::TStream* Stream) { SaveRowsToStream(Stream, 0, RowCount(), false); }

void TRVTableItemInfo::SaveRowsToStream(rtl::TStream* Stream, Integer Index, Integer Count, bool FragmentOnly) {
    SaveRectangleToStream(Stream, Index, 0, Count, ColCount(), false, FragmentOnly);
}

void TRVTableItemInfo::SaveRectangleToStream(rtl::TStream* Stream, Integer TopRow, Integer LeftCol,
    Integer ARowCount, Integer AColCount, bool SelectionOnly, bool FragmentOnly) {
    if (FStreamSaveInfo) throw ERodoVudaError(StreamOperationBusy);
    if (TopRow < 0 || LeftCol < 0 || ARowCount < 0 || AColCount < 0 || TopRow + ARowCount > RowCount() ||
        LeftCol + AColCount > ColCount())
        RVRaiseInvalidRowCol();
    TSaveInfoScope scope(this);
    TRVTableStreamSaveInfo& si = scope.Own;
    si.TopRow = TopRow;
    si.LeftCol = LeftCol;
    si.RowCount = ARowCount;
    si.ColCount = AColCount;
    si.SelectionOnly = SelectionOnly;
    si.SavePictures = OptionsOf(FRows->MainRVData()).Contains(rvfoSavePicturesBody);
    const bool hadFragment = FState.Contains(rvtsSavingFragment);
    if (FragmentOnly) FState.Include(rvtsSavingFragment);
    try {
        TRVTableSW sw(this);
        rtl::TWriter writer(Stream, 4096);
        writer.WriteDescendent(&sw, nullptr);
    } catch (...) {
        if (!hadFragment) FState.Exclude(rvtsSavingFragment);
        throw;
    }
    if (!hadFragment) FState.Exclude(rvtsSavingFragment);
}

void TRVTableItemInfo::LoadFromStream(rtl::TStream* Stream) { LoadFromStreamEx(Stream, 0, 0, true); }

void TRVTableItemInfo::LoadFromStreamEx(rtl::TStream* Stream, Integer StartRow, Integer StartCol, bool AllowReset) {
    if (FStreamSaveInfo) throw ERodoVudaError(StreamOperationBusy);
    if (StartRow < 0 || StartCol < 0) RVRaiseInvalidRowCol();
    TSaveInfoScope scope(this);
    TRVTableStreamSaveInfo& si = scope.Own;
    si.TopRow = StartRow;
    si.LeftCol = StartCol;
    si.RowCount = si.ColCount = 0;
    si.NoReset = !AllowReset;
    TUseUnitsScope units(FRows->MainRVData());
    try {
        TRVTableSW sw(this);
        rtl::TReader reader(Stream, 4096);
        SkipUnknownProperties(reader);
        reader.ReadRootComponent(&sw);
    } catch (...) {
        RVAssertTableGrid(FRows.get());
        throw;
    }
    RVAssertTableGrid(FRows.get());
}

// ---------------------------------------------------------------- copying

void TRVTableItemInfo::Assign(const rtl::TPersistent* Source) {
    TRVFullLineItemInfo::Assign(Source);
    auto* src = const_cast<TRVTableItemInfo*>(dynamic_cast<const TRVTableItemInfo*>(Source));
    if (!src || src == this) return;
    DeleteProtect = src->DeleteProtect;
    Hidden = src->Hidden;
    ItemText = src->ItemText;
    AssignProperties(src);
    SetVisibleBorders(src->VisibleBorders());
    // The grid with the cells' properties and documents travels through the table's stream,
    // pictures included.
    rtl::TMemoryStream mem;
    {
        if (src->FStreamSaveInfo) throw ERodoVudaError(StreamOperationBusy);
        TSaveInfoScope scope(src);
        scope.Own.SavePictures = true;
        TRVTableSW sw(src);
        rtl::TWriter writer(&mem, 4096);
        writer.WriteDescendent(&sw, nullptr);
    }
    mem.SetPosition(0);
    LoadFromStream(&mem);
    Changed();
}

// ---------------------------------------------------------------- the RVF record

Integer TRVTableItemInfo::GetRVFExtraPropertyCount() const {
    return TRVFullLineItemInfo::GetRVFExtraPropertyCount() + (FBackgroundImageFileName.empty() ? 0 : 1);
}

void TRVTableItemInfo::SaveRVFExtraProperties(rtl::TStream* Stream) {
    TRVFullLineItemInfo::SaveRVFExtraProperties(Stream);
    if (!FBackgroundImageFileName.empty()) RVWriteExtraStrProperty(Stream, rvespImageFileName, FBackgroundImageFileName);
}

bool TRVTableItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty Prop, TRVUnicodeString& Value) {
    if (Prop == rvespImageFileName) {
        Value = FBackgroundImageFileName;
        return true;
    }
    return TRVFullLineItemInfo::GetExtraStrProperty(Prop, Value);
}

bool TRVTableItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value) {
    if (Prop == rvespImageFileName) {
        FBackgroundImageFileName = Value;
        return true;
    }
    return TRVFullLineItemInfo::SetExtraStrProperty(Prop, Value);
}

bool TRVTableItemInfo::SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) {
    if (PropName != "colwidths") return false;
    std::vector<Integer> v = ParseIntegers(rtl::ToUTF8(Value));
    auto stored = std::make_unique<TRVTableStoredColWidths>();
    if (v.size() >= 1) stored->ppxDevice = v[0];
    if (v.size() >= 2) stored->TableWidth = v[1];
    for (size_t i = 2; i < v.size(); ++i) stored->ColWidths.Add(v[i]);
    FStoredColWidths = std::move(stored);
    Changed();
    return true;
}

void TRVTableItemInfo::SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
    const TRVRawByteString& Name, bool ForceSameAsPrev) {
    (void)ItemNo; (void)Name; (void)ForceSameAsPrev;
    DoSaveRVF(Stream, ARVData, AParaNo, false, nullptr);
}

void TRVTableItemInfo::SaveRVFSelection(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo) {
    (void)ItemNo;
    DoSaveRVF(Stream, ARVData, AParaNo, true, nullptr);
}

void TRVTableItemInfo::DoSaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer AParaNo, bool SelectionOnly,
    const TRVTableRVFPart* Part) {
    const TRVFOptions options = OptionsOf(ARVData);
    const bool binary = options.Contains(rvfoSaveBinary);
    const bool pictures = options.Contains(rvfoSavePicturesBody);
    // The stream is made first, so that a failure leaves no partial record behind.
    TRVMemoryStream data;
    {
        TSaveInfoScope scope(this);
        TRVTableStreamSaveInfo& si = scope.Own;
        si.SavePictures = pictures;
        if (Part) {
            si.SaveHeadingRows = true;
            si.Part = Part;
            si.TopRow = std::clamp(Part->FirstRow, 0, RowCount());
            si.RowCount = std::clamp(Part->RowCount, 0, RowCount() - si.TopRow);
        }
        if (SelectionOnly) {
            si.SelectionOnly = true;
            Integer top = 0, left = 0, bottom = -1, right = -1;
            if (EdgeSelectionRect(this, top, left, bottom, right)) {
                si.TopRow = top;
                si.LeftCol = left;
                si.RowCount = bottom - top + 1;
                si.ColCount = right - left + 1;
            }
        }
        TRVTableSW sw(this);
        rtl::TWriter writer(&data, 4096);
        writer.WriteDescendent(&sw, nullptr);
    }
    const Integer lines = GetRVFExtraPropertyCount() + 3 + (Part ? 1 : 0);
    SaveRVFHeaderLine(Stream, ARVData, lines, AParaNo, false, binary ? 2 : 0);
    RVWriteLine(Stream, RVEncodeStringField(ItemText));
    SaveRVFExtraProperties(Stream);
    if (Part) {
        std::string line = "colwidths=" + std::to_string(Part->ppxDevice) + " " +
                           std::to_string(static_cast<long long>(std::nearbyint(Part->TableWidth)));
        for (TRVCoord w : Part->ColWidths) line += " " + std::to_string(static_cast<long long>(std::nearbyint(w)));
        RVWriteLine(Stream, line);
    }
    RVWriteLine(Stream, pictures ? "1" : "2");
    if (binary)
        RVWriteStreamBlock(&data, Stream);
    else
        RVWriteLine(Stream, RVEncodeStreamToHex(&data));
}

bool TRVTableItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType,
    Integer LineNo, Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState,
    bool UTF8Strings, bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) {
    if (LineNo == 0) {
        Name = s;
        FRVFReadType = static_cast<Integer>(ReadType);
        // A record too short for its mode line and component block is damaged.
        return LineCount >= 3;
    }
    if (LineCount - LineNo == 2) {
        if (static_cast<Integer>(ReadType) == 2) ReadMode = rmBeforeBinary;
        if (s == "2") {
            if (FRVFReadType == 0) FRVFReadType = 4;
            else if (FRVFReadType == 2) FRVFReadType = 5;
        }
        return true;
    }
    if (LineCount - LineNo != 1)
        return TRVFullLineItemInfo::ReadRVFLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState,
            UTF8Strings, UTF8Complete, AssStyleNameUsed, PixelsPerInch);
    ReadState = rstSkip;
    const Integer rt = FRVFReadType;
    TRVRawByteString decoded;
    if (rt == 0 || rt == 4) {
        if (!RVDecodeHexToString(s, decoded)) return false;
    } else if (rt != 2 && rt != 5) {
        return false;
    }
    // The component block is read where it lies (the binary line itself, or its decoded hex).
    const TRVRawByteString& bytes = rt == 0 || rt == 4 ? decoded : s;
    bool ok = false;
    // A table read from its record is not in a document yet: the cells' questions for the
    // table's place there (markers, sequences, print fields, asked while every cell's document
    // is read) answer "none" without searching the document's items, which would make reading
    // a document with many tables quadratic in its length.
    struct TNotPlaced {
        Integer& No;
        bool Active;
        ~TNotPlaced() {
            if (Active) No = -1;
        }
    } notPlaced{CachedItemNo, !FState.Contains(rvtsInserted)};
    if (notPlaced.Active) CachedItemNo = RVTableItemNoWhileReadAsNew;
    try {
        TSaveInfoScope scope(this);
        rtl::TMemoryViewStream stream(bytes.data(), static_cast<Int64>(bytes.size()));
        TRVTableSW sw(this);
        rtl::TReader reader(&stream, 4096);
        SkipUnknownProperties(reader);
        reader.ReadRootComponent(&sw);
        ok = scope.Own.LoadResult;
    } catch (...) {
        rtl::InputFailureOnly(rtl::ifxListErrors);
        ok = false;
    }
    RVAssertTableGrid(FRows.get());
    // Stored column widths are used only with a resolution and one width per column.
    if (FStoredColWidths && (FStoredColWidths->ppxDevice <= 0 || FStoredColWidths->ColWidths.Count() != ColCount()))
        FStoredColWidths.reset();
    if (ok && ARVData && (rt == 4 || rt == 5)) {
        // The pictures were not saved inside: the application supplies them (the item text is
        // only handed over as the picture's name).
        TCustomRVData* root = ARVData ? ARVData->GetAbsoluteRootData() : nullptr;
        TRVDataRootEvents* events = root ? root->GetRootEvents() : nullptr;
        if (events) {
            auto take = [&](TRVGraphicFM* g, TRVTableCellData* Cell) {
                std::unique_ptr<TRVGraphicFM> owned(g);
                if (!owned) return;
                if (Cell)
                    Cell->SetBackgroundImage(owned.get());
                else
                    SetBackgroundImage(owned.get());
            };
            take(events->RVFPictureNeeded(RVDecodeStringField(Name, UTF8Strings, ARVData->GetDefaultCodePage()), this, -1,
                     -1),
                nullptr);
            for (Integer r = 0; r < RowCount(); ++r)
                for (Integer c = 0; c < ColCount(); ++c)
                    if (TRVTableCellData* cell = FRows->Get(r)->Get(c))
                        take(events->RVFPictureNeeded(TRVUnicodeString(), this, r, c), cell);
        }
    }
    return ok;
}

// ---------------------------------------------------------------- loading

void TRVTableItemInfo::BeforeLoading(TRVLoadFormat FileFormat) {
    TRVFullLineItemInfo::BeforeLoading(FileFormat);
    if (FileFormat != rvlfText && FileFormat != rvlfMarkdown && FileFormat != rvlfURL) FState.Exclude(rvtsJustCreated);
}

void TRVTableItemInfo::AfterLoading(TRVLoadFormat FileFormat) {
    TRVFullLineItemInfo::AfterLoading(FileFormat);
    AfterLoadingEx(FileFormat, 0, RowCount());
}

void TRVTableItemInfo::AfterLoadingEx(TRVLoadFormat FileFormat, Integer FirstRow, Integer ARowCount) {
    const Integer last = std::min(RowCount(), FirstRow + ARowCount);
    for (Integer r = std::max(FirstRow, 0); r < last; ++r)
        for (Integer c = 0; c < ColCount(); ++c)
            if (TRVTableCellData* cell = FRows->Get(r)->Get(c)) {
                TCustomRVData* doc = cell->GetRVData();
                for (Integer i = 0; i < doc->ItemCount(); ++i) doc->GetItem(i)->AfterLoading(FileFormat);
            }
}
