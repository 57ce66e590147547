// The input-method text service of the editor data: the platform's service is kept informed of
// the text around the caret (UpdateTextService), the composition is drawn over the document
// (DrawMarkedText), and the selection is reported relative to the text the service was given.
#include "editing/fmxRVERVData.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "editing/fmxRVEditHelpers.h"
#include "fmx/TextService.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVColorFuncs.h"
#include "fmx/TextLayout.h"
#include "layout/fmxRodoVuda.h"

using namespace rvedit;

namespace {

fmx::TTextService* ServiceOf(TRVEditRootProperties* Props) {
    return Props ? dynamic_cast<fmx::TTextService*>(Props->TextService.get()) : nullptr;
}

// The data of the innermost active editor below Data (Data itself when none is active).
TRVEditRVData* InnermostEditData(TRVEditRVData* Data) {
    // Cell editors nest as deep as tables do; the bound only guards against a cycle.
    for (int depth = 0; depth < 256; ++depth) {
        auto* editor = dynamic_cast<TCustomRodoVuda*>(Data->GetInplaceEditor());
        auto* inner = editor ? dynamic_cast<TRVEditRVData*>(editor->RVData.get()) : nullptr;
        if (!inner || inner == Data) break;
        Data = inner;
    }
    return Data;
}

// Underlines of the marked text per attribute: the line and its thickness in pixels.
struct TMarkedTextLine {
    TRVPenStyle Style;
    TRVCoord Thickness;
};

TMarkedTextLine LineOf(fmx::TMarkedTextAttribute Attribute) {
    switch (Attribute) {
        case fmx::TMarkedTextAttribute::Input: return {rvpsDash, 1};
        case fmx::TMarkedTextAttribute::TargetConverted: return {rvpsSolid, 2};
        case fmx::TMarkedTextAttribute::Converted: return {rvpsSolid, 1};
        case fmx::TMarkedTextAttribute::TargetNotConverted: return {rvpsSolid, 4};
        case fmx::TMarkedTextAttribute::InputError: return {rvpsDot, 1};
    }
    return {rvpsSolid, 1};
}

}  // namespace

// ---------------------------------------------------------------- updating the service

void TRVEditRVData::UpdateTextService() {
    if (FRodoVuda && FRodoVuda->Destroying()) return;
    TRVEditRVData* root = RootEditRVData();
    if (root != this) {
        root->UpdateTextService();
        return;
    }
    if (State.Contains(rvstUpdatingIME)) return;
    TRVEditRootProperties* props = RootEditProperties();
    fmx::TTextService* service = ServiceOf(props);
    if (!service) return;
    // The service's own notifications may come back here while it is being updated.
    TRVStateScope updating(State, rvstUpdatingIME);
    TRVEditRVData* top = InnermostEditData(this);
    Integer itemNo = top->GetCurItemNo();
    props->TextServiceItemNo = -1;
    if (itemNo < 0 || itemNo >= top->ItemCount()) return;
    Integer offs = top->GetOffsetInCurItem();
    top->UpdateTextService_UseNeighbour(itemNo, offs);
    const bool useTextItem = top->GetItemStyle(itemNo) == top->FCurTextStyleNo;
    props->TextServiceUseTextItem = useTextItem;
    props->TextServiceItemNo = itemNo;
    String text;
    if (useTextItem)
        text = top->GetItemTextW(itemNo);
    else
        offs = 1;
    // The caret index stays inside the text whatever offset the caret reported.
    const fmx::TPointF caret{float(std::clamp<Integer>(offs - 1, 0, Integer(text.size()))), 0};
    // The service never holds a caret beyond its text: a shorter text gets the caret first.
    if (float(text.size()) < service->CaretPosition().X) {
        service->SetCaretPosition(caret);
        service->SetText(text);
    } else {
        service->SetText(text);
        service->SetCaretPosition(caret);
    }
}

void TRVEditRVData::UpdateTextService_UseNeighbour(Integer& ItemNo, Integer& Offs) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) return;
    const Integer style = GetItemStyle(ItemNo);
    const bool isText = style >= 0;
    if (isText && style == FCurTextStyleNo) return;
    // After a text item of another style only text of the current style will do; after a
    // picture (or any other non-text item) text of any style.
    auto fits = [&](Integer N) {
        const Integer s = GetItemStyle(N);
        return s >= 0 && (!isText || s == FCurTextStyleNo);
    };
    if (Offs >= GetOffsAfterItem(ItemNo) && ItemNo + 1 < ItemCount() && !IsFromNewLine(ItemNo + 1) &&
        fits(ItemNo + 1)) {
        ++ItemNo;
        Offs = GetOffsBeforeItem(ItemNo);
        return;
    }
    if (Offs <= GetOffsBeforeItem(ItemNo) && ItemNo > 0 && !IsFromNewLine(ItemNo) && fits(ItemNo - 1)) {
        --ItemNo;
        Offs = GetOffsAfterItem(ItemNo);
    }
}

// ---------------------------------------------------------------- the selection

