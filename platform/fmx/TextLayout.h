// The framework's text layout: one line of text in one font and colour, placed at a top-left
// point inside a maximal size, never wrapped. It answers the text's rectangle, the rectangles
// of a character range (one per visual run), the caret position at a point, how much of the
// text fits a width, and draws itself.
//
// Every answer comes from the text's shaped form (TShapedText): the text is shaped once, the
// visual extent of each of the shaper's clusters (a character with its marks, a ligature's
// share, a flag, a conjunct) is kept with running sums of their widths, and each question is
// read from those in one pass. Shaped runs are kept in a cache shared by the whole process, so
// a repeated word is never shaped again (see ShapeText).
//
// Positions are 0-based UTF-16 indices. Measuring happens at the fonts' fixed 96 dpi (see
// Font.h), so a layout measures the same whatever canvas it is drawn on.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "fmx/Font.h"
#include "fmx/Types.h"
#include "rtl/Classes.h"

namespace fmx {

class TCanvas;
struct TGlyphFace;  // a face glyphs are drawn in (known only inside the platform layer)

// Glyphs of one font, in visual order, as shaped: where each stands relative to the left edge
// and the baseline of the text.
struct TShapedGlyphs {
    std::shared_ptr<const TGlyphFace> Face;
    std::vector<uint32_t> Glyphs;
    std::vector<float> X;
    std::vector<float> Y;
};

// The shaped geometry of one text, shared and never changed once made.
struct TShapeData {
    // Per UTF-16 unit.
    enum : uint8_t {
        ClusterStart = 1,  // a cluster of the shaper starts here
        CleanCut = 2,      // the text from here on shapes exactly as it does inside this text
        SafeBreak = 4,     // the text before and the text from here on, each shaped alone, give
                           // exactly the glyphs and advances they have inside this text
        SafeEnd = 8,       // the text before, shaped alone, gives exactly the glyphs and advances
                           // it has inside this text (and so does any piece before it that
                           // starts at a safe break or clean cut)
    };
    String Text;
    uint64_t FontId = 0;
    bool RightToLeft = false;
    bool HasRTL = false;     // some unit has a right-to-left direction
    bool MultiLine = false;  // line separators put parts of the text on further lines
    float Width = 0;         // the advance of the text (of its widest line)
    float Height = 0;        // ascent + descent (of all lines together)
    float Ascent = 0;        // of the first line
    // Per unit: the flags above and the visual extent, relative to the left edge of the text
    // (of its own line), of the cluster the unit belongs to.
    std::vector<uint8_t> Flags;
    std::vector<float> Left;
    std::vector<float> Right;
    // Length + 1 running sums in logical order: Advance[i] is the width of the clusters that
    // start before unit i (a cluster that unit i is inside of included).
    std::vector<double> Advance;
    // The glyphs that draw the text, when Drawable (text shaped by the platform's own shaper;
    // other text is drawn by a layout of its own).
    bool Drawable = false;
    std::vector<TShapedGlyphs> Glyphs;
};

// Shaped text as it is kept (in the cache and by the views of it): a TShapeData packed into
// one block of memory, never changed once made. Per UTF-16 unit it holds the unit, its flags
// and its cluster's extent; the running sums are kept at every 16th unit only and the sums in
// between added up from the extents on demand (exactly as they were summed when the text was
// shaped); glyph ids are 16-bit and vertical offsets are kept only when some glyph has one.
// Most text (a run of one direction whose clusters follow each other, each starting where the
// one before it ends, all at whole 1/64 px) is kept in a compact form: per cluster only its
// width in 1/64 px (16 bits), its left edge being the running sum before it; and when its
// glyphs stand one at each cluster's left edge (words of the other direction included), no
// glyph position is kept either, nor, in text of one direction whose glyphs are those their
// characters map to, any glyph id. Each is taken only where every answer it gives is exactly
// the one the full form would give.
// Counted references (AddRef, Release) keep it; it may be made on any thread.
class TPackedShape {
public:
    // Every AdvanceStep units a running sum is kept.
    static constexpr std::size_t AdvanceStep = 16;
    // A packed copy of D (whose running sums FinishShape has made), with no reference yet.
    static TPackedShape* Make(const TShapeData& D);
    TPackedShape(const TPackedShape&) = delete;
    TPackedShape& operator=(const TPackedShape&) = delete;

