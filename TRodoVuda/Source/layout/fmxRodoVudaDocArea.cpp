// The document area of the viewer control (the child of the scroll content that the document is
// painted on) and the Document property.
#include <algorithm>

#include "fmx/TextLayout.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Classes.h"

namespace {

// The document area of a viewer control: the root document paints itself into the visible
// part, then OnPaint runs; without a style sheet a message says what is missing.
class TRVDocumentArea : public TCustomRVDocumentArea {
public:
    String ClassName() const override { return u"TRVDocumentArea"; }
    void Paint() override;
};

void TRVDocumentArea::Paint() {
    auto* control = dynamic_cast<TCustomRodoVuda*>(FRVControl);
    fmx::TCanvas* canvas = Canvas();
    if (!control || !canvas) return;
    // Only the part being redrawn is handled: r bounds both the message and the document's
    // painting.
    const fmx::TRectF r = GetClipRect();
    if (!control->Style()) {
        control->DrawMessage(canvas, r, control->NoStyleMessage());
        return;
    }
    // The root document paints on the control's canvas: while this area paints, that is the
    // area's.
    fmx::TCanvas* saved = control->TempCanvas();
    control->SetTempCanvas(canvas);
    // Its destructor puts the earlier canvas back even when PaintBuffered or OnPaint raises;
    // otherwise TempCanvas would keep pointing at this area's canvas after the paint has ended.
    struct TRestore {
        TCustomRodoVuda* C;
        fmx::TCanvas* Saved;
        ~TRestore() { C->SetTempCanvas(Saved); }
    } restore{control, saved};
    control->RVData->PaintBuffered(r, fmx::TRectF{0, 0, control->ClientWidth(), control->ClientHeight()});
    // Runs while restore is still in scope, so a handler finds the area's canvas in TempCanvas
    // too.
    if (control->OnPaint) control->OnPaint(control, canvas, false);
}

// Lines of Text (broken at carriage returns and line feeds) wrapped at spaces to fit Width; a
// word wider than Width stands alone on its line.
std::vector<String> WrapLines(const String& Text, const fmx::TFont& Font, float Width) {
    std::vector<String> lines;
    fmx::TTextLayout measure;
    measure.SetFont(Font);
    auto width = [&](const String& s) {
        measure.SetText(s);
        return measure.TextWidth();
    };
    std::size_t start = 0;
    // The test is <= and not <, so an empty Text gives one empty line and a Text ending in a break
    // gives an empty last line.
    while (start <= Text.size()) {
        std::size_t end = Text.find_first_of(u"\r\n", start);
        if (end == String::npos) end = Text.size();
        const String para = Text.substr(start, end - start);
        String line;
        std::size_t p = 0;
        while (p < para.size()) {
            std::size_t q = para.find(u' ', p);
            if (q == String::npos) q = para.size();
            const String word = para.substr(p, q - p);
            // Spaces at the start or end of a paragraph are dropped, while a double space between
            // words survives: the empty word between the two spaces adds one of its own.
            const String candidate = line.empty() ? word : line + u' ' + word;
            // The test for an empty line keeps a first word that is too wide from pushing an empty
            // line before itself.
            if (!line.empty() && width(candidate) > Width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            p = q + 1;
        }
        lines.push_back(line);
        // CR LF counts as one break: in "a\r\nb" end moves from 1 to 2 and the next paragraph
        // starts at 3. Without this step a blank line would appear between the two.
        if (end < Text.size() && Text[end] == u'\r' && end + 1 < Text.size() && Text[end + 1] == u'\n') ++end;
        start = end + 1;
    }
    return lines;
}

}  // namespace

// ---------------------------------------------------------------- the control's part

std::unique_ptr<TCustomRVDocumentArea> TCustomRodoVuda::CreateDocumentArea() {
    return std::make_unique<TRVDocumentArea>();
}

// Fills the control's own surface only; the document is painted over it by TRVDocumentArea::Paint.
// Without a style sheet both methods show the same message.
void TCustomRodoVuda::Paint() {
    fmx::TCanvas* canvas = Canvas();
    if (!canvas) return;
    const fmx::TRectF r = LocalRect();
    if (FStyle) {
        canvas->Fill().SetKind(fmx::bkSolid);
        canvas->Fill().SetColor(GetEffectiveColor());
        canvas->FillRect(r, 1);
    } else {
        DrawMessage(canvas, r, NoStyleMessage());
    }
}

String TCustomRodoVuda::NoStyleMessage() const {
    // WrapLines breaks at the \r, so the message takes at least two lines. For a control named
    // Viewer1 the second paragraph ends in "Viewer1.Style".
    return u"Style is not defined\rCreate a TRVStyle object and assign it to " + Name() + u".Style";
}

void TCustomRodoVuda::DrawMessage(fmx::TCanvas* Canvas, const fmx::TRectF& R, const String& Text) {
    if (!Canvas) return;
    Canvas->Fill().SetKind(fmx::bkSolid);
    Canvas->Fill().SetColor(GetEffectiveColor());
    Canvas->FillRect(R, 1);
    fmx::TFont font;
    font.SetFamily(u"MS Sans Serif");
    font.SetSize(10);
    font.SetStyle({});
    // Pairs with RestoreState below, so that the clipping to R does not stay in force for whatever
    // is painted on this canvas next.
    fmx::TCanvasSaveState* state = Canvas->SaveState();
    Canvas->IntersectClipRect(R);
    fmx::TTextLayout probe;
    probe.SetFont(font);
    // A sample with a tall letter and a descending one gives a single height for all lines, so
    // empty lines take up space as well.
    probe.SetText(u"Ag");
    const float lineHeight = probe.TextHeight();
    float y = R.Top;
    for (const String& line : WrapLines(Text, font, R.Width())) {
        fmx::TTextLayout layout;
        layout.SetFont(font);
        layout.SetColor(0xFF000000u);
        layout.SetText(line);
        layout.SetTopLeft(fmx::TPointF{R.Left, y});
        layout.RenderLayout(Canvas);
        y += lineHeight;
        // Stops at the first line that would start below R. With R from 0 to 30 and a height of
        // 15, lines are drawn at 0, 15 and 30, the last one clipped away.
        if (y > R.Bottom) break;
    }
    Canvas->RestoreState(state);
}

// ---------------------------------------------------------------- the Document property

TRVDocumentPropertyAssignerList& RVDocumentPropertyAssigners() {
    // Created at the first call, so assigners can register from static initialisers of other units
    // whatever order those run in.
    static TRVDocumentPropertyAssignerList list;
    return list;
}

void TRVDocumentPropertyAssignerList::RegisterAssigner(TRVDocumentPropertyAssigner* Value) {
    // The list holds plain pointers and does not own them: an assigner must be unregistered before
    // it is destroyed. Duplicates are not filtered, and UnregisterAssigner removes one entry per
    // call.
    if (Value) FItems.push_back(Value);
}

void TRVDocumentPropertyAssignerList::UnregisterAssigner(TRVDocumentPropertyAssigner* Value) {
    auto it = std::find(FItems.begin(), FItems.end(), Value);
    if (it != FItems.end()) FItems.erase(it);
}

bool TRVDocumentPropertyAssignerList::AssignDocumentTo(TRVDocumentProperty* Doc, rtl::TPersistent* Dest) {
    // Assigners are asked in the order of registration, and the first that answers true ends the
    // search.
    for (TRVDocumentPropertyAssigner* a : FItems)
        if (a->AssignDocumentTo(Doc, Dest)) return true;
    return false;
}

bool TRVDocumentPropertyAssignerList::AssignToDocument(TRVDocumentProperty* Doc, const rtl::TPersistent* Source) {
    for (TRVDocumentPropertyAssigner* a : FItems)
        if (a->AssignToDocument(Doc, Source)) return true;
    return false;
}

void TRVDocumentProperty::Assign(const rtl::TPersistent* Source) {
    if (!Source) {
        FOwner->Clear();
        return;
    }
    if (auto* src = dynamic_cast<const TRVDocumentProperty*>(Source)) {
        // The settings are taken over before the checks below, so they are copied even when the
        // content is not.
        FAutoDeleteUnusedStyles = src->FAutoDeleteUnusedStyles;
        FIgnoreEscape = src->FIgnoreEscape;
        FFieldFormat = src->FFieldFormat;
        FCodePage = src->FCodePage;
        TCustomRodoVuda* from = src->FOwner;
        // The content travels only between two different controls that both have a style sheet.
        if (from == FOwner || !from || !from->Style() || !FOwner->Style()) return;
        rtl::TMemoryStream stream;
        from->SaveRVFToStream(&stream, false);
        // Saving leaves the position at the end of the stream, and the load reads from the current
        // position.
        stream.SetPosition(0);
        FOwner->ClearAll();
        FOwner->LoadRVFFromStream(&stream);
        if (!FOwner->Flags.Contains(rvflPrinting)) FOwner->Format();
        return;
    }
    if (RVDocumentPropertyAssigners().AssignToDocument(this, Source)) return;
    rtl::TPersistent::Assign(Source);
}

void TRVDocumentProperty::AssignTo(rtl::TPersistent* Dest) const {
    if (RVDocumentPropertyAssigners().AssignDocumentTo(const_cast<TRVDocumentProperty*>(this), Dest)) return;
    rtl::TPersistent::AssignTo(Dest);
}

void TRVDocumentProperty::DoDeleteUnusedStyles() {
    // For RTF, DOCX and HTML unused styles go whatever the property says; for other formats the
    // property decides.
    if (FAutoDeleteUnusedStyles || FFieldFormat == rvdbRTF || FFieldFormat == rvdbDocX || FFieldFormat == rvdbHTML)
        FOwner->DeleteUnusedStyles(true, true, true);
}

void TRVDocumentProperty::DoBeforeLoading() {
    // The order matters: once the content is gone, the styles it used count as unused and can be
    // deleted. OnNewDocument comes last, so its handler sees the emptied document and can prepare
    // it before the load.
    FOwner->ClearAll();
    DoDeleteUnusedStyles();
    if (FOwner->RVFOptions().Contains(rvfoLoadBack))
        if (TRVPictureFM* pic = FOwner->BackgroundPicture()) pic->SetGraphic(nullptr);
    if (FOwner->OnNewDocument) FOwner->OnNewDocument(FOwner);
}

void TRVDocumentProperty::DoAfterLoading() {
    if (FOwner->OnLoadDocument) FOwner->OnLoadDocument(FOwner);
}

void TRVDocumentProperty::FormatOwner() {
    // A control under destruction is not formatted any more.
    if (!FOwner->Destroying()) FOwner->DoFormat();
}
