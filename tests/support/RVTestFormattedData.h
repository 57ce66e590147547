// A concrete formatted document for tests, and a nested one that lives under it.
//
// TRVTestFormattedData is a root document (flag rvflRoot) with its own root properties and
// events, options and (unless told otherwise) a style sheet of its own. Every abstract
// operation of the formatted document answers a settable field, and the events and hooks it
// receives are written to Events, one entry each ("select", "mousemove -1", ...).
//
// Draw items can also be laid out by hand (Layout) from a compact
// description: lines separated by "|", pieces separated by blanks; a piece is "I" (the whole
// item I) or "I:O+L" (L characters of text item I from offset O). Every character is 10 wide,
// an empty text item 10 when its style keeps an empty width (else 0), any other item 20; every
// line is 10 high and lines stack from 0. The first piece of a line starts it (FromNewLine);
// FromNewPara is set when the piece starts at the item's first character and the item starts a
// line as displayed. Each item's DrawItemNo becomes its first draw item (-1 when it has none).
// LayoutByItems lays out whole shown items, one line per displayed line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "layout/fmxCRVFData.h"

namespace rvtest {

// How an added item begins: a new paragraph, a new line in the paragraph, or on the same line.
enum class TRVTestStart { Para, Line, Same };

class TRVTestFormattedData : public TCustomRVFormattedData {
public:
    // With OwnStyle, a fresh style sheet owned by the document (the style units are set up).
    explicit TRVTestFormattedData(bool OwnStyle = true);
    ~TRVTestFormattedData() override;
    String ClassName() const override { return u"TRVTestFormattedData"; }

    // ---- document settings
    TRVFlags GetFlags() const override { return FFlags; }
    void SetFlags(TRVFlags Value) override { FFlags = Value; }
    TRVDataRootProperties* GetRootProperties() override { return &Props; }
    TRVDataRootEvents* GetRootEvents() override { return &RootEvents; }
    TRVStyle* GetRVStyle() override { return FStyle; }
    void SetRVStyle(TRVStyle* Value) { FStyle = Value; }
    TRVOptions GetOptions() override { return Options; }
    void SetOptions(TRVOptions Value) override { Options = Value; }
    TRVDocRotation GetRotation() override { return Rotation; }