    void AddRef() const { FRefs.fetch_add(1, std::memory_order_relaxed); }
    void Release() const {
        if (FRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy(this);
    }

    std::size_t Length() const { return FLength; }
    std::u16string_view Text() const { return {TextUnits(), FLength}; }
    uint64_t FontId() const { return FFontId; }
    bool RightToLeft() const { return FBits & bRightToLeft; }
    bool HasRTL() const { return FBits & bHasRTL; }
    bool MultiLine() const { return FBits & bMultiLine; }
    bool Drawable() const { return FBits & bDrawable; }
    float Width() const { return FWidth; }
    float Height() const { return FHeight; }
    float Ascent() const { return FAscent; }
    uint8_t Flags(std::size_t I) const { return FlagUnits()[I]; }
    float Left(std::size_t I) const {
        if (!(FBits & bCompact)) return Lefts()[I];
        const std::size_t c = ClusterOf(I);
        if (FBits & bDirectionRuns) return RunEdge(RunOf(c), Advance(c), Widths()[c], false);
        return float(Advance(c));
    }
    float Right(std::size_t I) const {
        if (!(FBits & bCompact)) return Rights()[I];
        const std::size_t c = ClusterOf(I);
        if (FBits & bDirectionRuns) return RunEdge(RunOf(c), Advance(c), Widths()[c], true);
        return float(Advance(c)) + float(Widths()[c]) * (1.0f / 64);
    }
    // The running sum before unit I (0 <= I <= Length): TShapeData::Advance[I].
    double Advance(std::size_t I) const {
        const std::size_t c = I / AdvanceStep;
        double s = Sums()[c];
        const uint8_t* f = FlagUnits();
        if (FBits & bCompact) {
            const uint16_t* w = Widths();
            for (std::size_t k = c * AdvanceStep; k < I; ++k)
                if (f[k] & TShapeData::ClusterStart) s += double(w[k]) * (1.0 / 64);
            return s;
        }
        const float* l = Lefts();
        const float* r = Rights();
        for (std::size_t k = c * AdvanceStep; k < I; ++k)
            if (f[k] & TShapeData::ClusterStart) s += std::max(0.0f, r[k] - l[k]);
        return s;
    }
    // The width that the cluster starting at unit I adds to the running sums.
    double ClusterAdvance(std::size_t I) const {
        if (FBits & bCompact) return double(Widths()[I]) * (1.0 / 64);
        return std::max(0.0f, Rights()[I] - Lefts()[I]);
    }
    // Whether the compact form is kept, and whether the glyph positions are read back from the
    // clusters' edges instead of being kept (for tests).
    bool Compact() const { return FBits & bCompact; }
    bool GlyphsFromClusters() const { return FBits & bXFromClusters; }
    // Whether the glyph ids are read back from the text (each cluster one character drawn as
    // the glyph its face's character map gives it) instead of being kept (for tests).
    bool GlyphIdsFromText() const { return FBits & bIdsFromText; }
    // The largest I with Advance(I) - Advance(From) <= Limit (From <= I <= Length).
    std::size_t LastWithin(std::size_t From, double Limit) const;
    // The bytes of the block.
    std::size_t Bytes() const { return FBytes; }
    // An unpacked copy (its glyphs only, or everything).
    std::vector<TShapedGlyphs> UnpackGlyphs() const;
    TShapeData Unpack() const;

private:
    enum : uint16_t { bRightToLeft = 1, bHasRTL = 2, bMultiLine = 4, bDrawable = 8, bHasY = 16, bCompact = 32,
                      bXFromClusters = 64, bDirectionRuns = 128, bIdsFromText = 256 };
    // A run of clusters of one direction in the compact form of text whose directions mix:
    // its clusters stand one after another from Anchor (the left edge of its first cluster,
    // or for a right-to-left run its right edge) in the direction of the run, each as wide as
    // the running sums say.
    struct TDirectionRun {
        uint32_t First;  // its first unit
        uint32_t RightToLeft;
        double Anchor;
        double FirstAdvance;  // the running sum before First
    };
    // The left or right edge of the cluster whose running sum before it is Before and whose
    // width is Width / 64 px, in run R.
    static float RunEdge(const TDirectionRun& R, double Before, uint16_t Width, bool RightEdge) {
        const double off = Before - R.FirstAdvance, w = double(Width) * (1.0 / 64);
        if (!R.RightToLeft) return float(RightEdge ? R.Anchor + off + w : R.Anchor + off);
        return float(RightEdge ? R.Anchor - off : R.Anchor - off - w);
    }
    static constexpr std::size_t MaxDirectionRuns = 255;
    // In the compact form, clusters of at most this many units (a unit's cluster is found by
    // walking back to its start).
    static constexpr std::size_t MaxCompactCluster = 32;
    struct TRunHead;
    TPackedShape() = default;
    static bool CanPackCompactly(const TShapeData& D, std::vector<TDirectionRun>& Runs);
    static bool GlyphsAtClusters(const TShapeData& D, std::size_t Glyphs, bool ByPlace);
    static bool GlyphsAreNominal(const TShapeData& D);
    static void Destroy(const TPackedShape* P);
    const char* Base() const { return reinterpret_cast<const char*>(this); }
    const double* Sums() const { return reinterpret_cast<const double*>(Base() + sizeof(TPackedShape)); }
    const float* Lefts() const {
        return reinterpret_cast<const float*>(Base() + sizeof(TPackedShape) + (FLength / AdvanceStep + 1) * sizeof(double));
    }
    const float* Rights() const { return Lefts() + FLength; }
    // The compact form's widths, per unit (those of cluster starts are read), where the full
    // form's extents would be.
    const uint16_t* Widths() const { return reinterpret_cast<const uint16_t*>(Lefts()); }
    const TDirectionRun* DirectionRuns() const {
        const std::size_t at = (reinterpret_cast<const char*>(Widths() + FLength) - Base() + alignof(double) - 1) /
                               alignof(double) * alignof(double);
        return reinterpret_cast<const TDirectionRun*>(Base() + at);
    }
    // The direction run that unit I (a cluster start) belongs to.
    const TDirectionRun& RunOf(std::size_t I) const {
        const TDirectionRun* r = DirectionRuns();
        std::size_t lo = 0, hi = FDirectionRunCount - 1;
        while (lo < hi) {
            const std::size_t mid = (lo + hi + 1) / 2;
            if (r[mid].First <= I)
                lo = mid;
            else
                hi = mid - 1;
        }
        return r[lo];
    }
    std::size_t ClusterOf(std::size_t I) const {
        const uint8_t* f = FlagUnits();
        while (I > 0 && !(f[I] & TShapeData::ClusterStart)) --I;
        return I;
    }
    const Char* TextUnits() const { return reinterpret_cast<const Char*>(Base() + FTextAt); }
    const uint8_t* FlagUnits() const { return reinterpret_cast<const uint8_t*>(Base() + FFlagsAt); }

    mutable std::atomic<uint32_t> FRefs{0};
    uint32_t FLength = 0;
    uint64_t FFontId = 0;
    float FWidth = 0, FHeight = 0, FAscent = 0;
    uint32_t FBytes = 0;
    uint32_t FTextAt = 0, FFlagsAt = 0, FRunsAt = 0, FGlyphsAt = 0;
    uint32_t FGlyphCount = 0;
    uint32_t FRunCount = 0;
    uint16_t FBits = 0;
    uint8_t FDirectionRunCount = 0;
};

// A counted reference to a packed shaped text.
class TPackedShapeRef {
public:
    TPackedShapeRef() = default;
    explicit TPackedShapeRef(const TPackedShape* P) : FP(P) {
        if (FP) FP->AddRef();
    }
    TPackedShapeRef(const TPackedShapeRef& O) : FP(O.FP) {
        if (FP) FP->AddRef();
    }
    TPackedShapeRef(TPackedShapeRef&& O) noexcept : FP(O.FP) { O.FP = nullptr; }
    TPackedShapeRef& operator=(TPackedShapeRef O) noexcept {
        std::swap(FP, O.FP);
        return *this;
    }
    ~TPackedShapeRef() {
        if (FP) FP->Release();
    }
    const TPackedShape* get() const { return FP; }
    const TPackedShape* operator->() const { return FP; }
    const TPackedShape& operator*() const { return *FP; }
    explicit operator bool() const { return FP != nullptr; }
    bool operator==(const TPackedShapeRef& O) const { return FP == O.FP; }
    bool operator==(std::nullptr_t) const { return FP == nullptr; }

private:
    const TPackedShape* FP = nullptr;
};

// A view of shaped text: the whole of a packed shaped text, or a piece of it that starts at a
// clean cut and runs to its end (the rest of a paragraph shapes as the paragraph's tail).
class TShapedText {
public:
    TShapedText() = default;
    TShapedText(TPackedShapeRef Data, Integer Begin, Integer Length, float Shift)
        : FData(std::move(Data)), FBegin(Begin), FLength(Length), FShift(Shift) {}