void TRVEditRVData::GetSelectionBoundsRelativeToEditedText(Integer& LeftBound, Integer& RightBound) {
    LeftBound = RightBound = 0;
    TRVEditRVData* root = RootEditRVData();
    if (root->State.Contains(rvstNoKillFocusEvents)) return;
    TRVEditRootProperties* props = RootEditProperties();
    if (!props || props->TextServiceItemNo < 0 || !props->TextServiceUseTextItem) return;
    TRVEditRVData* top = InnermostEditData(root);
    const Integer item = props->TextServiceItemNo;
    // An item number from before an edit that the service has not heard of yet.
    if (item >= top->ItemCount()) return;
    Integer startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
    top->GetSelectionBoundsEx(startNo, startOffs, endNo, endOffs, true);
    const Integer textEnd = top->GetOffsAfterItem(item) - 1;
    auto relative = [&](Integer No, Integer Offs) -> Integer {
        if (No < item) return 0;
        if (No == item) return std::clamp<Integer>(Offs - 1, 0, textEnd);
        return textEnd;
    };
    LeftBound = relative(startNo, startOffs);
    RightBound = relative(endNo, endOffs);
}

// ---------------------------------------------------------------- drawing the marked text

std::vector<std::unique_ptr<fmx::TTextLayout>> TRVEditRVData::LayoutMarkedText() {
    std::vector<std::unique_ptr<fmx::TTextLayout>> lines;
    fmx::TTextService* service = ServiceOf(RootEditProperties());
    if (!service || !service->HasMarkedText() || GetInplaceEditor()) return lines;
    const String marked = service->MarkedText();
    TRVStyle* style = GetRVStyle();
    if (marked.empty() || !style || style->TextStyles()->Count() == 0) return lines;

    // 1. The current text style's font and colour.
    const Integer styleNo = FCurTextStyleNo >= 0 && FCurTextStyleNo < style->TextStyles()->Count() ? FCurTextStyleNo : 0;
    TFontInfo* textStyle = style->TextStyles()->GetItem(styleNo);
    fmx::TFont font;
    textStyle->AssignToFont(font);
    if (style->UnitsPixelsPerInch() > 0) font.SetSize(font.Size() * GetPixelsPerInch() / style->UnitsPixelsPerInch());
    const TRVColor color = textStyle->Color() | 0xFF000000u;
    auto newLayout = [&](const String& Text) {
        auto layout = std::make_unique<fmx::TTextLayout>();
        layout->SetText(Text);
        layout->SetFont(font);
        layout->SetColor(color);
        layout->SetWordWrap(true);
        layout->SetHorizontalAlign(fmx::taLeading);
        layout->SetVerticalAlign(fmx::taLeading);
        return layout;
    };

    // 2. At the caret, in the reading direction of the caret's item.
    fmx::TCaret* caret = Caret();
    const TRVCoord hScroll = FRodoVuda ? FRodoVuda->HScrollPos() : 0;
    const TRVCoord vScroll = FRodoVuda ? FRodoVuda->VScrollPos() : 0;
    const TRVCoord x = caret->Pos().X - hScroll;
    TRVCoord y = caret->Pos().Y - vScroll;
    const bool rtl = DrawItems && CaretDrawItemNo >= 0 && CaretDrawItemNo < DrawItems->Count() &&
                     GetItemBiDiMode(DrawItems->Get(CaretDrawItemNo)->ItemNo) == rvbdRightToLeft;
    const TRVCoord clientWidth = GetWidth();
    TRVCoord left, width;
    if (rtl) {
        // Ends at the caret.
        width = std::max<TRVCoord>(x, 1);
        left = x - width;
    } else {
        width = std::max<TRVCoord>(clientWidth - x, 1);
        left = x;
    }
    // 3. Too little room left on the caret's line: the line below, from the margin.
    if (width < 50) {
        y += caret->Size().Height();
        if (rtl) {
            const TRVCoord margin = style->StandardPixelsToPixels(GetRightMargin(), GetPixelsPerInch());
            left = 0;
            width = std::max<TRVCoord>(clientWidth - margin, 1);
        } else {
            const TRVCoord margin = style->StandardPixelsToPixels(GetLeftMargin(), GetPixelsPerInch());
            left = margin;
            width = std::max<TRVCoord>(clientWidth - margin, 1);
        }
    }

    // The composition wraps within the width: the framework's layout draws a single line, so
    // the lines are cut here (after the last space that fits, else after as many characters as
    // fit, at least one) and each is laid out below the one before.
    const Integer length = Integer(marked.size());
    for (Integer pos = 0; pos < length;) {
        std::unique_ptr<fmx::TTextLayout> rest = newLayout(marked.substr(size_t(pos)));
        Integer count = rest->FitCount(width);
        if (count < length - pos) {
            Integer space = -1;
            for (Integer k = count - 1; k > 0 && space < 0; --k)
                if (marked[size_t(pos + k)] == u' ') space = k;
            if (space > 0)
                count = space + 1;
            else if (count <= 0)
                count = std::max<Integer>(rest->Shape().NextClusterStart(1), 1);
            rest = newLayout(marked.substr(size_t(pos), size_t(count)));
        }
        rest->SetRightToLeft(rtl);
        rest->SetTopLeft({left, y});
        rest->SetMaxSize({width, 65535});
        y += rest->TextRect().Height();
        lines.push_back(std::move(rest));
        pos += count;
    }
    return lines;
}