    // ---- the abstract operations
    TRVCoord GetAreaWidth() override { return AreaWidth; }
    TRVCoord GetAreaHeight() override { return AreaHeight; }
    Integer GetLeftMargin() override { return LeftMargin; }
    Integer GetRightMargin() override { return RightMargin; }
    Integer GetTopMargin() override { return TopMargin; }
    Integer GetBottomMargin() override { return BottomMargin; }
    Integer GetMinTextWidth() override { return MinTextWidth; }
    Integer GetMaxTextWidth() override { return MaxTextWidth; }
    TRVCoord GetWidth() override { return Width; }
    TRVCoord GetHeight() override { return Height; }
    void SetDocumentAreaSize(TRVCoord AWidth, TRVCoord AHeight, bool UpdateH, bool AllowEvents) override;
    void AdjustVScrollUnits() override { Log("vscrollunits"); }
    void ScrollTo(TRVCoord Y, bool Redraw) override;
    void HScrollTo(TRVCoord X) override;
    TRVCoord GetVSmallStep() override { return VSmallStep; }
    bool IsAssignedRVMouseUp() override { return AssignedMouseUp; }
    bool IsAssignedRVMouseDown() override { return AssignedMouseDown; }
    bool IsAssignedJump() override { return AssignedJump; }
    bool IsAssignedCheckpointVisible() override { return AssignedCheckpointVisible; }
    void DoCheckpointVisible(TCheckpointData CheckpointData) override;
    TRVBackgroundProperties* GetBackground() override { return nullptr; }
    void DoRVMouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, Integer ItemNo, TRVCoord X, TRVCoord Y) override;
    void DoRVMouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, Integer ItemNo, TRVCoord X, TRVCoord Y) override;
    void DoJump(Integer id) override { Log("jump " + std::to_string(id)); }
    void DoRVMouseMove(Integer id) override { Log("mousemove " + std::to_string(id)); }
    TCursor GetNormalCursor() override { return NormalCursor; }

    // ---- what the root answers for the documents below it
    void DoSelect() override;
    void BeforeSelectionChange() override;
    bool AllowChanging() override;
    bool CanResizeItems() override { return ResizeItems; }
    void SetControlHint(const TRVUnicodeString& Hint) override { ShownHint = Hint; }
    void DoCurrentTextStyleConversion(Integer& StyleNo, Integer, Integer, void*, bool) override {
        StyleNo += ConversionDelta;
    }
    void UnassignChosenRVData(TCustomRVData* RVData) override;
    void DestroyInplace() override { Log("destroyinplace"); }
    void DoOnSelection(bool AllowScrolling) override;
    void ResetAniBackground() override { Log("resetani"); }
    TRVDragDropCaretInfo* GetDragDropCaretInfo() override { return &DragDropCaret; }
    TCPEventKind GetCPEventKind() override { return CPEventKind; }
    fmx::TCanvas* GetCanvas() override { return Canvas; }
    // FormatCanvas when set, else the canvas given.
    fmx::TCanvas* GetFormatCanvasEx(fmx::TCanvas* DefCanvas) override { return FormatCanvas ? FormatCanvas : DefCanvas; }
    // The font cache of a formatting pass, made by the root over the pass's canvas (again when
    // the canvas or the scale changed; none without a canvas) and freed when the pass releases it.
    void CreateFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas) override;
    TRVFontInfoCache* GetFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas,
        TCustomRVFormattedData* RVData) override;
    void DestroyFontInfoCache(TRVFontInfoCache*& Cache) override;

    // ---- building items
    // A text item of text style StyleNo; answers its number.
    Integer AddText(const std::u16string& Text, Integer StyleNo = 0, TRVTestStart Start = TRVTestStart::Para,
        Integer ParaNo = 0);
    // A tab item (a non-text item that continues the line), hidden on request.
    Integer AddTab(bool Hidden = false, TRVTestStart Start = TRVTestStart::Same, Integer ParaNo = 0);
    // A horizontal line: a full-width item, always a paragraph of its own.
    Integer AddLine(Integer ParaNo = 0);
    // A list marker that starts a paragraph.
    Integer AddListMarker(Integer ParaNo = 0, bool Hidden = false);
    // A text style with the given options and empty width, added to the style sheet.
    Integer AddTextStyle(TRVTextOptions Options, TRVStyleLength EmptyWidth = 0);

    // ---- draw items by hand (see the top of the file)
    void Layout(const std::string& Description);
    void LayoutByItems();

    // ---- settable answers
    TRVDataRootProperties Props;
    TRVDataRootEvents RootEvents;
    TRVOptions Options;
    TRVDocRotation Rotation = rvrotNone;
    TRVCoord AreaWidth = 400, AreaHeight = 300, Width = 400, Height = 300, VSmallStep = 10;
    Integer LeftMargin = 5, RightMargin = 5, TopMargin = 5, BottomMargin = 5, MinTextWidth = 0, MaxTextWidth = 0;
    bool AssignedMouseUp = false, AssignedMouseDown = false, AssignedJump = false, AssignedCheckpointVisible = false;
    TCursor NormalCursor = crDefault;
    bool ResizeItems = false;
    std::optional<bool> AllowChangingAnswer;  // unset: the formatted document's own rule
    Integer ConversionDelta = 0;
    TRVUnicodeString ShownHint;
    TRVDragDropCaretInfo DragDropCaret;
    TCPEventKind CPEventKind = cpeNone;
    fmx::TCanvas* Canvas = nullptr;        // not owned
    fmx::TCanvas* FormatCanvas = nullptr;  // not owned
    // A chosen sub-document and its item (the base answers none).
    TCustomRVData* ChosenRVData = nullptr;
    TCustomRVItemInfo* ChosenItem = nullptr;
    TCustomRVData* GetChosenRVData() override { return ChosenRVData; }
    TCustomRVItemInfo* GetChosenItem() override { return ChosenItem; }

    // ---- what happened
    std::vector<std::string> Events;
    Integer SelectCount = 0;
    // Called from DoSelect (after counting), to re-enter the document from an event.
    std::function<void()> OnSelect;
    void Log(const std::string& Event) { Events.push_back(Event); }
    std::string EventsText() const;

    // ---- sequences (notes, sidenotes and text boxes are found through them)
    // When set, the document keeps a sequence list (made on request) as a root does.
    bool UseSeqList = false;
    TRVSeqList* GetSeqList(bool AllowCreate) override;
    void DestroySeqList() override { FSeqList.reset(); }

