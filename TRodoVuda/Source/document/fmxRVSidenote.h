// Sidenotes and text boxes: notes whose text is shown in a floating box described by box
// properties and a box position (fmxRVBoxProps). This unit also holds the box's output forms that
// both classes share: the RTF shape and the DOCX text box (DrawingML with a VML fallback).
#pragma once

#include <functional>

#include "document/fmxRVBoxProps.h"
#include "document/fmxRVNote.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"

// ---------------------------------------------------------------- box output

// The RTF shape of a box up to its text: "{\shp{\*\shpinst", the rectangle, the header/footer
// flag, the anchors, wrapping and "behind the text", then the shape type (202) and the shape
// properties (inner margins, size, position, fill, line, text anchor).
TRVAnsiString RVGetRTFBoxShapeHead(const TRVBoxProperties* Props, const TRVBoxPosition* Pos, const TRVStyle* RVStyle,
    bool InHeaderFooter);

// The DOCX text box of a box, drawing index DrawingIndex: an mc:AlternateContent block holding
// the DrawingML text box (choice "wps") and the VML text box (fallback). WriteContent writes the
// box's document as body content; it is called once for each of the two forms.
void RVWriteOOXMLBoxTextBox(rtl::TStream* Stream, const TRVBoxProperties* Props, const TRVBoxPosition* Pos,
    const TRVStyle* RVStyle, Integer DrawingIndex, const std::function<void(rtl::TStream*)>& WriteContent);

// ---------------------------------------------------------------- sidenotes and text boxes

// The reserved sequence names of sidenotes and text boxes.
inline constexpr char16_t RVSidenoteSeqName[] = u"@Sidenote@";
inline constexpr char16_t RVTextBoxSeqName[] = u"@TextBox@";

// A note shown in a floating box (-206); its number stays in the text like a footnote's.
class TRVSidenoteItemInfo : public TCustomRVNoteItemInfo {
public:
    // Create: text style 0, numbering from 1.
    explicit TRVSidenoteItemInfo(TCustomRVData* RVData);
    // CreateEx.
    TRVSidenoteItemInfo(TCustomRVData* RVData, Integer ATextStyleNo, Integer AStartFrom, bool AReset);
    ~TRVSidenoteItemInfo() override;
    RV_ITEM_CLASS(TRVSidenoteItemInfo)

    // The box; setting either assigns into the owned object.
    TRVBoxProperties* BoxProperties() const { return FBoxProperties.get(); }
    void SetBoxProperties(const TRVBoxProperties* Value) { FBoxProperties->Assign(Value); }
    TRVBoxPosition* BoxPosition() const { return FBoxPosition.get(); }
    void SetBoxPosition(const TRVBoxPosition* Value) { FBoxPosition->Assign(Value); }
    // The box is drawn behind the text.
    bool IsBehindText() const { return FBoxPosition->PositionInText() == rvpitBelowText; }

    TRVNoteType GetNoteType() const override { return rvntSidenote; }
    TRVRTFDocType GetSubDocRTFDocType() const override { return rvrtfdtSidenote; }
    // The style sheet's SidenoteNumbering.
    TRVSeqType GetNumberType() const override;
    // "_sidenote" + the cached index in the sequence list.
    TRVAnsiString GetHTMLAnchorName() override;
    // True unless the box's height is automatic.
    bool IsFixedHeight() const override { return FBoxProperties->HeightType() != rvbhtAuto; }
    // The box's background colour when set, else the main document's colour.
    TRVColor GetSubDocColor() const override;

