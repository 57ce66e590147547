// The table in the formats the program writes besides RVF: HTML (with and without CSS), plain
// text, Markdown, RTF and DOCX. The table writes only its frame (rows, cells, their properties); every
// cell's document is written by the document writer of the same format with the same saving
// data, so that tables inside cells come out as nested tables.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVBack.h"
#include "document/fmxRVDocParams.h"
#include "style/fmxRVHtmlSave.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "style/fmxRVRTFSave.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVLayoutFuncs.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

namespace {

// The empty string for the other values means there is nothing to write. The callers that build
// CSS test for rvcVDefault first, because "vertical-align: ;" is not a valid declaration. The
// callers that build attributes pass the result on with an empty default.
const char* VAlignName(TRVCellVAlign V) {
    switch (V) {
        case rvcTop: return "top";
        case rvcMiddle: return "middle";
        case rvcBottom: return "bottom";
        default: return "";
    }
}

// These are the styles whose colour is given by the table or cell. Outset and inset borders are
// written without a colour here, and the reader of the file shades them itself.
bool IsColorStyle(TRVTableBorderStyle S) { return S == rvtbColor || S == rvtbRaisedColor || S == rvtbLoweredColor; }

// A cell document that holds nothing: no items, or one empty text item of text style 0 in
// paragraph style 0 without a checkpoint.
bool IsEmptyCellDocument(TCustomRVData* D) {
    // A missing document counts as empty, so the HTML writer can test any cell's document here
    // before it touches it.
    if (!D || D->ItemCount() == 0) return true;
    if (D->ItemCount() != 1) return false;
    TCustomRVItemInfo* item = D->GetItem(0);
    // An empty item with another text or paragraph style does not count as empty, and neither does
    // one with a checkpoint. Such a cell goes through the document writer, so its style or anchor
    // still reaches the output.
    return item->StyleNo == 0 && item->ParaNo == 0 && !item->Checkpoint && D->GetItemTextW(0).empty();
}

// A picture location put inside background="..." or url('...'): the characters that could end
// the attribute, the quoted URL or the url() function, or start markup or an entity, are
// percent-encoded (a location is a URL, so this keeps its meaning).
TRVAnsiString EscapeLocation(const TRVAnsiString& S) {
    // Works byte by byte: '(' is 0x28 and becomes "%28", and a double quote is 0x22 and becomes
    // "%22". The percent sign itself is left alone, so a location that already holds "%20" is not
    // encoded twice.
    static const char hex[] = "0123456789ABCDEF";
    TRVAnsiString r;
    r.reserve(S.size());
    for (char c : S) {
        switch (c) {
            case '"': case '\'': case '<': case '>': case '&': case '(': case ')': case '\\':
                r += '%';
                r += hex[(static_cast<unsigned char>(c) >> 4) & 15];
                r += hex[static_cast<unsigned char>(c) & 15];
                break;
            default: r += c;
        }
    }
    return r;
}

// ---------------------------------------------------------------- HTML

class TTableHTMLWriter {
public:
    // CSS and Simplified are tested separately in the methods. CSS decides whether style
    // attributes are written at all. Simplified moves backgrounds and cell sizes from CSS
    // declarations to HTML attributes.
    TTableHTMLWriter(TRVTableItemInfo* ATable, TCustomRVData* AData, Integer AItemNo, TRVHTMLSavingData* ASD,
        rtl::TStream* AStream)
        : T(ATable), D(AData), ItemNo(AItemNo), SD(ASD), Stream(AStream), Style(ATable->GetRVStyle()),
          CSS(ASD->UseCSS()), Simplified(ASD->HTMLSavingType == rvhtmlstSimplified),
          Ansi(ASD->Encoding == rvhtmleANSI) {}
    void Run();

private:
    // A length of 0 means none and gives an empty string, a negative one is a percentage (-25
    // gives "25%"), and a positive one is in the style's units. An attribute takes a bare pixel
    // number, while CSS takes the text of GetCSSSize. The value is widened to Int64 before the
    // sign change, so the smallest Integer does not overflow.
    TRVAnsiString Length(TRVHTMLLength V, bool Attr) const {
        if (V == 0) return {};
        if (V < 0) return RVIntToStrA(-Int64(V)) + "%";
        return Attr ? RVIntToStrA(Style->GetAsHTMLPixels(V)) : Style->GetCSSSize(V);
    }
    TRVAnsiString Size(TRVStyleLength V) const { return Style->GetCSSSize(V); }
    TRVAnsiString BackgroundImageFile(TRVBackgroundProperties* BP, TRVColor Color, Integer Index,
        const TRVUnicodeString& FileName);
    TRVAnsiString BackgroundAttrs(TRVBackgroundProperties* BP, TRVColor Color, TRVColor DefColor, bool HasDefault,
        Integer Index, const TRVUnicodeString& FileName);
    TRVAnsiString TableStyle(Integer CS);
    TRVAnsiString CellBorderCSS(TRVTableCellData* Cell) const;
    TRVAnsiString CellStyle(TRVTableCellData* Cell, Integer Row, Integer Col, const TRVAnsiString& DefCellCSS);
    void Rows(TRVColor WrittenBorderColor, const TRVAnsiString& DefCellCSS);
    // The declarations stand between double quotes, so they must not contain one. This is why the
    // url() values in the styles use single quotes and why EscapeLocation encodes both kinds.
    static TRVAnsiString StyleAttr(const TRVAnsiString& Decl) {
        return Decl.empty() ? TRVAnsiString() : " style=\"" + Decl + "\"";
    }

