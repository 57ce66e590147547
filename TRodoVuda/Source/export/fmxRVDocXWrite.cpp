// The DOCX package writer (RVSaveDocXToStream) and the parts other than the document body:
// numbering, font table, styles, settings, core properties and the note properties. The body is
// TCustomRVData::SaveOOXMLDocumentToStream (document/fmxCRVDataWriters.cpp).
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVDocParams.h"
#include "document/fmxRVMarker.h"
#include "layout/fmxRVHFSavingData.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "style/fmxRVRTFSave.h"
#include "document/fmxRVSavingData.h"
#include "fmx/ImageList.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVZip.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Failures.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"

namespace {

const char* const XMLDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
const char* const RelTypeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// The deflate level of package entries, chosen by measurement (export/README.md, "DOCX").
constexpr Integer RVDocXDeflateLevel = 6;

void W(rtl::TStream* S, const TRVAnsiString& s) {
    if (!s.empty()) S->WriteBuffer(s.data(), static_cast<Int64>(s.size()));
}

TRVAnsiString Extra(TCustomRVData* D, TRVDocXSaveArea Area, rtl::TObject* Obj, Integer I1, Integer I2) {
    TRVDataRootEvents* e = D->GetRootEvents();
    return e ? e->GetExtraDocXCode(Area, Obj, I1, I2) : TRVAnsiString();
}

bool UsesTemplates(TCustomRVData* D) {
    TRVDataRootProperties* props = D->GetRootProperties();
    TRVStyle* style = D->GetRVStyle();
    return props && props->UseStyleTemplates && style && style->StyleTemplates();
}

// A restarting marker takes an override w:num of its own when its level counts; the numbering
// part and the body writer both use this test, so their ids agree.
bool RestartsNumbering(TRVMarkerItemInfo* M, TRVStyle* Style) {
    if (!M->Reset || M->ListNo < 0 || M->Level < 0) return false;
    const TRVListLevel* L = M->GetLevelInfo(Style);
    return L && L->HasNumbering();
}

// The restarting markers of every list in D and in the documents inside its items, in the order
// the body writer meets them (one walk for all lists).
void CollectDocXRestarts(TCustomRVData* D, TRVStyle* Style, std::vector<std::vector<TRVMarkerItemInfo*>>& Out) {
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        TCustomRVItemInfo* item = D->GetItem(i);
        if (item->StyleNo == rvsListMarker) {
            auto* m = dynamic_cast<TRVMarkerItemInfo*>(item);
            if (m && m->ListNo < static_cast<Integer>(Out.size()) && RestartsNumbering(m, Style))
                Out[size_t(m->ListNo)].push_back(m);
        }
        Integer state = 0;
        for (TCustomRVData* sub = item->GetSubRVData(state, rvdFirst, nullptr); sub;
             sub = item->GetSubRVData(state, rvdNext, sub))
            CollectDocXRestarts(sub->GetRVData(), Style, Out);
    }
}

const char* NumFmt(TRVListType t) {
    switch (t) {
    case rvlstBullet: case rvlstUnicodeBullet: case rvlstPicture: case rvlstImageList: return "bullet";
    case rvlstDecimal: case rvlstLowerGreek: case rvlstImageListCounter: return "decimal";
    case rvlstDecimalLeadingZero: return "decimalZero";
    case rvlstLowerAlpha: return "lowerLetter";
    case rvlstUpperAlpha: return "upperLetter";
    case rvlstLowerRoman: return "lowerRoman";
    case rvlstUpperRoman: return "upperRoman";
    default: return "none";
    }
}