    // From another sidenote or text box: box properties and position, then the note.
    void Assign(const rtl::TPersistent* Source) override;
    // The label's lengths, then the box.
    void ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits, bool Recursive) override;

    // Box properties (600..624), then the position (500..509), then the sequence field.
    bool SetExtraIntPropertyEx(Integer Prop, Integer Value) override;
    bool GetExtraIntPropertyEx(Integer Prop, Integer& Value) override;
    // The position, then the box properties, then the sequence field.
    TRVReformatType GetExtraIntPropertyReformat(Integer Prop) const override;
    // The box properties' names, the position's, then the note's ("format").
    bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) override;
    // The note's lines, then the box properties' and the position's.
    Integer GetRVFExtraPropertyCount() const override;
    void SaveRVFExtraProperties(rtl::TStream* Stream) override;

    // RTF: in the main text and in headers and footers only; the bookmark around the SEQ field
    // (sidenotes), then the box as a shape holding the note's text.
    void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) override;
    // DOCX, in the main document and headers and footers outside text boxes only: the bookmark
    // and the SEQ field around the number (sidenotes), then the box as a text box run.
    void SaveOOXMLBeforeRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
        TRVDocXSavingData* SavingData, bool HiddenParent) override;
    void SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, TRVDocXSavingData* SavingData,
        bool HiddenParent) override;
    void SaveOOXMLAfterRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
        TRVDocXSavingData* SavingData, bool HiddenParent) override;
    // " [" + the note's text + "]" (a text box without the blank); nothing with text only.
    TRVUnicodeString AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVTextSavingData* SavingData) override;

protected:
    // The DOCX hooks write: not inside a text box, and in the main document or a header or footer.
    static bool CanSaveOOXML(const TRVDocXSavingData* SavingData);
    // The item's index in the sequence list of its container.
    Integer IndexInContainerList();

private:
    std::unique_ptr<TRVBoxProperties> FBoxProperties = std::make_unique<TRVBoxProperties>();
    std::unique_ptr<TRVBoxPosition> FBoxPosition = std::make_unique<TRVBoxPosition>();
    void InitSidenote();
};

// A sidenote without a number (-207): in the text an empty mark of no width; its document is
// shown only in the box. It has no text style of its own.
class TRVTextBoxItemInfo : public TRVSidenoteItemInfo {
public:
    explicit TRVTextBoxItemInfo(TCustomRVData* RVData);
    // CreateEx: the text style is 0 whatever is given.
    TRVTextBoxItemInfo(TCustomRVData* RVData, Integer ATextStyleNo, Integer AStartFrom, bool AReset);
    RV_ITEM_CLASS(TRVTextBoxItemInfo)

    TRVNoteType GetNoteType() const override { return rvntTextBox; }
    TRVRTFDocType GetSubDocRTFDocType() const override { return rvrtfdtTextBox; }
    TRVUnicodeString GetNoteText() override { return u"?"; }
    Integer AssociatedTextStyleNo() const override { return -1; }
    void SetAssociatedTextStyleNo(Integer Value) override { (void)Value; }
    // DocXOnlyBeforeAfter and Placeholder, besides the note's answers.
    bool GetBoolValue(TRVItemBoolProperty Prop) const override;
    // Nothing to convert.
    bool ApplyStyleConversion(TCustomRVData* ARVData, Integer ItemNo, void* UserData, Integer ConvType,
        bool Recursive) override;

    // Formatting: no width, the minimum line height, no descent.
    using TRVLabelItemInfo::OnDocWidthChange;
    void OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, bool Printing, TRVFMXCanvas* Canvas,
        TCustomRVData* ARVData, const TRVScreenAndDevice* PSaD, TRVCoord& Desc, bool OnReferenceCanvas = false) override;
    // A small mark where the box is anchored: a vertical line and a square ending at the item.
    void Paint(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, Integer State, TRVDrawLineInfo* dli,
        TCustomRVData* ARVData, bool ForMetafile, bool NoMetafiles) override;
    // Prints nothing.
    void Print(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVDrawLineInfo* dli, const TRVScreenAndDevice* PSaD,
        TRVColorMode ColorMode, Integer PageCount, Integer PageNo, TCustomRVData* ARVData) override;
};

// The engine's minimum line height in screen pixels (the height of a text box's mark).
inline constexpr TRVCoord RVMinLineHeight = 5;

// The first sidenote or text box of RVData's document (in the order of its sequence list), and
// the one after Sidenote; hidden ones only with AllowHidden. Null when there is none.
TRVSidenoteItemInfo* RVGetFirstSidenote(TCustomRVData* RVData, bool AllowHidden);
TRVSidenoteItemInfo* RVGetNextSidenote(TCustomRVData* RVData, TRVSidenoteItemInfo* Sidenote, bool AllowHidden);

// Start-up and shutdown of the unit: registers -206 and -207 with the item factory.
void fmxRVSidenoteInitialization();
void fmxRVSidenoteFinalization();