    // The writer owns none of these pointers. It is made for one call of SaveToHTML, which has
    // checked that the stream, the document, the saving data and the style are there.
    TRVTableItemInfo* T;
    TCustomRVData* D;
    // The table's index in D. It identifies the table's own background picture to the event and to
    // DoSavePicture, while the backgrounds of cells are passed with -1.
    Integer ItemNo;
    TRVHTMLSavingData* SD;
    rtl::TStream* Stream;
    TRVStyle* Style;
    bool CSS, Simplified, Ansi;
};

// Finds the location to write for a background picture, and may save the picture on the way. The
// document's event gets the first say, then comes the item's own file name if the options ask for
// it, then the picture is saved. A call can therefore raise an event and create a file, so ask
// once for each background.
TRVAnsiString TTableHTMLWriter::BackgroundImageFile(TRVBackgroundProperties* BP, TRVColor Color, Integer Index,
    const TRVUnicodeString& FileName) {
    if (!BP || !BP->IsVisible()) return {};
    // A colour of 0 means the element has none of its own, so the colour of the file being written
    // takes its place. The event and DoSavePicture both receive the result.
    if (Color == 0) Color = SD->CurrentFileColor;
    const bool useName = !FileName.empty() && SD->ImageOptions.Contains(rvhtmlsioUseItemImageFileNames);
    // The event handler is shown the location that would be written, which is empty when the
    // picture is going to be saved.
    String location = useName ? RVExtractRelativePath(SD->Path, FileName) : String();
    bool doDefault = true;
    if (TRVDataRootEvents* events = D->GetRootEvents())
        events->HTMLSaveImage(D, Index, SD->Path, Color, location, doDefault);
    // If the handler clears doDefault, its location is used. If it leaves doDefault set, the
    // location is worked out again and replaces what the handler put there, except when there is
    // neither a usable file name nor a picture.
    if (doDefault) {
        if (useName) {
            location = RVExtractRelativePath(SD->Path, FileName);
        } else if (TRVGraphicFM* image = BP->GetImage()) {
            location = D->DoSavePicture(rvsfHTML, D, Index, SD->ImagesPrefix, SD->Path, SD->ImgSaveNo,
                SD->ImageOptions.Contains(rvhtmlsioOverrideImages), SD->ImageOptions.Contains(rvhtmlsioInlineImages),
                Color, image, true);
        }
    }
    // Without a location the callers leave out the whole background attribute or declaration.
    if (location.empty()) return {};
    // Backslashes must become slashes before the escaping, which would otherwise turn them into
    // "%5C". For example "img\a(1).png" becomes "img/a(1).png" and then "img/a%281%29.png".
    return EscapeLocation(RVEncodeOutputString(RVConvertBackslashesToSlashes(location), Ansi, Style));
}

// Backgrounds as attributes, for simplified output. In the other mode TableStyle and CellStyle
// write them as CSS. Cells pass the table's colour as the default to compare with, while the table
// itself has no default.
TRVAnsiString TTableHTMLWriter::BackgroundAttrs(TRVBackgroundProperties* BP, TRVColor Color, TRVColor DefColor,
    bool HasDefault, Integer Index, const TRVUnicodeString& FileName) {
    if (!Simplified) return {};
    TRVAnsiString r = HasDefault ? TRVHTMLSavingData::AddColorAttributeDef("bgcolor", Color, DefColor)
                                 : TRVHTMLSavingData::AddColorAttribute("bgcolor", Color);
    if (BP && BP->IsVisible()) {
        const TRVAnsiString file = BackgroundImageFile(BP, Color, Index, FileName);
        if (!file.empty()) r += " background=\"" + file + "\"";
    }
    return r;
}

// Builds the style attribute of the table element. CS is the mean cell spacing worked out in Run,
// and a negative one selects the collapsed border model. The order of the declarations matters,
// because a later one overrides an earlier one for the same side.
TRVAnsiString TTableHTMLWriter::TableStyle(Integer CS) {
    if (!CSS) return {};
    TRVAnsiString r;
    const TRVColor bc = T->GetColor(rvtcBorderColor), blc = T->GetColor(rvtcBorderLightColor);
    // The zero width is written out, so that a style sheet or a browser default with lower
    // priority cannot give the table a border.
    if (T->BorderWidth() <= 0) {
        RVAppendWithSpaceA(r, "border-width: 0px;");
    } else {
        switch (T->BorderStyle()) {
            case rvtbRaised: RVAppendWithSpaceA(r, "border-style: outset;"); break;
            case rvtbLowered: RVAppendWithSpaceA(r, "border-style: inset;"); break;
            case rvtbColor: RVAppendWithSpaceA(r, "border-color: " + RVGetCSSColor(bc) + "; border-style: solid;"); break;
            // CSS lists the colours as top, right, bottom, left. A raised border has the light
            // colour at the top and left, and a lowered one has it at the right and bottom.
            case rvtbRaisedColor:
                RVAppendWithSpaceA(r, "border-color: " + RVGetCSSColor(blc) + " " + RVGetCSSColor(bc) + " " +
                                          RVGetCSSColor(bc) + " " + RVGetCSSColor(blc) + "; border-style: solid;");
                break;
            case rvtbLoweredColor:
                RVAppendWithSpaceA(r, "border-color: " + RVGetCSSColor(bc) + " " + RVGetCSSColor(blc) + " " +
                                          RVGetCSSColor(blc) + " " + RVGetCSSColor(bc) + "; border-style: solid;");
                break;
        }
        TRVStyleLength h = T->BorderWidth(), v = T->BorderWidth();
        // Collapsed cells have no gap to the table's edge, so the outer border must take the room
        // of the table border, the spacing next to it and the cell border. With a border of 1, a
        // spacing of 2 and a cell border of 1 the width is 4. Negative spacing can bring the sum
        // below zero, hence the limit.
        if (CS < 0) {
            h = std::max<TRVStyleLength>(0, T->CellBorderWidth() + T->BorderHSpacing() + T->BorderWidth());
            v = std::max<TRVStyleLength>(0, T->CellBorderWidth() + T->BorderVSpacing() + T->BorderWidth());
        }
        // With two values, border-width takes the vertical sides (top and bottom) first, so v
        // comes before h.
        RVAppendWithSpaceA(r, h == v ? "border-width: " + Size(h) + ";" : "border-width: " + Size(v) + " " + Size(h) + ";");
    }
    TRVBackgroundProperties* bp = T->BackgroundProperties();
    // Position, repeat and size are written in simplified output too, where the picture itself
    // comes from the background attribute.
    for (const TRVAnsiString& s : {RVGetCSSBackgroundPositionX(bp, Style, false, false),
             RVGetCSSBackgroundPositionY(bp, Style, false, false), RVGetCSSBackgroundRepeat(bp, false, false),
             RVGetCSSBackgroundSize(bp, Style, false, false)})
        if (!s.empty()) RVAppendWithSpaceA(r, s);
    // In simplified output the picture and the colour have already been given by BackgroundAttrs.
    if (!Simplified) {
        if (bp->IsVisible()) {
            const TRVAnsiString file = BackgroundImageFile(bp, T->GetColor(rvtcColor), ItemNo, T->BackgroundImageFileName());
            if (!file.empty()) RVAppendWithSpaceA(r, "background-image: url('" + file + "');");
        }
        if (T->GetColor(rvtcColor) != 0)
            RVAppendWithSpaceA(r, "background-color: " + RVGetCSSColorWithOpacity(T->GetColor(rvtcColor), T->Opacity()) + ";");
    }
    if (CS < 0) {
        RVAppendWithSpaceA(r, "border-collapse: collapse;");
    } else {
        // The mean spacing can be zero or more while one direction is negative. Spacing -2 and 6
        // has the mean 2, and the negative direction is written as 0 because border-spacing does
        // not accept negative lengths.
        const TRVStyleLength h = std::max<TRVStyleLength>(T->CellHSpacing(), 0);
        const TRVStyleLength v = std::max<TRVStyleLength>(T->CellVSpacing(), 0);
        // Unlike border-width and padding, border-spacing takes the horizontal value first.
        RVAppendWithSpaceA(r, h == v ? "border-spacing: " + Size(h) + ";" : "border-spacing: " + Size(h) + " " + Size(v) + ";");
        // border-spacing also applies between the outer cells and the table's edge. Where the
        // table asks for more room there, the difference becomes padding: with a cell spacing of 2
        // and a border spacing of 5, the padding is 3 and the edge gap is 2 + 3 = 5.
        if (h < T->BorderHSpacing() || v < T->BorderVSpacing()) {
            const TRVStyleLength ph = std::max<TRVStyleLength>(T->BorderHSpacing() - T->CellHSpacing(), 0);
            const TRVStyleLength pv = std::max<TRVStyleLength>(T->BorderVSpacing() - T->CellVSpacing(), 0);
            if (ph + pv > 0)
                RVAppendWithSpaceA(r, ph == pv ? "padding: " + Size(ph) + ";" : "padding: " + Size(pv) + " " + Size(ph) + ";");
        }
    }
    if (T->BorderWidth() > 0) {
        // The hidden sides must come after the border-style declarations above, which set all four
        // sides and would bring them back.
        const TRVBooleanRect* vb = T->VisibleBorders();
        if (!vb->Top()) RVAppendWithSpaceA(r, "border-top: none;");
        if (!vb->Right()) RVAppendWithSpaceA(r, "border-right: none;");
        if (!vb->Bottom()) RVAppendWithSpaceA(r, "border-bottom: none;");
        if (!vb->Left()) RVAppendWithSpaceA(r, "border-left: none;");
    }
    // A table does not follow text-align, so the paragraph's alignment is expressed with margins.
    // An automatic left margin pushes the table to the right, and two automatic side margins
    // centre it. A ParaNo outside the list leaves the table at the left.
    if (Style && T->ParaNo >= 0 && T->ParaNo < Style->ParaStyles()->Count()) {
        const TRVAlignment a = Style->ParaStyles()->GetItem(T->ParaNo)->Alignment();
        if (a == rvaRight) RVAppendWithSpaceA(r, "margin: 0px 0px 0px auto;");
        else if (a == rvaCenter) RVAppendWithSpaceA(r, "margin: 0px auto;");
    }
    return StyleAttr(r);
}

// Border and padding declarations of a cell. A null Cell gives those that follow from the table
// alone. Run builds that string once, and CellStyle reuses it for cells without border colours of
// their own.
TRVAnsiString TTableHTMLWriter::CellBorderCSS(TRVTableCellData* Cell) const {
    if (!CSS) return {};
    TRVAnsiString r;
    // The two colours fall back to the table's separately, so a cell may set one of them and
    // inherit the other.
    TRVColor c = Cell && Cell->BorderColor() != 0 ? Cell->BorderColor() : T->GetColor(rvtcCellBorderColor);
    TRVColor lc = Cell && Cell->BorderLightColor() != 0 ? Cell->BorderLightColor() : T->GetColor(rvtcCellBorderLightColor);
    // Without a cell border only the padding is written.
    if (T->CellBorderWidth() > 0) {
        RVAppendWithSpaceA(r, "border-width : " + Size(T->CellBorderWidth()) + ";");
        switch (T->CellBorderStyle()) {
            case rvtbRaised: RVAppendWithSpaceA(r, "border-style: outset;"); break;
            case rvtbLowered: RVAppendWithSpaceA(r, "border-style: inset;"); break;
            case rvtbColor: RVAppendWithSpaceA(r, "border-color: " + RVGetCSSColor(c) + "; border-style: solid;"); break;
            case rvtbRaisedColor:
                RVAppendWithSpaceA(r, "border-color : " + RVGetCSSColor(lc) + " " + RVGetCSSColor(c) + " " +
                                          RVGetCSSColor(c) + " " + RVGetCSSColor(lc) + "; border-style: solid;");
                break;
            case rvtbLoweredColor:
                RVAppendWithSpaceA(r, "border-color : " + RVGetCSSColor(c) + " " + RVGetCSSColor(lc) + " " +
                                          RVGetCSSColor(lc) + " " + RVGetCSSColor(c) + "; border-style: solid;");
                break;
        }
    }
    // The padding is written even when it is zero, because browsers give cells a padding of their
    // own. With two values the vertical one comes first.
    if (T->CellVPadding() == T->CellHPadding())
        RVAppendWithSpaceA(r, "padding: " + Size(T->CellHPadding()) + ";");
    else
        RVAppendWithSpaceA(r, "padding: " + Size(T->CellVPadding()) + " " + Size(T->CellHPadding()) + ";");
    return r;
}

// Builds the style attribute of one cell: borders and padding first, then up to two background
// layers, hidden sides, colour, vertical alignment and size. Row and Col must be the position at
// which the cell itself stands, since they are used to look up its colour and its extra
// background.
TRVAnsiString TTableHTMLWriter::CellStyle(TRVTableCellData* Cell, Integer Row, Integer Col,
    const TRVAnsiString& DefCellCSS) {
    if (!CSS) return {};
    // The shared string is used unless the cell has a border colour of its own, in which case the
    // declarations are built again for it.
    TRVAnsiString r = Cell->BorderColor() != 0 || Cell->BorderLightColor() != 0 ? CellBorderCSS(Cell) : DefCellCSS;
    TRVAnsiString exImage, exX, exY, exRepeat, exSize;
    // The table can put a second picture behind the cell's content. It forms a layer of its own,
    // next to the cell's background picture.
    T->GetExtraCellBackgroundCSS(Row, Col, exImage, exX, exY, SD);
    const bool extra = !exImage.empty();
    // The extra layer gets explicit repeat and size values, so that its entries can stand beside
    // the cell's in the comma-separated lists below.
    if (extra) {
        exRepeat = "no-repeat";
        exSize = "auto";
    }
    TRVAnsiString image, x, y, repeat, size;
    TRVBackgroundProperties* bp = Cell->BackgroundProperties();
    if (bp && bp->IsVisible()) {
        if (!Simplified) {
            const TRVAnsiString file = BackgroundImageFile(bp, T->GetCellColor(Row, Col, true, true), -1,
                Cell->BackgroundImageFileName());
            if (!file.empty()) image = "url('" + file + "')";
        }
        // The flag extra tells these functions that the values will share a list with another
        // layer.
        x = RVGetCSSBackgroundPositionX(bp, Style, true, extra);
        y = RVGetCSSBackgroundPositionY(bp, Style, true, extra);
        repeat = RVGetCSSBackgroundRepeat(bp, true, extra);
        size = RVGetCSSBackgroundSize(bp, Style, true, extra);
    }
    // "auto" is the initial value of background-size, so it is needed only to hold the extra
    // layer's place in a list. Without a size for the cell's picture the declaration is left out.
    if (size.empty()) exSize.clear();
    // A comma is written only between two values that are both present, since an empty list entry
    // would make the declaration invalid.
    auto join = [](const TRVAnsiString& A, const TRVAnsiString& B) {
        return A.empty() ? B : B.empty() ? A : A + ", " + B;
    };
    // CSS matches the layers by position and draws the first one on top. The extra layer must
    // therefore come first in every one of these lists, as it does here.
    const std::pair<const char*, TRVAnsiString> layers[] = {{"background-image: ", join(exImage, image)},
        {"background-position-x: ", join(exX, x)}, {"background-position-y: ", join(exY, y)},
        {"background-repeat: ", join(exRepeat, repeat)}, {"background-size: ", join(exSize, size)}};
    for (const auto& [name, value] : layers)
        if (!value.empty()) RVAppendWithSpaceA(r, name + value + ";");
    if (T->CellBorderWidth() > 0) {
        // These come after the border-style from the start of the string, which would otherwise
        // show the hidden sides again.
        const TRVBooleanRect* vb = Cell->VisibleBorders();
        if (!vb->Top()) RVAppendWithSpaceA(r, "border-top: none;");
        if (!vb->Right()) RVAppendWithSpaceA(r, "border-right: none;");
        if (!vb->Bottom()) RVAppendWithSpaceA(r, "border-bottom: none;");
        if (!vb->Left()) RVAppendWithSpaceA(r, "border-left: none;");
    }
    if (!Simplified) {
        const TRVColor c = T->GetCellColor(Row, Col, false, false);
        // A cell with the table's colour needs no declaration, since the table's background shows
        // through it. It is still written when the cell's opacity is below 100000.
        if (c != 0 && (c != T->GetColor(rvtcColor) || Cell->Opacity() < 100000))
            RVAppendWithSpaceA(r, "background-color: " + RVGetCSSColorWithOpacity(c, Cell->Opacity()) + ";");
    }
    if (Cell->VAlign() != rvcVDefault) RVAppendWithSpaceA(r, TRVAnsiString("vertical-align: ") + VAlignName(Cell->VAlign()) + ";");
    if (!Simplified) {
        // In simplified output Rows writes the size as width and height attributes instead.
        const TRVAnsiString w = Length(Cell->BestWidth(), false);
        if (!w.empty()) RVAppendWithSpaceA(r, "width: " + w + ";");
        // The height includes the padding above and below: a best height of 20 with a vertical
        // padding of 3 is written as 26. The limit of 1 keeps a negative padding from giving a
        // height of zero or less.
        if (Cell->BestHeight() > 0)
            RVAppendWithSpaceA(r, "height: " + Size(std::max<TRVStyleLength>(1, Cell->BestHeight() + 2 * T->CellVPadding())) + ";");
    }
    return StyleAttr(r);
}

// Writes the opening tag, the rows and the closing tag. Values needed more than once, such as the
// mean spacing, the default cell style and the table's border colour, are worked out first.
void TTableHTMLWriter::Run() {
    // One number stands for both directions, because the cellspacing attribute has room for one.
    // TableStyle uses its sign to choose between collapsed and separate borders.
    const Integer cs = RVRoundFloat((double(T->CellVSpacing()) + double(T->CellHSpacing())) / 2.0);
    const TRVAnsiString defCellCSS = CellBorderCSS(nullptr);
    const TRVColor tableBorderColor = T->GetColor(rvtcBorderColor);

    TRVAnsiString border, spacing;
    // The border attribute serves output without CSS. It also switches the cell borders on, so it
    // is left out when the cells have none.
    if (!CSS && T->CellBorderWidth() != 0) {
        Integer b = Style->GetAsHTMLPixels(T->BorderWidth());
        // With border="0" browsers draw no cell borders either. A table with a border of 0 and
        // cells with a border of 1 is therefore written with border="1".
        if (T->CellBorderWidth() > 0) b = std::max(b, 1);
        if (b != 0) {
            border = " border=\"" + RVIntToStrA(b) + "\"";
            if (T->BorderWidth() > 0 && IsColorStyle(T->BorderStyle()))
                border += TRVHTMLSavingData::AddColorAttribute("bordercolor", tableBorderColor);
        }
    }
    if (!CSS) {
        // The cellpadding attribute covers both directions, so the mean is written: paddings of 2
        // and 6 give 4.
        const Integer padding = RVRoundFloat((double(T->CellHPadding()) + double(T->CellVPadding())) / 2.0);
        spacing = " cellpadding=\"" + RVIntToStrA(Style->GetAsHTMLPixels(padding)) + "\" cellspacing=\"" +
                  RVIntToStrA(Style->GetAsHTMLPixels(cs)) + "\"";
    }
    // BackgroundAttrs asks for the background picture only in simplified output and TableStyle
    // only in the other mode, so the picture is saved at most once for the table element.
    RVWriteLine(Stream, SD->Indent + "<table" + TRVHTMLSavingData::AddAttribute("width", Length(T->BestWidth(), true), "") +
                            border + spacing +
                            BackgroundAttrs(T->BackgroundProperties(), T->GetColor(rvtcColor), 0, false, ItemNo,
                                T->BackgroundImageFileName()) +
                            TableStyle(cs) + ">");
    // The color written on the table element, against which a cell's border colour is compared.
    const TRVColor writtenBorderColor =
        T->BorderWidth() >= 1 && IsColorStyle(T->BorderStyle()) ? tableBorderColor : TRVColor(0);
    {
        // The object pairs BeginSavingSubDoc with EndSavingSubDoc even if writing a cell throws.
        // The enclosing braces end its life before the closing tag is written, so that tag is
        // outside the sub-document state.
        struct TSubDoc {
            TRVHTMLSavingData* SD;
            explicit TSubDoc(TRVHTMLSavingData* ASD) : SD(ASD) { SD->BeginSavingSubDoc(true); }
            ~TSubDoc() { SD->EndSavingSubDoc(true); }
        } subDoc(SD);
        Rows(writtenBorderColor, defCellCSS);
    }
    RVWriteLine(Stream, SD->Indent + "</table>");
}

// Writes the rows and cells. Tags and cell contents go to the stream as they are produced, so the
// indent changes must stay paired with the opening and closing tags.
void TTableHTMLWriter::Rows(TRVColor WrittenBorderColor, const TRVAnsiString& DefCellCSS) {
    for (Integer r = 0; r < T->RowCount(); ++r) {
        TRVTableRow* row = T->Rows()->Get(r);
        TRVAnsiString rowAttr;
        if (CSS) {
            if (row->VAlign() != rvcVDefault)
                rowAttr = TRVAnsiString(" style=\"vertical-align: ") + VAlignName(row->VAlign()) + ";\"";
        } else {
            // The empty default makes the attribute disappear for a row without an alignment, for
            // which VAlignName returns an empty string.
            rowAttr = TRVHTMLSavingData::AddAttribute("valign", VAlignName(row->VAlign()), "");
        }
        RVWriteLine(Stream, SD->Indent + "<tr" + rowAttr + ">");
        SD->IncIndent();
        for (Integer c = 0; c < T->ColCount(); ++c) {
            TRVTableCellData* cell = row->Get(c);
            // A null cell is a position covered by a merged cell. It gets no tag, because the
            // colspan or rowspan of the covering cell already accounts for it.
            if (!cell) continue;
            TRVAnsiString sizeAttrs, borderColor, valign;
            if (Simplified) {
                sizeAttrs = TRVHTMLSavingData::AddAttribute("width", Length(cell->BestWidth(), true), "");
                // The same sum as in CellStyle, written here as an attribute in pixels.
                if (cell->BestHeight() > 0)
                    sizeAttrs += TRVHTMLSavingData::AddAttribute("height",
                        Length(std::max<TRVStyleLength>(1, cell->BestHeight() + 2 * T->CellVPadding()), true), "");
            }
            if (!CSS) {
                if (T->CellBorderWidth() != 0 && IsColorStyle(T->CellBorderStyle())) {
                    const TRVColor bc = cell->BorderColor() != 0 ? cell->BorderColor() : T->GetColor(rvtcCellBorderColor);
                    // A colour equal to the one on the table element is not repeated.
                    // WrittenBorderColor is 0 when that element got none, so any real colour is
                    // then written on the cell.
                    if (bc != WrittenBorderColor) borderColor = TRVHTMLSavingData::AddColorAttribute("bordercolor", bc);
                }
                valign = TRVHTMLSavingData::AddAttribute("valign", VAlignName(cell->VAlign()), "");
            }
            // A span of 1 is the HTML default and is passed as such. As for the table element, at
            // most one of BackgroundAttrs and CellStyle asks for the cell's background picture.
            RVWriteLine(Stream, SD->Indent + "<td" + TRVHTMLSavingData::AddIntAttribute("colspan", cell->ColSpan(), 1) +
                                    TRVHTMLSavingData::AddIntAttribute("rowspan", cell->RowSpan(), 1) + sizeAttrs +
                                    borderColor + valign +
                                    BackgroundAttrs(cell->BackgroundProperties(), T->GetCellColor(r, c, false, false),
                                        T->GetColor(rvtcColor), true, -1, cell->BackgroundImageFileName()) +
                                    CellStyle(cell, r, c, DefCellCSS) + ">");
            SD->IncIndent();
            TCustomRVData* doc = cell->GetRVData();
            if (!IsEmptyCellDocument(doc)) {
                // The cell's document is told which colour lies behind it. The lookup uses other
                // flags than the one for the bgcolor attribute above, so the two results may
                // differ.
                const TRVColor color = T->GetCellColor(r, c, true, true);
                if (Simplified)
                    doc->SaveHTMLToStream(Stream, color, rvhtmlspMiddle, SD, nullptr);
                else
                    doc->SaveHTMLToStreamEx(Stream, color, rvhtmlspMiddle, SD, nullptr);
            } else {
                // A line break gives the empty cell the height of one line, where a cell without
                // content could collapse.
                RVWriteLine(Stream, SD->Indent + "<br" + SD->GetEndingSlash() + ">");
            }
            SD->DecIndent();
            RVWriteLine(Stream, SD->Indent + "</td>");
        }
        SD->DecIndent();
        RVWriteLine(Stream, SD->Indent + "</tr>");
    }
}

// ---------------------------------------------------------------- plain text

TRVUnicodeString CellAsText(TRVTableCellData* Cell, const TRVTextSavingData* SavingData) {
    // The cell's text is part of one text: no byte-order mark of its own.
    return RVSubDocumentAsText(Cell->GetRVData(), SavingData);
}

// ---------------------------------------------------------------- Markdown

TRVUnicodeString CellAsMarkdown(TRVTableCellData* Cell, TRVMarkdownSavingData* SD, bool OneLine) {
    // The cell's document is written to memory by its own Markdown writer and read back as text.
    // With OneLine the text is also made fit to stand between the bars of a table row.
    TRVMemoryStream ms;
    Cell->GetRVData()->DoSaveMarkdownToStream(&ms, SD, false);
    // Writing leaves the position at the end of the stream, and reading must start at the
    // beginning.
    ms.SetPosition(0);
    TRVUnicodeString s = RVReadStreamAsUnicode(&ms);
    if (OneLine) {
        // The paragraph ends of the cell's last paragraph would end the table row.
        while (!s.empty() && (s.back() == u'\r' || s.back() == u'\n')) s.pop_back();
        // A break inside the cell would end the table row just as well. Each character is replaced
        // on its own, so a CR LF pair becomes two spaces, which Markdown shows as one.
        for (Char& ch : s)
            if (ch == u'\r' || ch == u'\n') ch = u' ';
        // A bar inside a cell would split it.
        TRVUnicodeString e;
        e.reserve(s.size());
        for (size_t i = 0; i < s.size(); ++i) {
            // "a|b" becomes "a\|b", while a bar that already follows a backslash is copied as it
            // is. The test looks at the source text and not at the result, so added backslashes do
            // not influence it.
            if (s[i] == u'|' && (i == 0 || s[i - 1] != u'\\')) e += u'\\';
            e += s[i];
        }
        s.swap(e);
    }
    return s;
}

// The rectangle of positions written: rows Top..Top+RowCount-1, columns Left..Left+ColCount-1.
struct TCellRect {
    Integer Top = 0, Left = 0, RowCount = 0, ColCount = 0;
};

// Chooses the marker that sets the alignment of a column in the line under the header. Only the
// first item of each cell in the rectangle is looked at. One cell that is neither right-aligned
// nor centred gives the plain "---". With a mix of right-aligned and centred cells the lowest one
// decides, so right above centre gives ":---:".
TRVUnicodeString AlignMarker(TRVTableItemInfo* T, Integer Col, const TCellRect& R) {
    TRVStyle* style = T->GetRVStyle();
    TRVAlignment last = rvaLeft;
    bool any = false;
    for (Integer r = R.Top; r < R.Top + R.RowCount; ++r) {
        TRVTableCellData* cell = T->Rows()->Get(r)->Get(Col);
        // A position covered by a merged cell has no say in the alignment.
        if (!cell) continue;
        TCustomRVData* doc = cell->GetRVData();
        TRVAlignment a = rvaLeft;
        if (doc->ItemCount() > 0 && style) {
            const Integer p = doc->GetItem(0)->ParaNo;
            if (p >= 0 && p < style->ParaStyles()->Count()) a = style->ParaStyles()->GetItem(p)->Alignment();
        }
        if (a != rvaRight && a != rvaCenter) return u"---";
        last = a;
        any = true;
    }
    // This is reached when the column consists of covered positions only.
    if (!any) return u"---";
    return last == rvaRight ? u"---:" : u":---:";
}

// Writes the given rectangle of the table as Markdown, for the whole table and for a selection
// alike. Depending on the saving data, the result is a run of paragraphs, a table in one of two
// syntaxes, or an empty text.
TRVUnicodeString MarkdownOf(TRVTableItemInfo* T, TRVMarkdownSavingData* SD, const TCellRect& R) {
    struct TLevel {
        TRVMarkdownSavingData* SD;
        // The level stays raised while the cells are written, so their writers can see that they
        // are inside a table. The destructor lowers it on each of the returns below.
        explicit TLevel(TRVMarkdownSavingData* A) : SD(A) { ++SD->Level; }
        ~TLevel() { --SD->Level; }
    } level(SD);
    TRVUnicodeString s;
    // Without the tables extension the cells are written one after another, row by row, as
    // ordinary text with their line breaks kept. A line break separates them, with none before the
    // first.
    if (!SD->Extensions.Contains(rvmdeTables)) {
        bool first = true;
        for (Integer r = R.Top; r < R.Top + R.RowCount; ++r)
            for (Integer c = R.Left; c < R.Left + R.ColCount; ++c)
                if (TRVTableCellData* cell = T->Rows()->Get(r)->Get(c)) {
                    if (!first) s += u"\r\n";
                    s += CellAsMarkdown(cell, SD, false);
                    first = false;
                }
        TRVMarkdownSavingData::ChangeSpaces(s);
        return s;
    }
    // Other table syntaxes give no text at all.
    if (SD->TableSyntax != rvmdtsStandard && SD->TableSyntax != rvmdtsAtlassian) return {};
    if (R.RowCount <= 0 || R.ColCount <= 0) return {};
    // The cell writers must not produce line breaks while a table row is being built. The old
    // value is put back at the end instead of false, because this table may itself stand in a cell
    // of a table that has set the flag.
    struct TSingleLine {
        TRVMarkdownSavingData* SD;
        bool Old;
        explicit TSingleLine(TRVMarkdownSavingData* A) : SD(A), Old(A->SingleLine) { SD->SingleLine = true; }
        ~TSingleLine() { SD->SingleLine = Old; }
    } single(SD);
    if (SD->TableSyntax == rvmdtsStandard) {
        for (Integer r = R.Top; r < R.Top + R.RowCount; ++r) {
            s += u"|";
            for (Integer c = R.Left; c < R.Left + R.ColCount; ++c) {
                s += u" ";
                // A covered position adds no text but still gets its bar, so each row has the same
                // number of columns as the header.
                if (TRVTableCellData* cell = T->Rows()->Get(r)->Get(c)) s += CellAsMarkdown(cell, SD, true);
                s += u" |";
            }
            s += u"\r\n";
            // The line of markers must follow the first row directly, otherwise the text is not
            // recognized as a table. The first row of the rectangle thus becomes the header,
            // whatever the table's heading row count says. Two columns, the second right-aligned,
            // give "| --- | ---: |".
            if (r == R.Top) {
                s += u"|";
                for (Integer c = R.Left; c < R.Left + R.ColCount; ++c) s += u" " + AlignMarker(T, c, R) + u" |";
                s += u"\r\n";
            }
        }
    } else {
        TRVUnicodeString sep = u"||";
        for (Integer r = R.Top; r < R.Top + R.RowCount; ++r) {
            if (r == T->HeadingRowCount()) sep = u"|";
            s += sep;
            for (Integer c = R.Left; c < R.Left + R.ColCount; ++c) {
                s += u" ";
                if (TRVTableCellData* cell = T->Rows()->Get(r)->Get(c)) s += CellAsMarkdown(cell, SD, true);
                // The separator after a cell also opens the next one, and the last one closes the
                // row, as in "|| a || b ||".
                s += u" " + sep;
            }
            s += u"\r\n";
        }
    }
    TRVMarkdownSavingData::ChangeSpaces(s);
    return s;
}

// ---------------------------------------------------------------- widths for RTF and DOCX

// Other programs take the widths written for a table as they are. A table without a width of
// its own takes the width of the window it is shown in, which may be wider than the page; such a
// table is written with a layout at the width it gets where it stands on the page, as the print
// layout lays it out. Tables inside its cells are written at the widths of those cells in that
// layout: the cell being written gives its content width in that layout (TRVExportColumn).

// The width of the page's text in pixels at PPI: from the page set-up of D's root document, or
// the default page (the one the RTF writer declares for a document without a set-up).
TRVCoord PageTextWidthPx(TCustomRVData* D, TRVStyle* Style, float PPI) {
    // Asking with false can give no set-up, and D can be null. In both cases the defaults made
    // from the style are used.
    TCustomRVData* root = D ? D->GetAbsoluteRootData() : nullptr;
    TRVDocParameters* own = root ? root->GetDocParameters(false) : nullptr;
    const TRVDocParameters defaults(Style);
    const TRVDocParameters* p = own ? own : &defaults;
    // Page sizes may be stored in other units, so each value is converted to twips before the
    // subtraction. A page of 12240 with margins of 1440 on both sides leaves 9360.
    const Integer tw = p->ToTwips(p->PageWidth) - p->ToTwips(p->LeftMargin) - p->ToTwips(p->RightMargin);
    // There are 1440 twips to the inch, so 9360 twips are 624 pixels at 96 pixels per inch.
    // Margins wider than the page give 0 and not a negative width.
    return static_cast<TRVCoord>(std::max(tw, 0)) * PPI / 1440;
}

// The layout a table is written with: its own, or one made for the export.
struct TTableExportLayout {
    TRVTableItemInfo* T = nullptr;
    // Points either to the table's own formatting or to the object held by Made, and may be null.
    // It does not own what it points to.
    TRVTableItemFormattingInfo* Fmt = nullptr;
    std::unique_ptr<TRVTableItemFormattingInfo> Made;
    // The width of Cell (at column Col), its padding included, in pixels.
    TRVCoord CellWidth(TRVTableCellData* Cell, Integer Col) const {
        // The cell remembers the width from the table's own layout. A layout made for the export
        // is not recorded in the cells, so there the width is worked out from the columns it
        // spans.
        return Made ? T->GetExportSpanWidth(Made.get(), Col, Cell->ColSpan(), true) : Cell->Width();
    }
    // The content width of Cell in the layout written (0 without one).
    TRVCoord CellContentWidth(TRVTableCellData* Cell, Integer Col) const {
        return Fmt ? T->GetExportSpanWidth(Fmt, Col, Cell->ColSpan(), false) : 0;
    }
};

// The column that Cell (at column Col) gives what it holds while it is written: WidthTw, and the
// cell with its content width in the layout the table is written with.
TRVExportColumn CellColumn(const TTableExportLayout& L, TRVTableCellData* Cell, Integer Col, Int64 WidthTw) {
    // Connects the layouts of nested tables. The cell's document recorded here is the one
    // MakeExportLayout later compares with the document that holds the inner table. Without a
    // layout the cell is not set, and an inner table falls back to the page width.
    TRVExportColumn r;
    r.WidthTw = WidthTw;
    if (L.Fmt) {
        r.Cell = Cell->GetRVData();
        r.CellWidthPx = L.CellContentWidth(Cell, Col);
    }
    return r;
}

// The layout for writing T, held by D: a table with a width of its own in pixels (or columns
// that all have one) keeps its layout; another one (no width, or a share of its place in percent)
// is laid out anew at the width it has where it stands: the page's text width less its
// paragraph's indents, or the content width of its cell in the layout written for the table
// around it. Its layout in the window follows the window's width, which the file must not.
void MakeExportLayout(TRVTableItemInfo* T, TCustomRVData* D, const TRVExportColumn& Column, TTableExportLayout& L) {
    L.T = T;
    // The table's own layout is set first, so each early return below leaves L usable with it.
    L.Fmt = T->GetFormattingInfo();
    // A positive best width is a fixed width, and so are best widths on all columns. A zero or
    // negative (percentage) width depends on the surroundings and goes on to the new layout. A
    // table without rows or columns has nothing to lay out.
    if (T->BestWidth() > 0 || T->AllColumnsHaveBestWidths() || T->RowCount() == 0 || T->ColCount() == 0) return;
    TRVStyle* style = T->GetRVStyle();
    TCustomRVData* main = T->Rows()->MainRVData();
    const float ppi = main ? main->GetPixelsPerInch() : 96.0f;
    // The column is used only if it describes the very document that holds this table. Otherwise
    // it belongs to another place, and the table is measured against the page.
    TRVCoord width = Column.Cell && Column.Cell == D ? Column.CellWidthPx : PageTextWidthPx(D, style, ppi);
    if (style && T->ParaNo >= 0 && T->ParaNo < style->ParaStyles()->Count()) {
        const TParaInfo* p = style->ParaStyles()->GetItem(T->ParaNo);
        // The indents are converted at the resolution used for the width, so the subtraction is in
        // pixels: 624 less indents of 48 gives 576.
        width -= style->GetAsPixels(p->FirstIndent() + p->LeftIndent() + p->RightIndent(), ppi, 1);
    }
    // Indents may use up the whole width, and the layout still needs a positive one.
    width = std::max<TRVCoord>(width, 1);
    if (!L.Fmt) return;
    auto made = std::make_unique<TRVTableItemFormattingInfo>(false);
    // If the layout cannot be made, L keeps the table's own one, and the unfinished object is
    // freed on return.
    if (!T->FormatWidthsForExport(made.get(), width)) return;
    L.Made = std::move(made);
    // The pointer is taken from L.Made because the local pointer is null after the move.
    L.Fmt = L.Made.get();
}

// ---------------------------------------------------------------- RTF

class TTableRTFWriter {
public:
    // The layout is kept by reference, so the caller must keep it alive as long as the writer. A
    // level above 0 means a table inside a cell, which RTF writes with other control words.
    TTableRTFWriter(TRVTableItemInfo* ATable, TCustomRVData* AData, rtl::TStream* AStream, TRVRTFSavingData* ASD,
        Integer ALevel, const TTableExportLayout& ALayout)
        : T(ATable), D(AData), S(AStream), SD(ASD), Style(ATable->GetRVStyle()), Level(ALevel), Nested(ALevel > 0),
          Layout(ALayout) {
        TCustomRVData* main = T->Rows()->MainRVData();
        PPI = main ? main->GetPixelsPerInch() : 96.0f;
        if (Style && T->ParaNo >= 0 && T->ParaNo < Style->ParaStyles()->Count()) {
            TParaInfo* p = Style->ParaStyles()->GetItem(T->ParaNo);
            // A right-to-left table's edges are measured from its leading (right) edge.
            RightToLeft = T->IsRightToLeft();
            Indent = Tw(RightToLeft ? p->RightIndent() : p->LeftIndent());
            Align = p->Alignment();
        }
        // These two flags tell BorderWords whether the cells stand apart, and with it whether the
        // row has borders of its own or the outer cells carry them.
        CellSpacingFlag = T->CellHSpacing() > 0;
        BorderSpacingFlag = T->BorderVSpacing() > 0;
    }
    TRVAnsiString RowDefinition(Integer R);
    // The width in twips of the text of the cell whose top-left corner is in column Col and
    // that spans ColSpan columns (its laid-out columns, without padding); 0 when not laid out.
    Int64 CellTextWidthTw(Integer Col, Integer ColSpan) const;

private:
    // Without a style there is nothing to convert with, and the value is taken as twips already.
    Integer Tw(TRVStyleLength V) const { return Style ? Style->GetAsTwips(V) : V; }
    Integer Half(TRVStyleLength V) const { return RVRoundFloat(Tw(V) / 2.0); }
    TRVAnsiString ColorNo(TRVColor C) const {
        // The index exists only for colours that FillRTFTables has registered before the writing
        // starts. For another colour the word is left out and the reader uses its default.
        const Integer i = SD && SD->RTFTables ? SD->RTFTables->GetColorIndex(C) : -1;
        return i >= 0 ? "\\brdrcf" + RVIntToStrA(i) : TRVAnsiString();
    }
    // W is in twips. Outset and inset borders get no colour word, because the reader shades them
    // itself.
    TRVAnsiString BorderSpec(Integer W, TRVTableBorderStyle St, TRVColor C) const {
        switch (St) {
            case rvtbRaised: return "\\brdroutset\\brdrw" + RVIntToStrA(W);
            case rvtbLowered: return "\\brdrinset\\brdrw" + RVIntToStrA(W);
            default: return "\\brdrs\\brdrw" + RVIntToStrA(W) + ColorNo(C);
        }
    }
    TRVAnsiString BorderWords(const char* P, TRVTableBorderStyle St, TRVStyleLength Wd, TRVColor C, TRVColor LC,
        const TRVBooleanRect* V, Integer MCol, Integer MRow, TRVTableCellData* M) const;
    TRVAnsiString Extra(TRVRTFSaveArea Area, Integer I1, Integer I2) const {
        TRVDataRootEvents* events = D->GetRootEvents();
        return events ? events->GetExtraRTFCode(Area, T, I1, I2, false) : TRVAnsiString();
    }