    bool IsAssigned() const { return FData != nullptr; }
    // Whether the view is the whole of its data (not the tail of a longer text).
    bool IsWhole() const { return FBegin == 0 && std::size_t(FLength) == FData->Length(); }
    const TPackedShape& Packed() const { return *FData; }
    // An unpacked copy of the whole shaped text (for tests; a copy each time).
    TShapeData Data() const { return FData->Unpack(); }
    Integer Length() const { return FLength; }
    // The advance width of the text.
    float Width() const;
    float Height() const { return FData->Height(); }
    float Ascent() const { return FData->Ascent(); }
    bool MultiLine() const { return FData->MultiLine(); }
    bool HasRTL() const { return FData->HasRTL(); }
    bool RightToLeft() const { return FData->RightToLeft(); }
    // One line with no right-to-left unit: x grows with the logical position.
    bool IsSimple() const { return !FData->MultiLine() && !FData->HasRTL() && !FData->RightToLeft(); }
    bool IsClusterStart(Integer I) const {
        return I == 0 || I == FLength || (FData->Flags(std::size_t(FBegin + I)) & TShapeData::ClusterStart);
    }
    // The visual extent of the cluster that unit I belongs to, from the text's left edge.
    float ClusterLeft(Integer I) const { return FData->Left(std::size_t(FBegin + I)) + FShift; }
    float ClusterRight(Integer I) const { return FData->Right(std::size_t(FBegin + I)) + FShift; }
    // The width of the clusters that start before unit I (0 <= I <= Length).
    double AdvanceBefore(Integer I) const {
        return FData->Advance(std::size_t(FBegin + I)) - (FBegin ? FData->Advance(std::size_t(FBegin)) : 0.0);
    }
    // Whether the text from unit I on shapes exactly as it does inside this text (0 < I <
    // Length; see TShapeData::CleanCut): the text before I then measures, with the unit at I
    // after it, as it does here.
    bool IsCleanCut(Integer I) const {
        return I >= 2 && I < FLength && (FData->Flags(std::size_t(FBegin + I)) & TShapeData::CleanCut);
    }
    // Whether a piece of the text may end before unit I (0 <= I <= Length) and measure, shaped on
    // its own, what the running sums give it: a safe break, or a unit the text before which
    // shapes alone as it does here (see TShapeData::SafeEnd).
    bool IsSafeEnd(Integer I) const {
        const std::size_t p = std::size_t(FBegin + I);
        return p == 0 || p == FData->Length() || (FData->Flags(p) & (TShapeData::SafeBreak | TShapeData::SafeEnd));
    }
    // Whether the pieces of the text on either side of unit I (0 <= I <= Length), each shaped on
    // its own, give exactly the glyphs and advances they have inside this text (the ends of the
    // text always do): the width of a piece between two such units is then the difference of
    // their running sums.
    bool IsSafeBreak(Integer I) const {
        const std::size_t p = std::size_t(FBegin + I);
        return p == 0 || p == FData->Length() || (FData->Flags(p) & TShapeData::SafeBreak);
    }
    // Where the view starts in its packed text, and how far its x is moved from the packed
    // text's (a piece drawn from a longer text's glyphs moves them by the same).
    Integer Begin() const { return FBegin; }
    float Shift() const { return FShift; }
    // The first cluster start at or after I, and the last at or before I.
    Integer NextClusterStart(Integer I) const;
    Integer PrevClusterStart(Integer I) const;
    // How many leading units take at most Width together (whole clusters only).
    Integer FitCount(float Width) const;

private:
    TPackedShapeRef FData;
    Integer FBegin = 0;
    Integer FLength = 0;
    float FShift = 0;
};

// The shaped form of Text in Font, read in the given reading direction. Answered from a cache
// of at most 65,536 runs (and about 2 million units) that evicts the least recently used run;
// the rest of a recently shaped paragraph is answered from the paragraph. The cache belongs to
// the UI thread and is emptied when the installed fonts change (ClearFontCaches).
TShapedText ShapeText(const TFont& Font, std::u16string_view Text, bool RightToLeft);

// The shaped form of the piece Whole[Begin, Begin + Length) read from the shaped text of Whole,
// without shaping the piece, where that is exactly what shaping the piece alone gives: Whole
// (or its rest from a place at or before Begin, which line formatting shapes where a run
// continues a line) was shaped in Font and direction before and is still held (by the
// shaped-text cache, or by a TShapeKeeping that lives), is of one line and left to right, its
// glyphs stand one at
// each of its clusters, the piece starts at 0, a clean cut or a safe break and ends at the end, a
// safe break or a safe end, and neither a tab nor a control that only a layout of its own
// measures lies in it. Otherwise an unassigned view (the caller shapes the piece as before).
// A view of a piece is drawn by TTextLayout from Whole's glyphs (SetShape). UI thread.
TShapedText ShapedPiece(const TFont& Font, std::u16string_view Whole, std::size_t Begin, std::size_t Length,
                        bool RightToLeft);

// Whether ShapedPiece answers at all (true by default); tests turn it off to compare with the
// pieces shaped on their own.
void SetShapedPiecesEnabled(bool Enabled);

// Keeps the shaped text of a print job for its drawing (UI thread; nested objects count as
// one). A formatting pass keeps only short texts (TShapingPass), so the line pieces of a long
// paragraph, which the pass measures from the paragraph's running sums, have no shaped form of
// their own when the pages are drawn. While an object of this class lives, every text longer
// than a pass keeps that is shaped, taken from the workers or found in the cache is held
// as well, so that ShapedPiece answers each piece from its paragraph's glyphs; they are let go
// when the last object ends. (Letting each go with its last line would not find the copies of a
// paragraph that a document repeats further on.)
class TShapeKeeping {
public:
    TShapeKeeping();
    ~TShapeKeeping();
    TShapeKeeping(const TShapeKeeping&) = delete;
    TShapeKeeping& operator=(const TShapeKeeping&) = delete;
    // The texts held and their units (for tests and benchmarks).
    static std::size_t Count();
    static std::size_t Units();
};

// Texts that a formatting pass is about to measure, each in a font and a reading direction: the
// fonts kept once. A text is either viewed where its owner keeps it (AddView: a document's own
// item texts, which do not change while the pass runs) or copied into one block (Add: texts made
// for the pass, such as capitals for display), so a document's texts cost neither an allocation
// each nor a second copy of the document.
struct TShapeRequests {
    struct TText {
        const char16_t* Data;  // the text where its owner keeps it; null: at Start in Texts
        std::size_t Start, Length;
        uint32_t Font;  // in Fonts
        bool RightToLeft;
    };
    std::vector<TFont> Fonts;
    String Texts;
    std::vector<TText> Items;
    std::size_t Units = 0;  // of every text added