// The level text of a counting level, in the form the marker formatter reads the pattern: "%N:s"
// (or "%N:S") names level N, a bare "%s" takes the argument after the previous one (the first is
// level 0), "%%" is one percent sign. Levels 0..8 become "%1".."%9"; a level beyond the nine that
// DOCX numbers becomes "?". Any other "%" is kept as it is (a pattern the formatter would refuse
// is still written).
String NumberedLevelText(const String& F) {
    String r;
    size_t arg = 0;
    const size_t n = F.size();
    for (size_t i = 0; i < n; ++i) {
        if (F[i] != u'%') {
            r += F[i];
            continue;
        }
        if (i + 1 < n && F[i + 1] == u'%') {
            r += u'%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        size_t index = arg;
        bool explicitIndex = false;
        if (j < n && F[j] >= u'0' && F[j] <= u'9') {
            index = 0;
            for (; j < n && F[j] >= u'0' && F[j] <= u'9' && index < 1000; ++j)
                index = index * 10 + static_cast<size_t>(F[j] - u'0');
            explicitIndex = true;
        }
        if (explicitIndex && (j >= n || F[j] != u':')) {
            r += F[i];
            continue;
        }
        if (explicitIndex) ++j;
        if (j >= n || (F[j] != u's' && F[j] != u'S')) {
            r += F[i];
            continue;
        }
        if (index <= 8) {
            r += u'%';
            r += static_cast<char16_t>(u'1' + index);
        } else {
            r += u'?';
        }
        arg = index + 1;
        i = j;
    }
    return r;
}

TRVAnsiString LevelText(const TRVListLevel* L) {
    switch (L->ListType()) {
    case rvlstBullet: return RVEncodeOOXMLStr(L->FormatString());
    case rvlstUnicodeBullet: return RVEncodeOOXMLStr(L->FormatStringW());
    case rvlstDecimal: case rvlstDecimalLeadingZero: case rvlstLowerAlpha: case rvlstUpperAlpha:
    case rvlstLowerRoman: case rvlstUpperRoman: case rvlstImageListCounter:
        return RVEncodeOOXMLStr(NumberedLevelText(L->FormatString()));
    default: return {};
    }
}

bool IsPictureLevel(const TRVListLevel* L) {
    if (L->ListType() == rvlstPicture) return L->HasPictureObject() && L->Picture()->Graphic();
    if (L->ListType() == rvlstImageList)
        return L->ImageList() && L->ImageIndex() >= 0 && L->ImageIndex() < L->ImageList()->Count();
    return false;
}

const char* SeqFmt(TRVSeqType t) {
    switch (t) {
    case rvseqLowerAlpha: return "lowerLetter";
    case rvseqUpperAlpha: return "upperLetter";
    case rvseqLowerRoman: return "lowerRoman";
    case rvseqUpperRoman: return "upperRoman";
    default: return "decimal";
    }
}

bool HasNoteItem(TCustomRVData* D, Integer StyleNo) {
    for (Integer i = 0; i < D->ItemCount(); ++i)
        if (D->GetItem(i)->StyleNo == StyleNo) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- numbering

void TCustomRVData::SaveOOXMLListTable(rtl::TStream* Stream, TRVDocXSavingData* SavingData,
    TCustomRVData* EvenPagesFooter, TCustomRVData* EvenPagesHeader, TCustomRVData* FirstPageFooter,
    TCustomRVData* FirstPageHeader, TCustomRVData* Footer, TCustomRVData* Header) {
    TRVStyle* style = GetRVStyle();
    if (!style) return;
    const TRVDocXPart savedPart = SavingData->CurPart;
    SavingData->CurPart = rvdocxpNumbering;
    struct TRestorePart {
        TRVDocXSavingData* SD;
        TRVDocXPart Part;
        ~TRestorePart() { SD->CurPart = Part; }
    } restorePart{SavingData, savedPart};
    const bool full = UsesTemplates(this);
    TRVListInfos* lists = style->ListStyles();
    W(Stream, TRVAnsiString(XMLDeclaration) + "<w:numbering " +
                  RVGetOOXMLNamespaces({"ve", "o", "r", "m", "v", "wp", "w10", "w", "wne"}) + ">");
    // Picture bullets, numbered S over all lists.
    Integer S = 0;
    for (Integer l = 0; l < lists->Count(); ++l) {
        TRVListInfo* list = lists->GetItem(l);
        for (Integer k = 0; k < list->Levels()->Count(); ++k) {
            TRVListLevel* L = list->Levels()->GetItem(k);
            if (!IsPictureLevel(L)) continue;
            TRVAnsiString relId;
            Integer wPx = 0, hPx = 0;
            if (L->ListType() == rvlstPicture) {
                TRVGraphicFM* gr = L->Picture()->Graphic();
                TRVGraphicHandler* handler = RVGetGraphicHandler();
                std::unique_ptr<TRVGraphicFM> converted;
                if (gr->GraphicType() == rvgtBitmap && handler->IsPngClassAssigned())
                    converted = handler->GraphicToPng(gr);
                else if (gr->GraphicType() == rvgtIcon)
                    converted = handler->IconToPng(gr);
                if (converted) converted->SetGraphicType(rvgtPNG);
                TRVGraphicFM* stored = converted ? converted.get() : gr;
                ++SavingData->ImageIndex;
                const String fileName =
                    u"img" + rtl::IntToStr(SavingData->ImageIndex) + u"." + handler->GetGraphicExt(stored);
                TRVStringList* images = SavingData->CurCatalog()->Images();
                images->Add(fileName);
                SavingData->AddGraphic(stored, rtl::ToUTF8(fileName));
                relId = "prId" + RVIntToStrA(images->Count());
                wPx = stored->Width();
                hPx = stored->Height();
                SavingData->HasNumPics = true;
            } else {
                // The level's image size (16 pixels when unset), fitted to the image's own
                // proportions as the marker draws it.
                wPx = L->ImageWidth() >= 1 ? style->GetAsStandardPixels(L->ImageWidth()) : 0;
                hPx = L->ImageHeight() >= 1 ? style->GetAsStandardPixels(L->ImageHeight()) : 0;
                if (wPx < 1) wPx = 16;
                if (hPx < 1) hPx = 16;
                if (TRVGraphicInterface* gi = style->GraphicInterface())
                    gi->GetImageListSize(L->ImageList(), L->ImageIndex(), style->UnitsPixelsPerInch(), wPx, hPx);
                String fileName;
                SavingData->AddImageListImage(L->ImageList(), L->ImageIndex(), wPx, hPx, fileName, relId);
                if (relId.empty()) continue;
                SavingData->HasNumPics = true;
            }
            W(Stream, "<w:numPicBullet w:numPicBulletId=\"" + RVIntToStrA(S) + "\"><w:pict><v:shape id=\"numpic" + RVIntToStrA(S) +
                          "\" style=\"width:" + style->GetCSSSize(style->StandardPixelsToUnits(wPx)) +
                          ";height:" + style->GetCSSSize(style->StandardPixelsToUnits(hPx)) +
                          "\" o:bullet=\"t\"><v:imagedata r:id=\"" + relId + "\" o:title=\"numpic" + RVIntToStrA(S) +
                          "\"/></v:shape></w:pict></w:numPicBullet>");
            ++S;
        }
    }
    // Abstract lists.
    Integer picNo = -1;
    for (Integer l = 0; l < lists->Count(); ++l) {
        TRVListInfo* list = lists->GetItem(l);
        const Integer count = list->Levels()->Count();
        W(Stream, "<w:abstractNum w:abstractNumId=\"" + RVIntToStrA(l) + "\">");
        const char* type = "hybridMultilevel";
        if (count == 1) {
            type = "singleLevel";
        } else if (count > 1) {
            Integer numbered = 0;
            for (Integer k = 0; k < count; ++k)
                if (list->Levels()->GetItem(k)->HasNumbering()) ++numbered;
            type = numbered == 0 || numbered == count ? "multilevel" : "hybridMultilevel";
        }
        W(Stream, RVGetOOXMLValTag("multiLevelType", type) + Extra(this, rv_docxs_ListStyle, list, l, -1));
        const Integer levels = count < 2 ? count : 9;
        for (Integer v = 0; v < levels; ++v) {
            const bool repeated = v >= count;
            TRVListLevel* L = list->Levels()->GetItem(std::min(v, count - 1));
            const char* jc = L->MarkerAlignment() == rvmaRight ? "right" : L->MarkerAlignment() == rvmaCenter ? "center" : "left";
            TRVAnsiString s;
            bool picture = IsPictureLevel(L);
            if (picture && L->ListType() == rvlstImageList) {
                // Only an image that was stored has a bullet number.
                picture = false;
                for (Integer i = 0; i < SavingData->ImageListCount(); ++i) {
                    const TRVDocXImageListItem* it = SavingData->ImageLists(i);
                    if (it->ImageList == L->ImageList() && L->ImageIndex() < it->SavedIndices->Count() &&
                        it->SavedIndices->GetParts(L->ImageIndex()).Contains(rvdocxpNumbering))
                        picture = true;
                }
            }
            if (picture) {
                if (!repeated) ++picNo;
                s = "<w:lvl w:ilvl=\"" + RVIntToStrA(v) + "\"><w:numFmt w:val=\"bullet\"/><w:lvlPicBulletId w:val=\"" +
                    RVIntToStrA(std::max(picNo, 0)) + "\"/><w:lvlText w:val=\"*\"/><w:lvlJc w:val=\"" + jc + "\"/>";
            } else {
                // A level that shows nothing is followed by nothing: readers put a tab after an
                // empty number too, which moves the text to the next tab stop.
                s = "<w:lvl w:ilvl=\"" + RVIntToStrA(v) + "\"><w:numFmt w:val=\"" + NumFmt(L->ListType()) + "\"/>" +
                    (L->HasEmptyText() ? "<w:suff w:val=\"nothing\"/>" : "") + "<w:lvlText w:val=\"" + LevelText(L) +
                    "\"/><w:lvlJc w:val=\"" + jc + "\"/>";
                if (L->HasNumbering()) s += RVGetOOXMLIntValTag("start", L->StartFrom());
                if (L->Options().Contains(rvloLegalStyleNumbering)) s += RVGetOOXMLOnOffTag("isLgl", true);
                if (!L->Options().Contains(rvloLevelReset)) s += RVGetOOXMLIntValTag("lvlRestart", 0);
            }
            s += Extra(this, rv_docxs_ListStyle, list, l, v);
            auto tw = [style](Int64 x) -> Int64 {
                return style->GetAsTwips(static_cast<TRVStyleLength>(std::clamp<Int64>(x, INT32_MIN, INT32_MAX)));
            };
            const Int64 hang = Int64(L->MarkerIndent()) - L->LeftIndent();
            s += "<w:pPr><w:ind w:left=\"" + RVIntToStrA(tw(L->LeftIndent())) + "\" w:" + (hang < 0 ? "hanging" : "firstLine") +
                 "=\"" + RVIntToStrA(tw(hang < 0 ? -hang : hang)) + "\"/><w:tab w:val=\"num\" w:pos=\"" +
                 RVIntToStrA(tw(Int64(L->FirstIndent()) + L->LeftIndent())) + "\"/></w:pPr>";
            if (L->UsesFont()) {
                const TRVAnsiString f = RVGetOOXMLMarkerFontProps(L->Font(), full);
                if (!f.empty()) s += "<w:rPr>" + f + "</w:rPr>";
            }
            W(Stream, s + "</w:lvl>");
        }
        W(Stream, "</w:abstractNum>");
    }
    // Concrete lists: a base w:num per list, then one per restarting marker.
    Integer N = 1;
    std::vector<Integer> written;
    TCustomRVData* parts[] = {Header, Footer, FirstPageHeader, FirstPageFooter, EvenPagesHeader, EvenPagesFooter, this};
    std::vector<std::vector<TRVMarkerItemInfo*>> restarts(size_t(lists->Count()));
    for (TCustomRVData* part : parts)
        if (part && part->ItemCount() > 0) CollectDocXRestarts(part, style, restarts);
    for (Integer l = 0; l < lists->Count(); ++l) {
        W(Stream, "<w:num w:numId=\"" + RVIntToStrA(N) + "\"><w:abstractNumId w:val=\"" + RVIntToStrA(l) + "\"/></w:num>");
        ++N;
        written.push_back(1);
        for (TRVMarkerItemInfo* m : restarts[size_t(l)]) {
            W(Stream, "<w:num w:numId=\"" + RVIntToStrA(N) + "\"><w:abstractNumId w:val=\"" + RVIntToStrA(l) +
                          "\"/><w:lvlOverride w:ilvl=\"" + RVIntToStrA(m->Level) + "\"><w:startOverride w:val=\"" +
                          RVIntToStrA(m->StartFrom) + "\"/></w:lvlOverride></w:num>");
            ++N;
            ++written.back();
        }
    }
    W(Stream, "</w:numbering>");
    // The first w:num id of each list; the count is that of the w:num elements actually written,
    // so the body's ids always name existing elements.
    TRVIntegerList& L1 = SavingData->ListOverrideOffsetsList1;
    while (L1.Count() < lists->Count()) L1.Add(1);
    Integer prevNew = 0, prevOld = 0;
    for (Integer l = 0; l < L1.Count(); ++l) {
        const Integer old = l < static_cast<Integer>(written.size()) ? written[size_t(l)] : 1;
        const Integer now = l == 0 ? 1 : prevNew + prevOld;
        L1.Put(l, now);
        prevNew = now;
        prevOld = old;
    }
    SavingData->ListOverrideOffsetsList2.Clear();
    for (Integer l = 0; l < L1.Count(); ++l) SavingData->ListOverrideOffsetsList2.Add(L1.Get(l));
}

// ---------------------------------------------------------------- font table, styles

void TCustomRVData::SaveOOXMLFontTableToStream(rtl::TStream* Stream) {
    TRVRTFTables tables;
    TRVIntegerList styleToFont;
    std::unique_ptr<TRVIntegerList> templateFonts;
    MakeFontTable(&tables, &styleToFont, templateFonts);
    W(Stream, TRVAnsiString(XMLDeclaration) + "<w:fonts " + RVGetOOXMLNamespaces({"r", "w"}) + ">");
    static const char hex[] = "0123456789ABCDEF";
    for (Integer f = 0; f < tables.FontTable->Count(); ++f) {
        const TRVRTFFontTableItem* item = tables.FontTable->Items(f);
        const unsigned cs = static_cast<unsigned>(item->Charset) & 0xFF;
        const char charset[3] = {hex[cs >> 4], hex[cs & 15], 0};
        W(Stream, "<w:font w:name=\"" + RVEncodeOOXMLStr(item->FontName) + "\"><w:charset w:val=\"" + charset +
                      "\"/></w:font>");
    }
    W(Stream, "</w:fonts>");
}

void TCustomRVData::SaveOOXMLStylesToStream(rtl::TStream* Stream) {
    TRVStyle* style = GetRVStyle();
    W(Stream, TRVAnsiString(XMLDeclaration) + "<w:styles " + RVGetOOXMLNamespaces({"r", "w"}) + ">");
    W(Stream, "<w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:before=\"0\" w:line=\"240\" "
              "w:lineRule=\"auto\"/><w:widowControl w:val=\"0\"/></w:pPr></w:pPrDefault><w:rPrDefault><w:rPr>" +
                  RVGetOOXMLFontsTag(u"Arial") + "<w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr></w:rPrDefault></w:docDefaults>");
    if (!UsesTemplates(this)) {
        W(Stream, "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"0\"><w:name w:val=\"Normal\"/>"
                  "<w:qFormat/></w:style>");
        // The heading styles that paragraphs of the style sheet name (the body writer refers to
        // them by their outline level): each declares its level, so that readers that know a
        // heading by its style or by its level both find it.
        bool levels[10] = {};
        if (style)
            for (Integer i = 0; i < style->ParaStyles()->Count(); ++i) {
                const Integer level = style->ParaStyles()->GetItem(i)->OutlineLevel();
                if (RVIsOOXMLHeadingLevel(level)) levels[level] = true;
            }
        for (Integer level = 1; level <= 9; ++level)
            if (levels[level])
                W(Stream, "<w:style w:type=\"paragraph\" w:styleId=\"" + RVGetOOXMLHeadingStyleId(level) +
                              "\"><w:name w:val=\"heading " + RVIntToStrA(level) +
                              "\"/><w:basedOn w:val=\"0\"/><w:next w:val=\"0\"/><w:qFormat/><w:pPr>"
                              "<w:outlineLvl w:val=\"" + RVIntToStrA(level - 1) + "\"/></w:pPr></w:style>");
        W(Stream, "</w:styles>");
        return;
    }
    TRVStyleTemplateCollection* templates = style->StyleTemplates();
    const TRVStyleTemplate* normal = templates->NormalStyleTemplate();
    auto indexOf = [templates](const TRVStyleTemplate* t) { return t ? templates->FindById(t->Id()) : -1; };
    bool defWritten = false;
    for (Integer t = 0; t < templates->Count(); ++t) {
        TRVStyleTemplate* st = templates->GetItem(t);
        const TRVStyleTemplateKind kind = st->Kind();
        if (!defWritten && kind != rvstkPara) {
            W(Stream, "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"def\"><w:name w:val=\"Default "
                      "Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/><w:unhideWhenUsed/></w:style>");
            defWritten = true;
        }
        TFontInfo font;
        TRVStyleTemplate::ApplyToTextStyle(st, &font, nullptr);
        TRVAnsiString rPr = font.GetOOXMLStr(style, st->ValidTextProperties()) +
                            Extra(this, rv_docxs_StyleTemplateText, st, t, -1);
        if (!rPr.empty()) rPr = "<w:rPr>" + rPr + "</w:rPr>";
        const Integer parent = indexOf(st->Parent());
        auto header = [&](bool CharForm) {
            TRVAnsiString h;
            const String name = CharForm && kind == rvstkParaText ? templates->MakeNameUnique(st->Name() + u" Text")
                                                                  : String(st->Name());
            h += "<w:name w:val=\"" + RVUnicodeToUTF8(RVEscapeXMLStrW(name)) + "\"/>";
            if (st->QuickAccess()) h += "<w:qFormat/>";
            if (kind == rvstkPara || (kind == rvstkParaText && !CharForm)) {
                if (parent >= 0) h += "<w:basedOn w:val=\"" + RVIntToStrA(parent) + "\"/>";
            } else if (kind == rvstkText) {
                h += "<w:basedOn w:val=\"" + (parent >= 0 ? "c" + RVIntToStrA(parent) : TRVAnsiString("def")) + "\"/>";
            } else {
                h += "<w:basedOn w:val=\"" +
                     (parent >= 0 && st->Parent() != normal ? "c" + RVIntToStrA(parent) : TRVAnsiString("def")) + "\"/>";
            }
            if ((kind == rvstkPara || (kind == rvstkParaText && !CharForm)) && st->Next())
                if (const Integer n = indexOf(st->Next()); n >= 0) h += "<w:next w:val=\"" + RVIntToStrA(n) + "\"/>";
            if (kind == rvstkParaText) h += "<w:link w:val=\"" + (CharForm ? RVIntToStrA(t) : "c" + RVIntToStrA(t)) + "\"/>";
            h += Extra(this, rv_docxs_StyleTemplate, st, t, -1);
            return h;
        };
        if (kind != rvstkText) {
            TParaInfo para;
            TRVStyleTemplate::ApplyToParaStyle(st, &para);
            TRVAnsiString pPr = para.GetOOXMLStr(style, 0, TRVStyleTemplate::GetTabs(st->Parent()),
                                    st->ValidParaProperties()) +
                                Extra(this, rv_docxs_StyleTemplatePara, st, t, -1);
            if (!pPr.empty()) pPr = "<w:pPr>" + pPr + "</w:pPr>";
            W(Stream, TRVAnsiString("<w:style w:type=\"paragraph\"") + (st == normal ? " w:default=\"1\"" : "") +
                          " w:styleId=\"" + RVIntToStrA(t) + "\">" + header(false) + pPr + rPr + "</w:style>");
        }
        if (kind != rvstkPara)
            W(Stream, "<w:style w:type=\"character\" w:styleId=\"c" + RVIntToStrA(t) + "\">" + header(true) + rPr + "</w:style>");
    }
    W(Stream, "</w:styles>");
}

// ---------------------------------------------------------------- settings, notes, core

bool TCustomRVData::HasOOXMLChangedNoteProperties() {
    TRVStyle* style = GetRVStyle();
    if (!style) return false;
    return style->GetNumberingTypeProperty(rvsntpFootnote) != rvseqDecimal ||
           style->GetNumberingTypeProperty(rvsntpEndnote) != rvseqLowerRoman || style->FootnotePageReset();
}

void TCustomRVData::SaveOOXMLNoteProperties(rtl::TStream* Stream, bool InDocProperties) {
    TRVStyle* style = GetRVStyle();
    if (!style) return;
    const TRVSeqType fn = style->GetNumberingTypeProperty(rvsntpFootnote);
    const TRVSeqType en = style->GetNumberingTypeProperty(rvsntpEndnote);
    if (fn != rvseqDecimal || style->FootnotePageReset()) {
        TRVAnsiString s = "<w:footnotePr>";
        if (fn != rvseqDecimal) s += RVGetOOXMLValTag("numFmt", SeqFmt(fn));
        if (style->FootnotePageReset()) s += "<w:numRestart w:val=\"eachPage\"/>";
        if (InDocProperties && HasNoteItem(this, rvsFootnote)) s += "<w:footnote w:id=\"-1\"/><w:footnote w:id=\"0\"/>";
        W(Stream, s + "</w:footnotePr>");
    }
    if (en != rvseqLowerRoman) {
        TRVAnsiString s = "<w:endnotePr>" + RVGetOOXMLValTag("numFmt", SeqFmt(en));
        if (InDocProperties && HasNoteItem(this, rvsEndnote)) s += "<w:endnote w:id=\"-1\"/><w:endnote w:id=\"0\"/>";
        W(Stream, s + "</w:endnotePr>");
    }
}

bool TCustomRVData::SaveOOXMLDocumentSettingsToStream(rtl::TStream* Stream, bool SaveColor) {
    W(Stream, TRVAnsiString(XMLDeclaration) + "<w:settings " + RVGetOOXMLNamespaces({"o", "r", "m", "v", "w10", "w"}) +
                  ">");
    TRVDataRootProperties* props = GetRootProperties();
    if (props && props->RTFOptions.Contains(rvrtfSaveDocParameters))
        if (TRVDocParameters* params = GetDocParameters(false)) params->SaveOOXMLDocumentSettings(Stream);
    if (SaveColor) W(Stream, "<w:displayBackgroundShape/>");
    SaveOOXMLNoteProperties(Stream, true);
    W(Stream, Extra(this, rv_docxs_Settings, nullptr, -1, -1));
    // The paragraphs' spaces add up unless a paragraph style keeps only the larger one (a
    // document read from a file that spaces paragraphs by the HTML rules).
    bool collapse = false;
    if (TRVStyle* style = GetRVStyle())
        for (Integer i = 0; i < style->ParaStyles()->Count() && !collapse; ++i)
            collapse = style->ParaStyles()->Items(i)->Options().Contains(rvpaoCollapseSpacing);
    W(Stream, TRVAnsiString("<w:compat>") + (collapse ? "" : "<w:doNotUseHTMLParagraphAutoSpacing/>") +
                  "<w:compatSetting w:name=\"compatibilityMode\" "
                  "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat></w:settings>");
    return true;
}

bool TCustomRVData::SaveOOXMLCorePropertiesToStream(rtl::TStream* Stream) {
    const TRVAnsiString extra = Extra(this, rv_docxs_CoreProperties, nullptr, -1, -1);
    TRVDataRootProperties* props = GetRootProperties();
    TRVDocParameters* params =
        props && props->RTFOptions.Contains(rvrtfSaveDocParameters) ? GetDocParameters(false) : nullptr;
    const bool hasParams = params && params->HasOOXMLCoreProperties();
    if (extra.empty() && !hasParams) return false;
    W(Stream, TRVAnsiString(XMLDeclaration) + "<cp:coreProperties " + RVGetOOXMLNamespaces({"cp", "dc"}) + ">");
    if (hasParams) params->SaveOOXMLCoreProperties(Stream);
    W(Stream, extra + "</cp:coreProperties>");
    return true;
}

// ---------------------------------------------------------------- the package

namespace {

const char* const HFNames[6] = {"header", "footer", "headerFirstPage", "footerFirstPage", "headerEvenPages",
    "footerEvenPages"};

TRVAnsiString Relationship(const TRVAnsiString& Id, const TRVAnsiString& Type, const TRVAnsiString& Target,
    bool External = false) {
    return "<Relationship Id=\"" + Id + "\" Type=\"" + RelTypeBase + Type + "\" Target=\"" +
           (Target.empty() ? Type + ".xml" : Target) + "\"" + (External ? " TargetMode=\"External\"" : "") + "/>";
}

const char* const RelsRoot =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";

// The media extension's image subtype.
String ImageSubtype(const String& Ext) {
    return RVTextFromTable(
        Ext, {{u"emf", u"x-emf"}, {u"wmf", u"x-wmf"}, {u"ico", u"x-icon"}, {u"svg", u"svg+xml"}, {u"jpg", u"jpeg"}}, Ext);
}

class TDocXPackage {
public:
    TDocXPackage(rtl::TStream* Stream, TCustomRVData* AMain, bool PercentEncoded) : Main(AMain), SD(&Zip),
        Percent(PercentEncoded) {
        Zip.CreateZipInStream(Stream);
        // 1 January 2000, 00:00: the same document gives the same bytes.
        Zip.FixedDosDateTime = RVZipDosDateTime(2000, 1, 1, 0, 0, 0);
        Zip.CompressionLevel = RVDocXDeflateLevel;
    }
    void Add(const TRVAnsiString& Name) {
        if (!Zip.Add(Name, Part.Memory(), static_cast<Cardinal>(Part.Size())))
            throw rtl::EWriteError("Stream write error");
        Part.Clear();
        Names.push_back(Name);
    }
    void Rels(TRVDocXPart P, const TRVAnsiString& FileName, const TRVAnsiString& MainRels);

    TCustomRVData* Main;
    TRVZipPacker Zip;
    TRVDocXSavingData SD;
    TRVMemoryStream Part;
    std::vector<TRVAnsiString> Names;
    bool Percent;
};

void TDocXPackage::Rels(TRVDocXPart P, const TRVAnsiString& FileName, const TRVAnsiString& MainRels) {
    const TRVDocXRelationCatalog* cat = SD.CatalogIfAny(P);
    if (P != rvdocxpMain && (!cat || cat->IsEmpty()) && !SD.HasImageListImagesFor(P)) return;
    TRVAnsiString s = TRVAnsiString(XMLDeclaration) + RelsRoot + MainRels;
    if (cat && cat->HyperlinksIfAny()) {
        const TRVStringList* links = cat->HyperlinksIfAny();
        for (Integer i = 0; i < links->Count(); ++i)
            s += Relationship("hrId" + RVIntToStrA(i + 1), "hyperlink", RVEncodeOOXMLHyperlinkTarget(links->Strings(i), Percent),
                true);
    }
    if (cat && cat->ImagesIfAny()) {
        const TRVStringList* images = cat->ImagesIfAny();
        for (Integer i = 0; i < images->Count(); ++i)
            s += Relationship("prId" + RVIntToStrA(i + 1), "image", "media/" + RVEncodeOOXMLAttr(images->Strings(i)));
    }
    for (Integer l = 0; l < SD.ImageListCount(); ++l) {
        const TRVDocXImageListItem* item = SD.ImageLists(l);
        const char* ext = item->PicsType == rvdxilptBitmap ? "bmp" : item->PicsType == rvdxilptIcon ? "ico" : "png";
        for (Integer i = 0; i < item->SavedIndices->Count(); ++i)
            if (item->SavedIndices->GetParts(i).Contains(P))
                s += Relationship("prId" + RVIntToStrA(l) + "_" + RVIntToStrA(i), "image",
                    "media/bullet" + RVIntToStrA(l) + "_" + RVIntToStrA(i) + "." + ext);
    }
    W(&Part, s + "</Relationships>");
    Add(FileName);
}

void NotesPart(TDocXPackage& P, const char* Plural, const char* Single, TRVMemoryStream* Notes) {
    const TRVAnsiString sep = "<w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:r>";
    W(&P.Part, TRVAnsiString(XMLDeclaration) + "<w:" + Plural + " " +
                   RVGetOOXMLNamespaces({"ve", "o", "r", "m", "v", "wp", "w10", "w", "wne"}) + ">" + "<w:" + Single +
                   " w:type=\"separator\" w:id=\"-1\">" + sep + "<w:separator/></w:r></w:p></w:" + Single + "><w:" +
                   Single + " w:type=\"continuationSeparator\" w:id=\"0\">" + sep +
                   "<w:continuationSeparator/></w:r></w:p></w:" + Single + ">");
    if (Notes && Notes->Size() > 0) P.Part.WriteBuffer(Notes->Memory(), Notes->Size());
    W(&P.Part, TRVAnsiString("</w:") + Plural + ">");
    P.Add(TRVAnsiString("word/") + Plural + ".xml");
}

}  // namespace

bool RVSaveDocXPackage(TCustomRVData* Main, rtl::TStream* Stream, bool SelectionOnly, TRVColor Color,
    TRVBackgroundProperties* Background, TCustomRVData* const (&HF)[6]) {
    if (!Main || !Stream) return false;
    bool progress = false;
    try {
        if (!SelectionOnly) Main->DoBeforeSaving();
        TDocXPackage p(Stream, Main, Main->GetOptions().Contains(rvoPercentEncodedURL));
        TRVDocXSavingData& sd = p.SD;
        TRVStyle* style = Main->GetRVStyle();
        // Bookmark names for the whole package, in document order: headers and footers first.
        TRVBookmarkNameMap names;
        for (TCustomRVData* d : HF)
            if (d) RVRegisterBookmarkNames(d, names);
        RVRegisterBookmarkNames(Main, names);
        sd.BookmarkNames = &names;

        const bool core = Main->SaveOOXMLCorePropertiesToStream(&p.Part);
        if (core) p.Add("docProps/core.xml");
        else p.Part.Clear();
        Main->SaveOOXMLDocumentSettingsToStream(&p.Part, Color != 0 && Color != 0xFFFFFFFFu);
        p.Add("word/settings.xml");
        const bool lists = style && style->ListStyles()->Count() > 0;
        if (lists) {
            Main->SaveOOXMLListTable(&p.Part, &sd, HF[5], HF[4], HF[3], HF[2], HF[1], HF[0]);
            p.Add("word/numbering.xml");
        }
        // Headers and footers: only parts that are written get a relationship and a content type.
        bool written[6] = {};
        for (Integer k = 0; k < 6; ++k) {
            TCustomRVData* d = HF[k];
            if (!d || d->ItemCount() == 0) continue;
            sd.CurPart = static_cast<TRVDocXPart>(rvdocxpHeader + k);
            d->SaveOOXMLDocumentToStream(&p.Part, u"", false, true, false, false, 0, nullptr, &sd);
            p.Add(TRVAnsiString("word/") + HFNames[k] + ".xml");
            p.Rels(sd.CurPart, TRVAnsiString("word/_rels/") + HFNames[k] + ".xml.rels", TRVAnsiString());
            static const char* const types[3] = {"default", "first", "even"};
            sd.SectProps += TRVAnsiString("<w:") + (k % 2 == 0 ? "header" : "footer") + "Reference w:type=\"" +
                            types[k / 2] + "\" r:id=\"rIdHF" + RVIntToStrA(k) + "\"/>";
            written[k] = true;
        }
        sd.CurPart = rvdocxpMain;
        Main->SaveOOXMLDocumentToStream(&p.Part, u"", SelectionOnly, true, false, false, Color, Background, &sd);
        progress = sd.CallProgress;
        p.Add("word/document.xml");
        Main->SaveOOXMLFontTableToStream(&p.Part);
        p.Add("word/fontTable.xml");
        Main->SaveOOXMLStylesToStream(&p.Part);
        p.Add("word/styles.xml");

        TRVAnsiString mainRels = Relationship("rIdFT", "fontTable", "fontTable.xml") +
                                 Relationship("rIdSt", "styles", "styles.xml");
        for (Integer k = 0; k < 6; ++k)
            if (written[k])
                mainRels += Relationship("rIdHF" + RVIntToStrA(k), k % 2 == 0 ? "header" : "footer",
                    TRVAnsiString(HFNames[k]) + ".xml");
        if (sd.FootnoteIndex != 0) mainRels += Relationship("rIdFn", "footnotes", "footnotes.xml");
        if (sd.EndnoteIndex != 0) mainRels += Relationship("rIdEn", "endnotes", "endnotes.xml");
        if (lists) mainRels += Relationship("rIdNm", "numbering", "numbering.xml");
        mainRels += Relationship("rIdSet", "settings", "settings.xml");
        p.Rels(rvdocxpMain, "word/_rels/document.xml.rels", mainRels);
        if (sd.HasNumPics) p.Rels(rvdocxpNumbering, "word/_rels/numbering.xml.rels", TRVAnsiString());
        if (sd.FootnoteIndex != 0) {
            NotesPart(p, "footnotes", "footnote", sd.FootnotesStream.get());
            p.Rels(rvdocxpFootnotes, "word/_rels/footnotes.xml.rels", TRVAnsiString());
        }
        if (sd.EndnoteIndex != 0) {
            NotesPart(p, "endnotes", "endnote", sd.EndnotesStream.get());
            p.Rels(rvdocxpEndnotes, "word/_rels/endnotes.xml.rels", TRVAnsiString());
        }
        W(&p.Part, TRVAnsiString(XMLDeclaration) + RelsRoot +
                       Relationship("rId1", "officeDocument", "word/document.xml") +
                       (core ? TRVAnsiString("<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/"
                                             "package/2006/relationships/metadata/core-properties\" "
                                             "Target=\"docProps/core.xml\"/>")
                             : TRVAnsiString()) +
                       "</Relationships>");
        p.Add("_rels/.rels");

        // Content types: the media actually written decide the image defaults.
        std::vector<String> exts;
        for (Integer c = 0; c < 10; ++c)
            if (const TRVDocXRelationCatalog* cat = sd.CatalogIfAny(static_cast<TRVDocXPart>(c)))
                if (const TRVStringList* images = cat->ImagesIfAny())
                    for (Integer i = 0; i < images->Count(); ++i) {
                        const String& n = images->Strings(i);
                        const size_t dot = n.rfind(u'.');
                        if (dot != String::npos) exts.push_back(n.substr(dot + 1));
                    }
        if (sd.HasBitmaps) exts.push_back(u"bmp");
        if (sd.HasIcons) exts.push_back(u"ico");
        if (sd.HasPng || sd.ImageListCount() > 0) exts.push_back(u"png");
        std::sort(exts.begin(), exts.end(),
            [](const String& a, const String& b) { return rtl::LowerCase(a) < rtl::LowerCase(b); });
        exts.erase(std::unique(exts.begin(), exts.end(),
                       [](const String& a, const String& b) { return rtl::LowerCase(a) == rtl::LowerCase(b); }),
            exts.end());
        TRVAnsiString ct = TRVAnsiString(XMLDeclaration) +
                           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                           "<Default Extension=\"rels\" ContentType=\"application/"
                           "vnd.openxmlformats-package.relationships+xml\"/>"
                           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
        for (const String& e : exts)
            ct += "<Default Extension=\"" + RVEncodeOOXMLAttr(e) + "\" ContentType=\"image/" +
                  RVEncodeOOXMLAttr(ImageSubtype(e)) + "\"/>";
        auto over = [&ct](const TRVAnsiString& Name, const TRVAnsiString& Kind) {
            ct += "<Override PartName=\"/" + Name + ".xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.wordprocessingml." + Kind + "+xml\"/>";
        };
        over("word/document", "document.main");
        if (sd.FootnoteIndex != 0) over("word/footnotes", "footnotes");
        if (sd.EndnoteIndex != 0) over("word/endnotes", "endnotes");
        over("word/styles", "styles");
        over("word/fontTable", "fontTable");
        if (lists) over("word/numbering", "numbering");
        for (Integer k = 0; k < 6; ++k)
            if (written[k]) over(TRVAnsiString("word/") + HFNames[k], k % 2 == 0 ? "header" : "footer");
        over("word/settings", "settings");
        if (core)
            ct += "<Override PartName=\"/docProps/core.xml\" "
                  "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>";
        W(&p.Part, ct + "</Types>");
        p.Add("[Content_Types].xml");
        if (!p.Zip.Close()) return false;
        if (progress) Main->SaveProgressDone(rvloDocXWrite);
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        try {
            if (progress) Main->SaveProgressDone(rvloDocXWrite);
        } catch (...) {
        }
        return false;
    }
}

bool RVSaveDocXToStream(TCustomRodoVuda* Control, rtl::TStream* Stream, bool SelectionOnly) {
    if (!Control || !Stream) return false;
    TCustomRVData* main = Control->RVData.get();
    TRVDataRootProperties* props = Control->RootProperties();
    TCustomRVData* none[6] = {};
    if (SelectionOnly || !Control->RTFOptions().Contains(rvrtfSaveHeaderFooter) || !props || !props->HasHeaderOrFooter())
        return RVSaveDocXPackage(main, Stream, SelectionOnly, Control->Color(), Control->BackgroundProperties(), none);
    // Headers and footers are written in the main style sheet's numbers; the styles their copies
    // add to it are removed again after the whole package is written (also after a failure), so
    // the font table names their fonts too.
    TRVHFSavingData hf;
    hf.StoreStylesCount(Control->Style());
    bool ok = false;
    try {
        TCustomRVData* docs[6] = {Control->HeaderRVData(), Control->FooterRVData(), Control->FirstPageHeaderRVData(),
            Control->FirstPageFooterRVData(), Control->EvenPagesHeaderRVData(), Control->EvenPagesFooterRVData()};
        for (Integer i = 0; i < 6; ++i) hf.ProcessRVData(i, docs[i], Control);
        TCustomRVData* prepared[6] = {hf.rvdH, hf.rvdF, hf.rvdH_1, hf.rvdF_1, hf.rvdH_E, hf.rvdF_E};
        ok = RVSaveDocXPackage(main, Stream, false, Control->Color(), Control->BackgroundProperties(), prepared);
    } catch (...) {
        rtl::InputFailureOnly();
        ok = false;
    }
    try {
        hf.RestoreStylesCount(Control->Style());
    } catch (...) {
        rtl::InputFailureOnly();
        ok = false;
    }
    return ok;
}