    TRVTableItemInfo* T;
    TCustomRVData* D;
    rtl::TStream* S;
    TRVRTFSavingData* SD;
    TRVStyle* Style;
    Integer Level;
    bool Nested;
    const TTableExportLayout& Layout;
    float PPI = 96.0f;
    Integer Indent = 0;
    TRVAlignment Align = rvaLeft;
    bool RightToLeft = false;
    bool CellSpacingFlag = false, BorderSpacingFlag = false;
};

// Writes border words for a row (prefix "tr", negative MRow, null M) or for a cell (prefix "cl",
// with its position and M set). M is used only in the cell case. A null V means that the four
// sides are visible.
TRVAnsiString TTableRTFWriter::BorderWords(const char* P, TRVTableBorderStyle St, TRVStyleLength Wd, TRVColor C,
    TRVColor LC, const TRVBooleanRect* V, Integer MCol, Integer MRow, TRVTableCellData* M) const {
    if (Wd <= 0) return {};
    const Integer w = Tw(Wd);
    // first goes to the left and top sides, second to the right and bottom. Raised colours put the
    // light colour first, lowered ones put it second, and other styles use C for both.
    const TRVColor first = St == rvtbRaisedColor ? LC : C;
    const TRVColor second = St == rvtbLoweredColor ? LC : C;
    const bool cell = MRow >= 0;
    TRVAnsiString r;
    if (cell) {
        if (CellSpacingFlag) r += "\\trbrdrh" + BorderSpec(w, St, first);
        if (BorderSpacingFlag) r += "\\trbrdrv" + BorderSpec(w, St, first);
    }
    // The row gets its own left and right borders only when the cells stand apart horizontally,
    // and its top and bottom ones only when there is border spacing. In the other cases the widths
    // below let the outer cells stand in for the table's border.
    const bool lr = cell || CellSpacingFlag, tb = cell || BorderSpacingFlag;
    const Integer outer = Tw(T->BorderWidth());
    const bool bw = T->BorderWidth() > 0;
    if (lr && (!V || V->Left())) {
        // A cell in the first column carries the table's left border too when no gap separates
        // them. With a table border of 30 twips, a cell border of 15 and a border spacing of 30,
        // the width is 75.
        const Integer wl = cell && T->CellHSpacing() <= 0 && MCol == 0 && bw ? outer + w + Tw(T->BorderHSpacing()) : w;
        r += TRVAnsiString("\\") + P + "brdrl" + BorderSpec(wl, St, first);
    }
    if (tb && (!V || V->Top())) {
        const Integer wt = cell && T->BorderVSpacing() <= 0 && MRow == 0 && bw ? outer + w + Tw(T->BorderVSpacing()) : w;
        r += TRVAnsiString("\\") + P + "brdrt" + BorderSpec(wt, St, first);
    }
    if (lr && (!V || V->Right())) {
        // The cell's last column is tested and not its first, so a merged cell that reaches the
        // right edge is widened as well.
        const Integer wr = cell && T->CellHSpacing() <= 0 && bw && MCol + M->ColSpan() == T->ColCount()
                               ? outer + w + Tw(T->BorderHSpacing()) : w;
        r += TRVAnsiString("\\") + P + "brdrr" + BorderSpec(wr, St, second);
    }
    if (tb && (!V || V->Bottom())) {
        // As at the right edge, a cell that spans down to the last row counts as standing at the
        // bottom.
        const Integer wb = cell && T->BorderVSpacing() <= 0 && bw && MRow + M->RowSpan() == T->RowCount()
                               ? outer + w + Tw(T->BorderVSpacing()) : w;
        r += TRVAnsiString("\\") + P + "brdrb" + BorderSpec(wb, St, second);
    }
    return r;
}

Int64 TTableRTFWriter::CellTextWidthTw(Integer Col, Integer ColSpan) const {
    // The layout written for the table (one made at the page's width when the window's was wider).
    TRVTableItemFormattingInfo* fmt = Layout.Made ? Layout.Made.get() : T->GetFormattingInfo();
    // A span that goes past the last column is cut off: column 1 with a span of 3 in a table of 3
    // columns ends at column 2.
    const Integer e = std::min(Col + ColSpan - 1, T->ColCount() - 1);
    if (!fmt || Col < 0 || e < Col || e >= fmt->ColWidths.Count() || e >= fmt->ColStarts.Count()) return 0;
    // The distance between the starts of the first and last columns already holds the gaps between
    // them. With starts 0 and 110 and widths of 100, a cell over both columns is 110 - 0 + 100 =
    // 210 wide.
    const TRVCoord px = fmt->ColStarts[e] - fmt->ColStarts[Col] + fmt->ColWidths[e];
    const TRVStyleLength units = Style ? Style->PixelsToUnits(px, PPI) : static_cast<TRVStyleLength>(px);
    return std::max<Int64>(0, Tw(units));
}

// Builds the properties of row R and of its cells. SaveRTF calls this twice for a row of an outer
// table and once for a row of a nested one. The row words must come before the cell definitions,
// and the cells follow from left to right.
TRVAnsiString TTableRTFWriter::RowDefinition(Integer R) {
    const Integer last = T->RowCount() - 1;
    const TRVStyleLength hp = T->CellHPadding(), vp = T->CellVPadding(), cb = T->CellBorderWidth();
    const TRVStyleLength hs = T->CellHSpacing(), vs = T->CellVSpacing(), bvs = T->BorderVSpacing();
    // \trgaph is half the distance between the texts of two neighbouring cells, which is made of
    // two paddings, two borders and the spacing. A padding of 75 twips, a border of 15 and a
    // spacing of 30 give 210, so 105 is written.
    TRVAnsiString r = "\\trowd\\trgaph" + RVIntToStrA(Half(std::max<TRVStyleLength>(0, 2 * (hp + cb) + hs)));
    if (Align == rvaRight) r += "\\trqr";
    else if (Align == rvaCenter) r += "\\trqc";
    // Both words of a right-to-left row: readers know one or the other.
    if (RightToLeft) r += "\\taprtl\\rtlrow";
    r += "\\trleft" + RVIntToStrA(Indent);
    if (R < T->HeadingRowCount()) r += "\\trhdr";
    TRVStyleLength bestHeight = 0;
    bool ignore = false;
    T->Rows()->Get(R)->GetBestHeight(bestHeight, ignore);
    if (T->Options().Contains(rvtoIgnoreContentHeight)) ignore = true;
    Integer h = Tw(bestHeight);
    // The sign of \trrh carries the rule: a positive height is a minimum, a negative one is exact,
    // and without the word the content decides. A height of 300 with the content ignored is
    // written as -300.
    if (ignore) h = -h;
    if (h != 0) r += "\\trrh" + RVIntToStrA(h);
    r += "\\trpaddl" + RVIntToStrA(Tw(hp)) + "\\trpaddt" + RVIntToStrA(Tw(vp)) + "\\trpaddr" + RVIntToStrA(Tw(hp)) + "\\trpaddb" + RVIntToStrA(Tw(vp)) +
         "\\trpaddfl3\\trpaddft3\\trpaddfr3\\trpaddfb3";
    if (!(hs <= 0 && vs <= 0 && bvs < 0)) {
        // The unit word 3 says that the spacing is in twips, and 0 makes the reader ignore it.
        const TRVAnsiString f = hs > 0 ? "3" : "0";
        // Each neighbour contributes its own side of the gap, so each side gets half of the
        // spacing.
        r += "\\trspdl" + RVIntToStrA(Half(hs)) + "\\trspdfl" + f + "\\trspdr" + RVIntToStrA(Half(hs)) + "\\trspdfr" + f;
        // The outer edges of the first and last rows use the spacing to the table's border, and
        // the edges between rows use the cell spacing.
        const TRVStyleLength top = R == 0 ? bvs : vs, bottom = R == last ? bvs : vs;
        r += "\\trspdt" + RVIntToStrA(Half(top)) + "\\trspdft" + (top > 0 ? "3" : "0");
        r += "\\trspdb" + RVIntToStrA(Half(bottom)) + "\\trspdfb" + (bottom > 0 ? "3" : "0");
    }
    // Negative spacing makes cells overlap. The fold is then negative, and subtracting it widens
    // the written table: -15 twips with 3 columns give -15 * 4 = -60, so 60 is added. Zero or
    // positive spacing gives 0.
    const Integer spacingFold = std::min(0, Tw(hs) * (T->ColCount() + 1));
    // The unit words are 1 for automatic, 2 for fiftieths of a percent and 3 for twips. A width of
    // 50 percent is stored as -50 and written as 50 * 50 = 2500. A fixed width is written with the
    // table's two outer borders added.
    const TRVHTMLLength bw = T->BestWidth();
    if (bw > 0)
        r += "\\trftsWidth3\\trwWidth" + RVIntToStrA(std::max(1, Tw(bw + 2 * T->BorderWidth()) - spacingFold));
    else if (bw < 0)
        r += "\\trftsWidth2\\trwWidth" + RVIntToStrA(Int64(-Int64(bw)) * 50);
    else if (T->Options().Contains(rvtoRTFAllowAutofit))
        r += "\\trftsWidth1\\trautofit1";
    else
        r += "\\trftsWidth3\\trwWidth" +
             RVIntToStrA(RVUnitsToTwips(rvuPixels, PPI, Layout.Fmt->FWidth) - 2 * Tw(cb) - spacingFold);
    // If rows must not split, the table is also kept in one piece with \trkeepfollow. If they may,
    // the row's own setting decides and concerns that row alone.
    if (!T->PrintOptions().Contains(rvtoRowsSplit)) r += "\\trkeep\\trkeepfollow";
    else if (T->Rows()->Get(R)->KeepTogether()) r += "\\trkeep";
    if (!Nested && R == last) r += "\\lastrow";
    // RTF readers skip control words they do not know. These words carry the table's best width
    // without the borders and the fold that the standard words include, in pixels or in twips
    // depending on the style's units.
    const bool pixels = Style && Style->Units() == rvstuPixels;
    r += pixels ? "\\rodovudatbw" + RVIntToStrA(bw) : "\\rodovudatbwtw" + RVIntToStrA(Tw(bw));
    r += BorderWords("tr", T->BorderStyle(), T->BorderWidth(), T->GetColor(rvtcBorderColor),
        T->GetColor(rvtcBorderLightColor), T->VisibleBorders(), -1, -1, nullptr);
    if (T->GetColor(rvtcColor) != 0 && SD && SD->RTFTables) {
        const Integer i = SD->RTFTables->GetColorIndex(T->GetColor(rvtcColor));
        if (i >= 0) r += "\\trcbpat" + RVIntToStrA(i);
    }
    r += Extra(rv_rtfs_RowProps, R, -1);
    TRVTableItemFormattingInfo* fmt = Layout.Fmt;
    for (Integer c = 0; c < T->ColCount(); ++c) {
        Integer mRow = -1, mCol = -1;
        TRVTableCellData* m = T->Rows()->GetMainCell(R, c, mRow, mCol);
        // One definition is written for each cell the row touches, at that cell's first column.
        // SaveRTF skips positions by the same test, and the two must agree, because readers match
        // definitions and cell ends by their order.
        if (!m || c > mCol) continue;
        TRVTableCellData* cell = T->Rows()->Get(R)->Get(c);
        // The row in which a vertically merged cell begins gets \clvmgf. In the rows below, the
        // position is empty and its main cell lies higher up, which gives \clvmrg.
        if (cell && cell->RowSpan() > 1) r += "\\clvmgf";
        else if (!cell && R > mRow) r += "\\clvmrg";
        if (cell) {
            // Widths are written in the row where the cell begins. With the option the cell's best
            // width is used, with padding and borders added. Without it a fixed width comes from
            // the layout. Percentages and automatic widths use the same units as for the table.
            const TRVHTMLLength cw = cell->BestWidth();
            if (cw > 0 && T->Options().Contains(rvtoRTFSaveCellPixelBestWidth))
                r += "\\clftsWidth3\\clwWidth" + RVIntToStrA(Tw(2 * (hp + cb) + cw + std::min<TRVStyleLength>(hs, 0)));
            else if (cw > 0)
                r += "\\clftsWidth3\\clwWidth" + RVIntToStrA(RVUnitsToTwips(rvuPixels, PPI, Layout.CellWidth(cell, c)) +
                                                     Tw(2 * cb + std::min<TRVStyleLength>(hs, 0)));
            else if (cw < 0)
                r += "\\clftsWidth2\\clwWidth" + RVIntToStrA(Int64(-Int64(cw)) * 50);
            else
                r += "\\clftsWidth1";
            // As for the table, the cell's best size is also carried in words that other readers
            // skip.
            r += pixels ? "\\rodovudacbw" + RVIntToStrA(cw) + "\\rodovudacbh" + RVIntToStrA(cell->BestHeight())
                        : "\\rodovudacbwtw" + RVIntToStrA(Tw(cw)) + "\\rodovudacbhtw" + RVIntToStrA(Tw(cell->BestHeight()));
        }
        const TRVDocRotation rot = m->GetRealRotation(true);
        if (rot == rvrot90) r += "\\cltxtbrl";
        else if (rot == rvrot270) r += "\\cltxbtlr";
        // Taken from the main cell, so the continued rows of a merged cell get the same borders
        // and colours as its first row.
        const TRVColor bc = m->BorderColor() != 0 ? m->BorderColor() : T->GetColor(rvtcCellBorderColor);
        const TRVColor blc = m->BorderLightColor() != 0 ? m->BorderLightColor() : T->GetColor(rvtcCellBorderLightColor);
        r += BorderWords("cl", T->CellBorderStyle(), cb, bc, blc, m->VisibleBorders(), mCol, mRow, m);
        const TRVColor color = T->GetCellColor(mRow, mCol, false, false);
        if (color != 0 && SD && SD->RTFTables) {
            const Integer i = SD->RTFTables->GetColorIndex(color);
            if (i >= 0) r += "\\clcbpat" + RVIntToStrA(i);
        }
        const TRVCellVAlign va = m->GetRealVAlign();
        // Top alignment is the RTF default and needs no word.
        if (va == rvcMiddle) r += "\\clvertalc";
        else if (va == rvcBottom) r += "\\clvertalb";
        r += Extra(rv_rtfs_CellProps, R, c);
        // The right edge of the cell is measured at the last column it spans, cut off at the
        // table's last one.
        const Integer e = std::min(mCol + m->ColSpan() - 1, T->ColCount() - 1);
        TRVCoord px = 0;
        if (fmt && e >= 0 && e < fmt->ColWidths.Count() && e < fmt->ColStarts.Count())
            px = fmt->ColStarts[e] - fmt->ColStarts[0] + fmt->ColWidths[e];
        const TRVStyleLength units = Style ? Style->PixelsToUnits(px, PPI) : static_cast<TRVStyleLength>(px);
        // Takes 15 twips to a pixel, a padding of 2, a border of 1, a spacing of 4 and two columns
        // of 100 that start at 0 and 110. The first column ends at 100 + 6 + 4 = 110 pixels, or
        // 1650 twips, plus 30 for half the spacing. The second ends at 210 + 6 + 4 = 220 pixels,
        // or 3300 twips, plus the full 60. The indent is added to both.
        Integer x = Indent + Tw(units + 2 * (hp + cb) + hs);
        if (hs > 0) x += e == T->ColCount() - 1 ? Tw(hs) : Tw(hs) / 2;
        // \cellx ends the definition of a cell, so the words for this cell, including the extra
        // code from the event, must stand before it.
        r += "\\cellx" + RVIntToStrA(x);
    }
    return r;
}


// ---------------------------------------------------------------- DOCX

// Border sizes are eighths of a point: EMU * 8 / 12700, halves to the even neighbour (EMU values
// of several lengths are added before the division); negative sizes become 0.
Integer EighthsOfEMU(Int64 EMU) {
    // 9525 EMU (one pixel at 96 to the inch) give 76200 / 12700 = 6. For 12000 EMU the quotient is
    // 7 with a remainder of 7100, whose double exceeds 12700, so the result is 8. Working in
    // integers keeps floating-point error out.
    if (EMU <= 0) return 0;
    const Int64 n = EMU * 8, d = 12700;
    Int64 q = n / d;
    const Int64 twice = 2 * (n % d);
    if (twice > d || (twice == d && (q & 1) != 0)) ++q;
    // The limit keeps a huge length from wrapping round when it is narrowed to Integer.
    return static_cast<Integer>(std::min<Int64>(q, INT32_MAX));
}

class TTableDocXWriter {
public:
    // As in the RTF writer, the layout is kept by reference and must outlive this object.
    TTableDocXWriter(TRVTableItemInfo* ATable, TCustomRVData* AData, rtl::TStream* AStream, TRVDocXSavingData* ASD,
        bool AHiddenParent, const TTableExportLayout& ALayout)
        : T(ATable), D(AData), S(AStream), SD(ASD), Style(ATable->GetRVStyle()), HiddenParent(AHiddenParent),
          Layout(ALayout) {
        TCustomRVData* main = T->Rows()->MainRVData();
        PPI = main ? main->GetPixelsPerInch() : 96.0f;
        if (Style && T->ParaNo >= 0 && T->ParaNo < Style->ParaStyles()->Count()) Para = Style->ParaStyles()->GetItem(T->ParaNo);
        // DOCX has one spacing value, so half the mean of the two directions is used: 60 and 60
        // twips give 120 / 4 = 30. A result of zero or less means the cells touch, and then the
        // outer borders are worked out differently in Borders.
        const Integer sp = RVRoundFloat(Tw(T->CellHSpacing() + T->CellVSpacing()) / 4.0);
        SP = sp > 0;
        SpacingTw = sp;
    }
    void Run();

private:
    Integer Tw(TRVStyleLength V) const { return Style ? Style->GetAsTwips(V) : V; }
    // One twip is 914400 / 1440 = 635 EMU, which is used when there is no style and the value is
    // taken as twips.
    Int64 Emu(TRVStyleLength V) const { return Style ? Style->GetAsEMU(V) : Int64(V) * 635; }
    void W(const TRVAnsiString& A) { RVWriteAnsiString(S, A); }
    TRVAnsiString Extra(TRVDocXSaveArea Area, Integer I1, Integer I2) const {
        TRVDataRootEvents* events = D->GetRootEvents();
        return events ? events->GetExtraDocXCode(Area, T, I1, I2) : TRVAnsiString();
    }
    TRVAnsiString TableProps();
    TRVAnsiString Grid();
    TRVAnsiString RowProps(Integer R);
    TRVAnsiString CellProps(Integer R, Integer C, Integer MRow, TRVTableCellData* M);
    TRVAnsiString Borders(bool Table, TRVStyleLength Wd, TRVTableBorderStyle St, TRVColor C, TRVColor LC,
        const TRVBooleanRect* V);
    TRVAnsiString CellBorders(TRVTableCellData* M);
    bool TableSideShownByCells(Integer Side) const;