    // Font's number, for the texts added in it.
    std::size_t AddFont(const TFont& Font) {
        Fonts.push_back(Font);
        return Fonts.size() - 1;
    }
    // Text copied.
    void Add(std::size_t Font, std::u16string_view Text, bool RightToLeft) {
        Items.push_back({nullptr, Texts.size(), Text.size(), uint32_t(Font), RightToLeft});
        Texts.append(Text);
        Units += Text.size();
    }
    // Text viewed, not copied: its owner keeps it unchanged until the batch it goes into ends
    // (EndShapingAhead, or ShapeTextsAhead's return).
    void AddView(std::size_t Font, std::u16string_view Text, bool RightToLeft) {
        Items.push_back({Text.data(), 0, Text.size(), uint32_t(Font), RightToLeft});
        Units += Text.size();
    }
    std::u16string_view Text(const TText& T) const {
        return T.Data ? std::u16string_view(T.Data, T.Length) : std::u16string_view(Texts).substr(T.Start, T.Length);
    }
    bool Empty() const { return Items.empty(); }
    // Room for Texts texts, made once (a document's list grows to some 32 bytes a text).
    void Reserve(std::size_t Texts) { Items.reserve(Texts); }
};

// Whether the shaped-text cache holds Text in Font and reading direction (made the most recently
// used, as ShapeText's look-up would): a text that needs no shaping ahead (UI thread).
bool IsTextShaped(const TFont& Font, std::u16string_view Text, bool RightToLeft);

// Shapes the requested texts that the shaped-text cache does not hold yet on a small pool of
// worker threads and puts them into the cache, so that a formatting pass that follows finds
// them there (UI thread). The result of each text is the one ShapeText would give. Texts the
// workers cannot shape alone (tabs, separators, direction controls, a fallback font not met
// before) are left to ShapeText. Nothing happens with one shaping thread.
void ShapeTextsAhead(const TShapeRequests& Requests);
// The same, overlapped with the formatting pass that follows (UI thread): the workers start on
// the texts and StartShapingAhead returns at once. While they shape, ShapeText takes each
// requested text from them (it waits for a text a worker is shaping, about as long as shaping
// it takes, and shapes a text no worker has started yet, or whose worker does not run, itself),
// and asks Qt for the faces that texts the workers refused need. EndShapingAhead waits for the
// workers and puts the texts they shaped that nobody took into the cache (also done by the next
// start, and when the cache is emptied).
void StartShapingAhead(TShapeRequests Requests);
void EndShapingAhead();

// A pass over many texts at once (formatting a whole document) on the UI thread, while an object of this class lives (nested ones count as one). Such a pass asks
// for each text of its document once: the shaped-text cache keeps only the short texts it shapes
// (words, short pieces of lines: at most ShapingPassKeptUnits() units), which texts everywhere
// share; a longer text is kept only while the rest of its paragraph may be asked for (the last
// few paragraphs), and the workers shaping ahead stay a bounded number of texts in front of the
// pass. So a document's shaped text is not held as a whole, neither during the pass nor after
// it; formatting a paragraph again (an edit) or drawing a line shapes its text again, from the
// short texts kept and the shaper's own per-thread word cache. Outside a pass, every text is
// kept (bounded as ShapeText says).
inline constexpr std::size_t ShapingPassKeptUnitsDefault = 64;
// The longest text a pass keeps (ShapingPassKeptUnitsDefault; tests set more to compare with a
// pass that keeps every text).
std::size_t ShapingPassKeptUnits();
void SetShapingPassKeptUnits(std::size_t Units);
class TShapingPass {
public:
    TShapingPass();
    ~TShapingPass();
    TShapingPass(const TShapingPass&) = delete;
    TShapingPass& operator=(const TShapingPass&) = delete;
};
// The threads of that pool. ShapingThreadsAuto (the default): as many as the process may run on
// (the cores of its processor affinity, at most 8) for a batch of at least
// ShapingAheadMinUnits units, none for a smaller one or on one core. Any other count forces it
// for every batch: 1 no pool, 0 as many as the process may run on, N that many. The environment
// variable RV_SHAPING_THREADS ("auto", or a count as above), read at the first question, sets
// the starting value; SetShapingThreads overrides it.
inline constexpr unsigned ShapingThreadsAuto = ~0u;
inline constexpr std::size_t ShapingAheadMinUnits = 16384;
void SetShapingThreads(unsigned Count);
// The setting as given (ShapingThreadsAuto, or a forced count): what a caller that changes it
// for a while gives back.
unsigned ShapingThreadsSetting();
// The threads a large batch is shaped on (1: no pool).
unsigned ShapingThreads();

// Failures made to happen in the pool, for tests of what it does then (none by default; a batch
// reads them when it starts). StartFailures: so many of the worker threads started next fail to
// start, as when the system has no threads left. ThrowAt: every worker throws (std::bad_alloc)
// when it comes to its ThrowAt-th text, counted from 1 (0: never). Either way the texts that
// worker would have shaped are shaped by the UI thread when it asks for them, as with one thread.
struct TShapingPoolFaults {
    unsigned StartFailures = 0;
    unsigned ThrowAt = 0;
};
void SetShapingPoolFaults(const TShapingPoolFaults& Faults);

// Counters of the shaped-text cache, for tests and benchmarks.
struct TShapeCacheStats {
    uint64_t Hits = 0;
    uint64_t TailHits = 0;  // answered from a longer text's end
    uint64_t Misses = 0;
    uint64_t AheadShaped = 0;  // shaped ahead by ShapeTextsAhead or StartShapingAhead
    uint64_t AheadWaits = 0;   // texts the UI thread waited for while a worker shaped them
    uint64_t AheadTakenOver = 0;  // texts of a batch shaped ahead that the UI thread shaped itself
    uint64_t PiecesFromWhole = 0;  // pieces ShapedPiece answered from their whole text's glyphs
    uint64_t PiecesRefused = 0;    // pieces it could not answer so (the caller shapes them)
    std::size_t Count = 0;
    std::size_t Units = 0;  // the units of the texts held, with a few more per text for its entry
};
TShapeCacheStats ShapeCacheStats();

// Leading is the start side of the reading direction (left for left-to-right text, right for
// right-to-left text), Trailing the end side.
enum TTextAlign { taCenter, taLeading, taTrailing };

class TTextLayout : public rtl::TObject {
public:
    TTextLayout();
    ~TTextLayout() override;
    String ClassName() const override { return u"TTextLayout"; }
    TTextLayout(const TTextLayout&) = delete;
    TTextLayout& operator=(const TTextLayout&) = delete;