private:
    std::unique_ptr<TRVSeqList, TRVSeqListDeleter> FSeqList;
    Integer AddItemWithStart(TCustomRVItemInfo* Item, const std::u16string& Text, TRVTestStart Start, Integer ParaNo);
    std::unique_ptr<TRVStyle> FOwnStyle;
    TRVStyle* FStyle = nullptr;
    std::unique_ptr<TRVFontInfoCache> FFontCache;
    TRVFlags FFlags{rvflRoot};
};

// A document nested in a root (a cell or a note): settings, events and the canvas come from
// the root; its own items and draw items are its own.
class TRVTestNestedFormattedData : public TRVTestFormattedData {
public:
    explicit TRVTestNestedFormattedData(TRVTestFormattedData* ARoot) : TRVTestFormattedData(false), Root(ARoot) {
        SetFlags({});
    }
    ~TRVTestNestedFormattedData() override { Clear(); }
    String ClassName() const override { return u"TRVTestNestedFormattedData"; }
    TCustomRVData* GetParentData() override { return Root; }
    TCustomRVData* GetRootData() override { return Root; }
    TCustomRVData* GetAbsoluteParentData() override { return Root; }
    TCustomRVData* GetAbsoluteRootData() override { return Root; }
    TRVDataRootProperties* GetRootProperties() override { return Root->GetRootProperties(); }
    TRVDataRootEvents* GetRootEvents() override { return Root->GetRootEvents(); }
    TRVStyle* GetRVStyle() override { return Root->GetRVStyle(); }
    TRVOptions GetOptions() override { return Root->GetOptions(); }
    // The nested document asks the root for all of these, as the base class does.
    void DoSelect() override { TCustomRVFormattedData::DoSelect(); }
    void BeforeSelectionChange() override { TCustomRVFormattedData::BeforeSelectionChange(); }
    bool AllowChanging() override { return TCustomRVFormattedData::AllowChanging(); }
    bool CanResizeItems() override { return TCustomRVFormattedData::CanResizeItems(); }
    void SetControlHint(const TRVUnicodeString& Hint) override { TCustomRVFormattedData::SetControlHint(Hint); }
    void DoCurrentTextStyleConversion(Integer& StyleNo, Integer ParaStyleNo, Integer ItemNo, void* UserData,
        bool ToWholeParagraphs) override {
        TCustomRVFormattedData::DoCurrentTextStyleConversion(StyleNo, ParaStyleNo, ItemNo, UserData, ToWholeParagraphs);
    }
    void DoOnSelection(bool AllowScrolling) override { TCustomRVFormattedData::DoOnSelection(AllowScrolling); }
    void ResetAniBackground() override { TCustomRVFormattedData::ResetAniBackground(); }
    TRVDragDropCaretInfo* GetDragDropCaretInfo() override { return TCustomRVFormattedData::GetDragDropCaretInfo(); }
    TCPEventKind GetCPEventKind() override { return TCustomRVFormattedData::GetCPEventKind(); }
    fmx::TCanvas* GetCanvas() override { return TCustomRVFormattedData::GetCanvas(); }
    fmx::TCanvas* GetFormatCanvasEx(fmx::TCanvas* DefCanvas) override {
        return TCustomRVFormattedData::GetFormatCanvasEx(DefCanvas);
    }
    void CreateFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas) override {
        TCustomRVFormattedData::CreateFontInfoCache(AToFormatCanvas, AFormatRVCanvas);
    }
    TRVFontInfoCache* GetFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas,
        TCustomRVFormattedData* RVData) override {
        return TCustomRVFormattedData::GetFontInfoCache(AToFormatCanvas, AFormatRVCanvas, RVData);
    }
    void DestroyFontInfoCache(TRVFontInfoCache*& Cache) override { TCustomRVFormattedData::DestroyFontInfoCache(Cache); }
    TRVTestFormattedData* Root;
};

}  // namespace rvtest