    TRVTableItemInfo* T;
    TCustomRVData* D;
    rtl::TStream* S;
    TRVDocXSavingData* SD;
    TRVStyle* Style;
    bool HiddenParent;
    const TTableExportLayout& Layout;
    float PPI = 96.0f;
    TParaInfo* Para = nullptr;
    bool SP = false;        // cells stand apart (w:tblCellSpacing)
    Integer SpacingTw = 0;
    bool IB = false;        // the table writes inside borders, so equal cell borders are left out
};

// Whether a cell on the grid's edge shows the table's side Side (0 left, 1 top, 2 right, 3 bottom).
bool TTableDocXWriter::TableSideShownByCells(Integer Side) const {
    // A missing cell does not show a side. The caller uses this for covered positions and relies
    // on the covering cell being tested elsewhere.
    auto shows = [Side](const TRVTableCellData* Cell) {
        const TRVBooleanRect* v = Cell ? Cell->VisibleBorders() : nullptr;
        if (!v) return false;
        switch (Side) {
            case 0: return v->Left();
            case 1: return v->Top();
            case 2: return v->Right();
            default: return v->Bottom();
        }
    };
    const Integer rows = T->RowCount(), cols = T->ColCount();
    // For the left and top sides the cells stored at the edge are enough, because a merged cell
    // touching that edge also begins there and is tested at its own position.
    if (Side == 0) {
        for (Integer r = 0; r < rows; ++r)
            if (shows(T->Rows()->Get(r)->Get(0))) return true;
    } else if (Side == 1) {
        for (Integer c = 0; c < cols; ++c)
            if (shows(T->Rows()->Get(0)->Get(c))) return true;
    } else if (Side == 2) {
        // A merged cell can reach the right or bottom edge from a column or row further in, so the
        // main cell is looked up for each position on these edges.
        for (Integer r = 0; r < rows; ++r) {
            Integer mr = -1, mc = -1;
            if (shows(T->Rows()->GetMainCell(r, cols - 1, mr, mc))) return true;
        }
    } else {
        for (Integer c = 0; c < cols; ++c) {
            Integer mr = -1, mc = -1;
            if (shows(T->Rows()->GetMainCell(rows - 1, c, mr, mc))) return true;
        }
    }
    return false;
}

// Builds the border element of the table or of one cell. For the table it can also set IB, on
// which CellBorders depends later, so the table's borders must be built before those of its cells.
TRVAnsiString TTableDocXWriter::Borders(bool Table, TRVStyleLength Wd, TRVTableBorderStyle St, TRVColor C,
    TRVColor LC, const TRVBooleanRect* V) {
    static const char* const sides[4] = {"left", "top", "right", "bottom"};
    auto nil = [](const char* Side) { return TRVAnsiString("<w:") + Side + " w:val=\"nil\"/>"; };
    // A cell without borders says so on each side, because an absent element would let the table's
    // inside borders through. A table without a border writes nothing, and then IB stays false.
    if (Wd <= 0) {
        if (!Table) return "<w:tcBorders>" + nil("left") + nil("top") + nil("right") + nil("bottom") + "</w:tcBorders>";
        return {};
    }
    const Integer e = EighthsOfEMU(Emu(Wd));
    Integer sizes[4] = {e, e, e, e};
    // When cells touch, the table's edge replaces the outer border of the cells next to it, so it
    // takes the width of both and of the spacing. Two borders of 9525 EMU and a spacing of 19050
    // make 38100, which is 24 eighths of a point. Where both opposite sides are hidden, they keep
    // the plain width.
    if (Table && !SP) {
        const Int64 cb = Emu(T->CellBorderWidth()), bw = Emu(Wd);
        if (!(V && !V->Top() && !V->Bottom()))
            sizes[1] = sizes[3] = EighthsOfEMU(cb + bw + Emu(T->BorderVSpacing()));
        if (!(V && !V->Left() && !V->Right()))
            sizes[0] = sizes[2] = EighthsOfEMU(cb + bw + Emu(T->BorderHSpacing()));
    }
    TRVColor colors[4] = {C, C, C, C};
    // The indexes follow the sides array, so 0 and 1 are left and top, and 2 and 3 are right and
    // bottom.
    if (St == rvtbRaisedColor) colors[0] = colors[1] = LC;
    else if (St == rvtbLoweredColor) colors[2] = colors[3] = LC;
    TRVAnsiString r;
    for (Integer i = 0; i < 4; ++i) {
        bool visible = true;
        if (V) {
            visible = i == 0 ? V->Left() : i == 1 ? V->Top() : i == 2 ? V->Right() : V->Bottom();
            // In a table whose cells touch, the outer edge also stands for the cells' borders. A
            // side hidden for the table is still written if some cell on that edge shows it.
            if (!visible && Table && !SP && T->CellBorderWidth() > 0) visible = TableSideShownByCells(i);
        }
        if (!visible) {
            if (!Table) r += nil(sides[i]);
            continue;
        }
        const TRVAnsiString head = TRVAnsiString("<w:") + sides[i];
        switch (St) {
            case rvtbRaised: r += head + " w:val=\"outset\" w:sz=\"" + RVIntToStrA(sizes[i]) + "\"/>"; break;
            case rvtbLowered: r += head + " w:val=\"inset\" w:sz=\"" + RVIntToStrA(sizes[i]) + "\"/>"; break;
            default:
                r += head + " w:val=\"single\" w:sz=\"" + RVIntToStrA(sizes[i]) + "\" w:color=\"" +
                     RVGetOOXMLColor(colors[i], true) + "\"/>";
                break;
        }
    }
    if (Table) {
        // If the cells' borders have one colour by default, they can be stated once for the whole
        // table. This needs a colour that is set and, for the raised and lowered colour styles,
        // light and dark colours that are equal. Cells that look different override it.
        const TRVTableBorderStyle cs = T->CellBorderStyle();
        const TRVColor cc = T->GetColor(rvtcCellBorderColor);
        if (T->CellBorderWidth() > 0 && cc != 0 &&
            (cs == rvtbColor ||
                ((cs == rvtbRaisedColor || cs == rvtbLoweredColor) && cc == T->GetColor(rvtcCellBorderLightColor)))) {
            const TRVAnsiString inside = " w:val=\"single\" w:sz=\"" + RVIntToStrA(EighthsOfEMU(Emu(T->CellBorderWidth()))) +
                                         "\" w:color=\"" + RVGetOOXMLColor(cc, true) + "\"/>";
            r += "<w:insideH" + inside + "<w:insideV" + inside;
            IB = true;
        }
    }
    // No wrapping element is written around nothing.
    if (r.empty()) return r;
    return Table ? "<w:tblBorders>" + r + "</w:tblBorders>" : "<w:tcBorders>" + r + "</w:tcBorders>";
}

TRVAnsiString TTableDocXWriter::CellBorders(TRVTableCellData* M) {
    const TRVStyleLength cb = T->CellBorderWidth();
    if (cb == 0) return {};
    const TRVTableBorderStyle st = T->CellBorderStyle();
    const TRVColor tc = T->GetColor(rvtcCellBorderColor), tlc = T->GetColor(rvtcCellBorderLightColor);
    const TRVColor mc = M->BorderColor(), mlc = M->BorderLightColor();
    // With inside borders on the table, a cell writes its own borders only if it hides a side or
    // has another colour. If the table's cell border colour is red, a cell with no colour or with
    // red writes nothing, and a blue one writes its four sides.
    if (IB) {
        const bool colorStyle = st == rvtbRaisedColor || st == rvtbLoweredColor;
        const bool own = (M->VisibleBorders() && !M->VisibleBorders()->IsAllEqual(true)) || st == rvtbRaised ||
                         st == rvtbLowered || (colorStyle && tc != tlc) ||
                         (st == rvtbColor && mc != 0 && mc != tc) ||
                         (colorStyle && ((mc != 0 && mc != tc) || (mlc != 0 && mlc != tlc)));
        if (!own) return {};
    }
    return Borders(false, cb, st, mc != 0 ? mc : tc, mlc != 0 ? mlc : tlc, M->VisibleBorders());
}

// Builds the table's properties and, through Borders, settles IB for the cells.
TRVAnsiString TTableDocXWriter::TableProps() {
    TRVAnsiString r = "<w:tblPr>";
    const bool rtl = T->IsRightToLeft();
    if (rtl) r += "<w:bidiVisual/>";
    // Zero means no width of its own: automatic with the autofit option, otherwise the width of
    // the layout chosen for the export. A share of 50 percent is stored as -50 and written as 2500
    // fiftieths. A fixed 400 pixels with borders of 1 gives 402 * 15 = 6030 twips, and a spacing
    // of -1 with 3 columns adds 15 * 4 = 60.
    const TRVHTMLLength bw = T->BestWidth();
    const bool autofit = T->Options().Contains(rvtoRTFAllowAutofit);
    if (bw == 0 && autofit)
        r += "<w:tblW w:w=\"0\" w:type=\"auto\"/>";
    else if (bw == 0)
        r += "<w:tblW w:w=\"" + RVIntToStrA(RVUnitsToTwips(rvuPixels, PPI, Layout.Fmt->FWidth)) + "\" w:type=\"dxa\"/>";
    else if (bw < 0)
        r += "<w:tblW w:w=\"" + RVIntToStrA(-Int64(bw) * 50) + "\" w:type=\"pct\"/>";
    else
        r += "<w:tblW w:w=\"" +
             RVIntToStrA(std::max<Int64>(1, Int64(Tw(bw + 2 * T->BorderWidth())) -
                                        std::min<Int64>(0, Int64(Tw(T->CellHSpacing())) * (T->ColCount() + 1)))) +
             "\" w:type=\"dxa\"/>";
    if (Para && Para->Alignment() == rvaRight) r += "<w:jc w:val=\"right\"/>";
    else if (Para && Para->Alignment() == rvaCenter) r += "<w:jc w:val=\"center\"/>";
    // A fixed layout makes the reader keep the written column widths instead of fitting them to
    // the content.
    if (!autofit) r += "<w:tblLayout w:type=\"fixed\"/>";
    r += Borders(true, T->BorderWidth(), T->BorderStyle(), T->GetColor(rvtcBorderColor),
        T->GetColor(rvtcBorderLightColor), T->VisibleBorders());
    const TRVAnsiString v = RVIntToStrA(Tw(T->CellVPadding())), h = RVIntToStrA(Tw(T->CellHPadding()));
    r += "<w:tblCellMar><w:top w:w=\"" + v + "\" w:type=\"dxa\"/><w:left w:w=\"" + h +
         "\" w:type=\"dxa\"/><w:bottom w:w=\"" + v + "\" w:type=\"dxa\"/><w:right w:w=\"" + h +
         "\" w:type=\"dxa\"/></w:tblCellMar>";
    if (SP) r += "<w:tblCellSpacing w:w=\"" + RVIntToStrA(SpacingTw) + "\" w:type=\"dxa\"/>";
    // A right-to-left table is indented from the right edge.
    const TRVStyleLength indent = Para ? (rtl ? Para->RightIndent() : Para->LeftIndent()) : 0;
    if (indent != 0) r += "<w:tblInd w:w=\"" + RVIntToStrA(Tw(indent)) + "\" w:type=\"dxa\"/>";
    // The fill is always the colour's own value: "auto" as a fill means no shading.
    if (T->GetColor(rvtcColor) != 0)
        r += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + RVGetOOXMLColor(T->GetColor(rvtcColor), false) + "\"/>";
    r += Extra(rv_docxs_TableProps, -1, -1);
    return r + "</w:tblPr>";
}

// Writes the widths of the grid columns, to which w:gridSpan in the cells refers. One element is
// written for each column even if the layout has no width for it, because a shorter grid would not
// match the spans.
TRVAnsiString TTableDocXWriter::Grid() {
    TRVTableItemFormattingInfo* fmt = Layout.Fmt;
    const Integer cols = T->ColCount();
    const TRVStyleLength hs = T->CellHSpacing();
    TRVAnsiString r = "<w:tblGrid>";
    for (Integer i = 0; i < cols; ++i) {
        const TRVCoord px = fmt && i < fmt->ColWidths.Count() ? fmt->ColWidths[i] : 0;
        const TRVStyleLength units = Style ? Style->PixelsToUnits(px, PPI) : static_cast<TRVStyleLength>(px);
        // A column of 100 pixels with a padding of 2, a border of 1 and a spacing of 4 is 100 + 4
        // + 2 + 4 = 110 pixels, or 1650 twips.
        Int64 w = Tw(units + 2 * T->CellHPadding() + 2 * T->CellBorderWidth() + hs);
        // The spacing at the table's two edges goes to the outer columns, half to each. The column
        // of 1650 above becomes 1680 at an edge, or 1710 if it is the only one and takes both
        // halves.
        if (hs > 0) {
            if (cols == 1) w += Tw(hs);
            else if (i == 0 || i == cols - 1) w += Tw(hs) / 2;
        }
        r += "<w:gridCol w:w=\"" + RVIntToStrA(w) + "\"/>";
    }
    return r + "</w:tblGrid>";
}

TRVAnsiString TTableDocXWriter::RowProps(Integer R) {
    TRVTableRow* row = T->Rows()->Get(R);
    TRVAnsiString r;
    if (R < T->HeadingRowCount()) r += "<w:tblHeader/>";
    if (row->KeepTogether() || !T->PrintOptions().Contains(rvtoRowsSplit)) r += "<w:cantSplit/>";
    TRVStyleLength h = 0;
    bool ignore = false;
    // Fills in both the height and the row's own wish to ignore its content. The table's option
    // can add to that wish but not cancel it.
    row->GetBestHeight(h, ignore);
    if (T->Options().Contains(rvtoIgnoreContentHeight)) ignore = true;
    // An exact height cuts off content that does not fit, while the other rule lets the row grow.
    // A height of 0 is left out, so the content decides.
    if (h != 0)
        r += "<w:trHeight w:val=\"" + RVIntToStrA(Tw(h)) + "\" w:hRule=\"" + (ignore ? "exact" : "atLeast") + "\"/>";
    // DOCX marks rows as hidden and not tables, so a hidden table, or one inside hidden content,
    // has the mark on each of its rows.
    if (T->Hidden || HiddenParent) r += "<w:hidden/>";
    r += Extra(rv_docxs_RowProps, R, -1);
    return r.empty() ? r : "<w:trPr>" + r + "</w:trPr>";
}

// Called once in each row that the cell M spans, with R the current row and MRow the row where M
// begins. The merge mark, width, span and borders are written in each of those rows, the rest only
// in the first.
TRVAnsiString TTableDocXWriter::CellProps(Integer R, Integer C, Integer MRow, TRVTableCellData* M) {
    TRVAnsiString r;
    // w:vMerge without a value continues the cell above, and "restart" begins a new merged cell. A
    // cell of a single row gets neither.
    if (R != MRow) r += "<w:vMerge/>";
    else if (M->RowSpan() > 1) r += "<w:vMerge w:val=\"restart\"/>";
    const TRVHTMLLength bw = M->BestWidth();
    const TRVStyleLength hp = T->CellHPadding(), cb = T->CellBorderWidth(), hs = T->CellHSpacing();
    if (bw < 0) {
        r += "<w:tcW w:w=\"" + RVIntToStrA(-Int64(bw) * 50) + "\" w:type=\"pct\"/>";
    } else if (bw > 0) {
        // With the option, the stored best width plus padding and borders is written. Without it,
        // the width comes from the layout, which already contains the padding, so only the borders
        // are added.
        Int64 w = T->Options().Contains(rvtoRTFSaveCellPixelBestWidth)
                      ? Int64(Tw(2 * (hp + cb) + bw))
                      : Int64(RVUnitsToTwips(rvuPixels, PPI, Layout.CellWidth(M, C))) + 2 * Int64(Tw(cb));
        // Cells that overlap are narrower by the overlap, and Tw(hs) is negative here.
        if (hs < 0) w += Tw(hs);
        r += "<w:tcW w:w=\"" + RVIntToStrA(w) + "\" w:type=\"dxa\"/>";
    }
    if (M->ColSpan() > 1) r += "<w:gridSpan w:val=\"" + RVIntToStrA(M->ColSpan()) + "\"/>";
    r += CellBorders(M);
    if (R == MRow) {
        TRVCellVAlign va = M->VAlign();
        // A cell without a vertical alignment of its own takes that of its row.
        if (va == rvcVDefault) va = T->Rows()->Get(MRow)->VAlign();
        if (va == rvcMiddle) r += "<w:vAlign w:val=\"center\"/>";
        else if (va == rvcBottom) r += "<w:vAlign w:val=\"bottom\"/>";
        if (M->Rotation() == rvrot90) r += "<w:textDirection w:val=\"tbRl\"/>";
        else if (M->Rotation() == rvrot270) r += "<w:textDirection w:val=\"btLr\"/>";
        TRVColor color = T->GetCellColor(R, C, false, false);
        // A cell without a colour is filled with the table's colour explicitly.
        if (color == 0) color = T->GetColor(rvtcColor);
        if (color != 0)
            r += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + RVGetOOXMLColor(color, false) + "\"/>";
        r += Extra(rv_docxs_CellProps, R, C);
    }
    return r.empty() ? r : "<w:tcPr>" + r + "</w:tcPr>";
}

// Writes the table from top to bottom straight to the stream. Cell documents are written between
// the tags by the document writer, which also handles the tables inside them.
void TTableDocXWriter::Run() {
    IB = false;
    // TableProps must run before any CellProps, because it decides through IB whether cells may
    // leave out their borders.
    W("<w:tbl>" + TableProps() + Grid());
    const bool hidden = T->Hidden || HiddenParent;
    for (Integer r = 0; r < T->RowCount(); ++r) {
        TRVTableRow* row = T->Rows()->Get(r);
        W("<w:tr>" + RowProps(r));
        for (Integer c = 0; c < T->ColCount(); ++c) {
            Integer mRow = -1, mCol = -1;
            TRVTableCellData* m = T->Rows()->GetMainCell(r, c, mRow, mCol);
            // One w:tc is written for each cell the row touches. The remaining columns of a wide
            // cell are covered by its w:gridSpan.
            if (!m || c != mCol) continue;
            W("<w:tc>" + CellProps(r, c, mRow, m));
            // DOCX has no page break property for rows, so the break is put on the first paragraph
            // of the row's first cell. The heading rows and the first row after them do not get
            // one.
            const bool breakBefore = c == 0 && r > T->HeadingRowCount() && row->PageBreakBefore();
            if (r == mRow) {
                TCustomRVData* doc = m->GetRVData();
                if (doc && doc->ItemCount() > 0) {
                    // Passes the break to the document writer through the saving data. It is
                    // cleared after the cell, so that it cannot reach the next one.
                    if (breakBefore) SD->SavePageBreakBeforePara = true;
                    // While the cell is written, SD->Column describes it. MakeExportLayout of a
                    // table inside the cell takes its width from there.
                    TRVExportColumnScope scope(SD->Column, CellColumn(Layout, m, c, 0));
                    doc->SaveOOXMLDocumentToStream(S, u"", false, false, true, hidden, 0, nullptr, SD);
                    SD->SavePageBreakBeforePara = false;
                } else {
                    // A w:tc must contain at least one paragraph, so an empty cell gets an empty
                    // one, and it carries the page break if there is one.
                    W(breakBefore ? "<w:p><w:pPr><w:pageBreakBefore/></w:pPr></w:p>" : "<w:p/>");
                }
            } else {
                // The continued part of a merged cell needs a paragraph for the same reason. The
                // content itself was written in the cell's first row.
                W("<w:p/>");
            }
            W("</w:tc>");
        }
        // The table's checkpoint becomes a bookmark in the first row, after its cells.
        if (r == 0 && T->Checkpoint) {
            TCustomRVData* main = T->Rows()->MainRVData();
            W((main ? main : D)->GetOOXMLCheckpointStr(T->Checkpoint, SD));
        }
        W("</w:tr>");
    }
    W("</w:tbl>");
}

}  // namespace