    const String& Text() const { return FText; }
    void SetText(const String& Value);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& Value);
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value) { FColor = Value; }
    TPointF TopLeft() const { return FTopLeft; }
    void SetTopLeft(const TPointF& Value) { FTopLeft = Value; }
    TPointF MaxSize() const { return FMaxSize; }
    void SetMaxSize(const TPointF& Value);
    // Only unwrapped single lines are laid out; the flag is kept for the callers that set it.
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value) { FWordWrap = Value; }
    TTextAlign HorizontalAlign() const { return FHorizontalAlign; }
    void SetHorizontalAlign(TTextAlign Value) { FHorizontalAlign = Value; }
    TTextAlign VerticalAlign() const { return FVerticalAlign; }
    void SetVerticalAlign(TTextAlign Value) { FVerticalAlign = Value; }
    bool RightToLeft() const { return FRightToLeft; }
    void SetRightToLeft(bool Value);

    // The shaped text (shaped, or found in the cache, on first use).
    const TShapedText& Shape() const;
    // Answers and draws the current text from Shape, a view of exactly this text in this font
    // and direction (ShapedPiece gives one); ignored when its length is not the text's. Setting
    // the text, font or direction afterwards forgets it.
    void SetShape(const TShapedText& Shape);
    // The box of the laid-out text (advance width by ascent + descent), in canvas coordinates.
    TRectF TextRect() const;
    float TextWidth() const { return TextRect().Width(); }
    float TextHeight() const { return TextRect().Height(); }
    // Distance from the top of TextRect to the baseline.
    float Baseline() const;
    // The rectangles covered by the characters Pos .. Pos + Length - 1, one per visual run,
    // left to right; empty for an empty range. A range inside a cluster gives the cluster.
    std::vector<TRectF> RegionForRange(Integer Pos, Integer Length) const;
    // The caret position (0..Length of the text) nearest to P's x.
    Integer PositionAtPoint(const TPointF& P) const;
    // How many leading UTF-16 units take at most Width together (a cluster is never split).
    Integer FitCount(float Width) const;
    // Draws the text in Color at TopLeft on the canvas (inside a scene).
    void RenderLayout(TCanvas* Canvas) const;
    // Draws like RenderLayout with each glyph moved right by Shifts[U], U the first unit of the
    // shaper's cluster the glyph stands in (the rightmost cluster that starts at or left of the
    // glyph's place); Shifts holds one value per UTF-16 unit of the text. Letter-spaced text is
    // drawn so, from the glyphs it was measured with. False, with nothing drawn, for text not
    // drawn from its own glyphs (a Qt layout draws it) and for too few shifts.
    bool RenderLayoutShifted(TCanvas* Canvas, const std::vector<float>& Shifts) const;

private:
    struct TDrawLayout;  // the layout that draws, made on first demand
    float OffsetX() const;
    TDrawLayout& DrawLayout() const;
    void Changed();

    String FText;
    TFont FFont;
    TAlphaColor FColor = 0xFF000000u;
    TPointF FTopLeft;
    TPointF FMaxSize{65535, 65535};
    bool FWordWrap = false;
    TTextAlign FHorizontalAlign = taLeading;
    TTextAlign FVerticalAlign = taLeading;
    bool FRightToLeft = false;
    mutable TShapedText FShape;
    mutable std::unique_ptr<TDrawLayout> FDraw;
};

}  // namespace fmx