void TRVEditRVData::DrawMarkedText(TRVFMXCanvas* RVCanvas, TRVCoord XShift, TRVCoord YShift) {
    (void)XShift, (void)YShift;
    fmx::TTextService* service = ServiceOf(RootEditProperties());
    TRVStyle* style = GetRVStyle();
    TRVGraphicInterface* gi = style ? style->GraphicInterface() : nullptr;
    if (!RVCanvas || !service || !gi) return;
    const std::vector<std::unique_ptr<fmx::TTextLayout>> lines = LayoutMarkedText();
    if (lines.empty()) return;

    const TRVColor color = lines.front()->Color();
    const bool light = RVGetColorLuminance(color) / 255.0 > 0.5;
    const std::vector<fmx::TMarkedTextAttribute> attributes = service->MarkedTextAttributes();
    const bool patternOffset = RVCanvas->NeedsLinePatternOffset();
    size_t start = 0;  // the first character of the line in the marked text
    for (const std::unique_ptr<fmx::TTextLayout>& line : lines) {
        fmx::TTextLayout* layout = line.get();
        // 4. A box that the text stands out on: black behind light text, white behind dark text.
        gi->FillRectAlpha(RVCanvas, layout->TextRect(), light ? 0xFF000000u : 0xFFFFFFFFu, 230);
        // 5. The text.
        layout->RenderLayout(gi->GetCanvas(RVCanvas));
        // 6. Each character underlined as its attribute asks, along the bottom of its region.
        const String& text = layout->Text();
        for (size_t i = 0; i < text.size(); ++i) {
            // The low half of a surrogate pair belongs to the character before it.
            if (i > 0 && IsLowSurrogate(text[i])) continue;
            const size_t a = start + i;
            const TMarkedTextLine underline = a < attributes.size() ? LineOf(attributes[a]) : TMarkedTextLine{rvpsSolid, 1};
            const TRVCoord half = underline.Thickness / 2;
            for (fmx::TRectF r : layout->RegionForRange(Integer(i), 1)) {
                r = fmx::TRectF{std::round(r.Left), std::round(r.Top), std::round(r.Right), std::round(r.Bottom)};
                const TRVCoord shift = patternOffset ? half : 0;
                const TRVCoord lineY = r.Bottom - half;
                gi->SetPen(RVCanvas, color, underline.Thickness, underline.Style);
                gi->MoveTo(RVCanvas, r.Left - shift, lineY);
                gi->LineTo(RVCanvas, r.Right - shift, lineY);
            }
        }
        start += text.size();
    }
}

// ---------------------------------------------------------------- the caret after the composition

void TRVEditRVData::UpdateMarkedTextCaret() {
    fmx::TCaret* caret = Caret();
    if (!caret) return;
    fmx::TPointF offset{0, 0};
    const std::vector<std::unique_ptr<fmx::TTextLayout>> lines = LayoutMarkedText();
    fmx::TTextService* service = ServiceOf(RootEditProperties());
    if (!lines.empty() && service) {
        // The line that holds the cursor (the end of the last line for the end of the text),
        // and the cursor's place on it: the leading edge of the character after the cursor,
        // or the trailing end of the line's text.
        size_t cursor = service->MarkedText().size();
        if (service->MarkedTextCursor() >= 0) cursor = std::min(cursor, size_t(service->MarkedTextCursor()));
        size_t start = 0, k = 0;
        while (k + 1 < lines.size() && cursor >= start + lines[k]->Text().size()) start += lines[k++]->Text().size();
        const fmx::TTextLayout& line = *lines[k];
        const bool rtl = line.RightToLeft();
        const fmx::TRectF box = line.TextRect();
        TRVCoord x = rtl ? box.Left : box.Right;
        if (cursor - start < line.Text().size()) {
            const std::vector<fmx::TRectF> region = line.RegionForRange(Integer(cursor - start), 1);
            if (!region.empty()) x = rtl ? region.back().Right : region.front().Left;
        }
        const TRVCoord hScroll = FRodoVuda ? FRodoVuda->HScrollPos() : 0;
        const TRVCoord vScroll = FRodoVuda ? FRodoVuda->VScrollPos() : 0;
        // From the caret's place (client coordinates) to the cursor at the top of its line.
        offset = fmx::TPointF{x - (caret->Pos().X - hScroll), box.Top - (caret->Pos().Y - vScroll)};
        // The caret's own width stands before a right-to-left cursor, as it does in the text.
        if (rtl) offset.X -= caret->Size().Width();
    }
    caret->SetShownOffset(offset);
}