// ---------------------------------------------------------------- the item's operations

void TRVTableItemInfo::EnsureLayoutForSaving(TCustomRVData* ARVData) {
    (void)ARVData;
    // A width alone is not enough: the table must also have a drawing item, or it is laid out
    // again here.
    if (std::fabs(Fmt->FWidth) > 0.001 && DrawItemNo >= 0) return;
    // Output of a document that was never shown relies on a layout: the width of the table's
    // main document when it has one, else 600 pixels.
    TCustomRVData* main = FRows->MainRVData();
    TRVCoord width = 600;
    if (auto* fd = dynamic_cast<TCustomRVFormattedData*>(main); fd && fd->DocumentWidth > 0.001)
        width = fd->DocumentWidth;
    TRVCoord hShift = 0, desc = 0;
    // No drawing surface is passed, and the shift and descent that come back are not used. The
    // call is made for the layout it leaves in the table.
    OnDocWidthChange(width, nullptr, nullptr, main, nullptr, hShift, desc, TRVDocWidthChangeStates());
}

void TRVTableItemInfo::SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    const TRVUnicodeString& AText, TRVHTMLSavingData* SavingData) {
    (void)AText;
    // The style is required here because the writer converts lengths with it without testing it.
    if (!Stream || !ARVData || !SavingData || !GetRVStyle()) return;
    TTableHTMLWriter(this, ARVData, ItemNo, SavingData, Stream).Run();
}

TRVUnicodeString TRVTableItemInfo::AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVTextSavingData* SavingData) {
    (void)ARVData; (void)ItemNo; (void)AText;
    TRVTextSavingData defaults;
    // The saving data is optional, and a local default keeps the cell writers from having to deal
    // with null.
    if (!SavingData) SavingData = &defaults;
    TRVUnicodeString s;
    const Integer rows = RowCount(), cols = ColCount();
    for (Integer r = 0; r < rows; ++r) {
        for (Integer c = 0; c < cols; ++c) {
            // A covered position gives no text but keeps its separator, so the columns stay in
            // line. In a table of 3 columns whose first cell spans two, the row is the first text,
            // two separators and the last text.
            if (TRVTableCellData* cell = FRows->Get(r)->Get(c)) s += CellAsText(cell, SavingData);
            if (c < cols - 1) s += TextColSeparator();
        }
        // Row separators stand between rows, with none after the last one, unlike in
        // SaveTextSelectionW.
        if (r < rows - 1) s += TextRowSeparator();
    }
    return s;
}

void TRVTableItemInfo::SaveTextSelectionW(rtl::TStream* Stream, TCustomRVData* ARVData, TRVTextSavingData* SavingData) {
    (void)ARVData;
    TRVTextSavingData defaults;
    if (!SavingData) SavingData = &defaults;
    for (Integer r = 0; r < RowCount(); ++r) {
        bool any = false;
        for (Integer c = 0; c < ColCount(); ++c) {
            TRVTableCellData* cell = FRows->Get(r)->Get(c);
            // Covered and unselected positions are left out together with their separators, so the
            // selected cells of a row are written side by side.
            if (!cell || !IsCellSelected(r, c)) continue;
            if (any) RVWriteUnicodeString(Stream, TextColSeparator());
            RVWriteUnicodeString(Stream, CellAsText(cell, SavingData));
            any = true;
        }
        // A row without selected cells leaves no trace. Each of the others ends with a separator,
        // including the last one.
        if (any) RVWriteUnicodeString(Stream, TextRowSeparator());
    }
}

void TRVTableItemInfo::AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) {
    (void)ARVData; (void)ItemNo; (void)AText;
    // The text already contains Markdown syntax, which the caller's encoding would turn into
    // literal characters.
    ShouldEncode = false;
    S.clear();
    if (!SavingData) return;
    S = MarkdownOf(this, SavingData, TCellRect{0, 0, RowCount(), ColCount()});
}

TRVUnicodeString TRVTableItemInfo::SelectionAsMarkdown(TRVMarkdownSavingData* SavingData) {
    Integer top = 0, left = 0, colSpan = 0, rowSpan = 0;
    if (!SavingData || !GetNormalizedSelectionBounds(true, top, left, colSpan, rowSpan)) return {};
    // TCellRect takes the row count before the column count, while the bounds are returned with
    // the column span first, so the two are swapped here.
    return MarkdownOf(this, SavingData, TCellRect{top, left, rowSpan, colSpan});
}

// Collects the colours and lists of the table and its cells before any RTF is written. SaveRTF
// only looks up indexes, so a colour that is missing here would be missing from the output.
void TRVTableItemInfo::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
    TCustomRVData* ARVData) {
    (void)ARVData;
    // For the raised and lowered colour styles both colours are added, because BorderWords uses
    // one for each pair of sides.
    auto addStyle = [&](TRVTableBorderStyle St, TRVColor C, TRVColor LC) {
        switch (St) {
            case rvtbRaised: case rvtbLowered:
                RTFTables->AddColor(0xFFF5F5F5u);
                RTFTables->AddColor(0xFFA9A9A9u);
                RTFTables->AddColor(0xFFD3D3D3u);
                break;
            case rvtbColor: RTFTables->AddColor(C); break;
            case rvtbRaisedColor: case rvtbLoweredColor:
                RTFTables->AddColor(C);
                RTFTables->AddColor(LC);
                break;
        }
    };
    if (RTFTables) {
        RTFTables->AddColor(GetColor(rvtcColor));
        addStyle(BorderStyle(), GetColor(rvtcBorderColor), GetColor(rvtcBorderLightColor));
        addStyle(CellBorderStyle(), GetColor(rvtcCellBorderColor), GetColor(rvtcCellBorderLightColor));
        if (VRuleWidth() > 0) RTFTables->AddColor(GetColor(rvtcVRuleColor));
        if (HRuleWidth() > 0) RTFTables->AddColor(GetColor(rvtcHRuleColor));
        for (TRVTableColorProperty p : {rvtcHeadingRowColor, rvtcLastRowColor, rvtcOddRowsColor, rvtcEvenRowsColor,
                 rvtcFirstColumnColor, rvtcLastColumnColor, rvtcOddColumnsColor, rvtcEvenColumnsColor})
            RTFTables->AddColor(GetColor(p));
    }
    for (Integer r = 0; r < RowCount(); ++r)
        for (Integer c = 0; c < ColCount(); ++c)
            if (TRVTableCellData* cell = FRows->Get(r)->Get(c)) {
                if (RTFTables) {
                    RTFTables->AddColor(cell->Color());
                    RTFTables->AddColor(cell->BorderColor());
                    RTFTables->AddColor(cell->BorderLightColor());
                }
                // Called even without RTFTables, because the cells' documents may still have to
                // fill the list of overrides. Tables inside the cells are reached in this way as
                // well.
                cell->FillRTFTables(RTFTables, ListOverrideCountList);
            }
}

// Writes the table row by row, each row in a group of its own: the paragraph state, then the
// cells, then the row's end. At level 0 the rows use \cell and \row. Deeper levels use \nestcell
// and \nestrow with the row's properties after the cells.
void TRVTableItemInfo::SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
    TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) {
    (void)ItemNo;
    if (!Stream || !ARVData || RowCount() == 0 || ColCount() == 0) return;
    // This must come before MakeExportLayout, which starts from the table's formatting and reads
    // its pixel widths.
    EnsureLayoutForSaving(ARVData);
    TRVRTFSavingData local;
    if (!SavingData) SavingData = &local;
    TTableExportLayout layout;
    MakeExportLayout(this, ARVData, SavingData->Column, layout);
    TTableRTFWriter w(this, ARVData, Stream, SavingData, ALevel, layout);
    const bool nested = ALevel > 0;
    const bool hidden = Hidden || HiddenParent;
    for (Integer r = 0; r < RowCount(); ++r) {
        TRVAnsiString head = "{";
        if (hidden) head += "\\v";
        head += "\\pard\\intbl";
        // The outermost table is depth 1 in RTF, so a table at ALevel 1 is written with \itap2.
        if (nested) head += "\\itap" + std::to_string(ALevel + 1);
        // An outer row states its definition before the cells and repeats it before \row, since
        // some readers look for it in one place and some in the other.
        if (!nested) head += w.RowDefinition(r);
        RVWriteAnsiString(Stream, head);
        TRVTableRow* row = FRows->Get(r);
        for (Integer c = 0; c < ColCount(); ++c) {
            Integer mRow = -1, mCol = -1;
            // The same test as in RowDefinition, so the number of cell ends equals the number of
            // \cellx words.
            if (!FRows->GetMainCell(r, c, mRow, mCol) || c > mCol) continue;
            RVWriteAnsiString(Stream, "{");
            // In the continued rows of a merged cell the position is null. The group then holds
            // nothing but the cell end, which the \clvmrg definition needs.
            if (TRVTableCellData* cell = row->Get(c)) {
                // The break is handed to the first paragraph of the row's first cell and cleared
                // once that cell is written, under the same condition as in the DOCX output.
                if (c == 0 && r > HeadingRowCount() && row->PageBreakBefore()) SavingData->SavePageBreakBeforePara = true;
                // Pictures floating in the cell are placed against the cell's edges.
                TRVExportColumnScope scope(SavingData->Column, CellColumn(layout, cell, c, w.CellTextWidthTw(c, cell->ColSpan())));
                // The higher level makes a table inside this cell write itself as nested.
                cell->GetRVData()->SaveRTFToStream(Stream, false, ALevel + 1, 0, nullptr, SavingData,
                    static_cast<TRVRTFDocType>(DocType), true, hidden);
                SavingData->SavePageBreakBeforePara = false;
            }
            RVWriteAnsiString(Stream, nested ? "\\nestcell}" : "\\cell}");
        }
        // The properties of a nested row stand in a destination marked as ignorable, so readers
        // without nested tables skip it and keep the text of the cells.
        if (nested)
            RVWriteAnsiString(Stream, "{\\*\\nesttableprops" + w.RowDefinition(r) + "\\nestrow}");
        else
            RVWriteAnsiString(Stream, w.RowDefinition(r) + "\\row");
        RVWriteAnsiString(Stream, "}");
    }
    // The last row ended the paragraph that holds the table.
    ARVData->State.Include(rvstRTFSkipPar);
}

void TRVTableItemInfo::SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    (void)ItemNo;
    // Unlike SaveRTF, this needs saving data from the caller and writes nothing without it.
    if (!Stream || !ARVData || !SavingData || RowCount() == 0 || ColCount() == 0) return;
    EnsureLayoutForSaving(ARVData);
    TTableExportLayout layout;
    // The column in the saving data still describes the cell around this table, if there is one.
    // Run replaces it for each cell afterwards, so the layout has to be made first.
    MakeExportLayout(this, ARVData, SavingData->Column, layout);
    TTableDocXWriter(this, ARVData, Stream, SavingData, HiddenParent, layout).Run();
}
