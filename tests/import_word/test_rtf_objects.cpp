// RTF lists, pictures, fields, notes and headers read into documents through the import builder:
// dumps of hand-written files (one feature each) and of files written by other word processors,
// RVF round trips of the result, and the rules of list reuse, hyperlink codes, field results
// supplied by the document's owner and picture ownership; text boxes announced by a reader,
// encapsulated HTML, list paragraphs written inside their marker text.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <fstream>
#include <sstream>

#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVSeqItem.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "import_word/fmxRVRTF.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "document/fmxRVFieldItems.h"
#include "rtl/Classes.h"
#include "startup/fmxRVStartup.h"
#include "support/RVTestDocDump.h"

namespace {

using rvtest::TRVTestRootData;

std::string ReadObjFixture(const std::string& Name) {
    std::ifstream f(std::string(RV_TEST_DATA_DIR) + "/rtf/" + Name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

const char* ObjGraphicTypeName(TRVGraphicType T) {
    switch (T) {
    case rvgtBitmap: return "bmp";
    case rvgtMetafile: return "emf";
    case rvgtJPEG: return "jpeg";
    case rvgtPNG: return "png";
    default: return "other";
    }
}

// Items with what this feature sets on them: markers (list, level, restart), pictures (type,
// pixel size, size in units, spacing, alignment, border), hyperlink tags and hints, notes (mark,
// sequence name) with their documents, sequences and page fields.
void ObjDumpInto(TCustomRVData* RVData, const std::string& Indent, std::string& Out) {
    for (Integer i = 0; i < RVData->ItemCount(); ++i) {
        TCustomRVItemInfo* item = RVData->GetItem(i);
        Out += Indent;
        Out += item->StyleNo >= 0 ? "text s" + std::to_string(item->StyleNo) : "item " + std::to_string(item->StyleNo);
        Out += " p" + std::to_string(item->ParaNo);
        Out += item->SameAsPrev() ? " cont" : item->BR() ? " br" : " para";
        if (!item->Tag.empty()) Out += " tag=\"" + rtl::ToUTF8(item->Tag) + "\"";
        if (!item->Hint.empty()) Out += " hint=\"" + rtl::ToUTF8(item->Hint) + "\"";
        if (item->StyleNo >= 0) Out += " \"" + rtl::ToUTF8(item->ItemText) + "\"";
        if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(item)) {
            Out += " marker list=" + std::to_string(m->ListNo) + " level=" + std::to_string(m->Level);
            if (m->Reset) Out += " reset=" + std::to_string(m->StartFrom);
        }
        if (auto* g = dynamic_cast<TRVGraphicItemInfo*>(item)) {
            TRVGraphicFM* img = g->Image();
            Out += std::string(" pic ") + (img ? ObjGraphicTypeName(img->GraphicType()) : "none");
            if (img) Out += " " + std::to_string(img->Width()) + "x" + std::to_string(img->Height());
            if (g->ImageWidth || g->ImageHeight)
                Out += " size=" + std::to_string(g->ImageWidth) + "x" + std::to_string(g->ImageHeight);
            if (g->OuterHSpacing || g->OuterVSpacing)
                Out += " outer=" + std::to_string(g->OuterHSpacing) + "x" + std::to_string(g->OuterVSpacing);
            if (g->VAlign == rvvaLeft) Out += " left";
            if (g->VAlign == rvvaRight) Out += " right";
            Integer bw = 0;
            if (g->GetExtraIntProperty(rvepBorderWidth, bw) && bw) Out += " border=" + std::to_string(bw);
        }
        if (auto* n = dynamic_cast<TCustomRVNoteItemInfo*>(item)) {
            Out += " note seq=" + rtl::ToUTF8(n->SeqName);
            if (!n->FormatString.empty()) Out += " fmt=\"" + rtl::ToUTF8(n->FormatString) + "\"";
        } else if (auto* s = dynamic_cast<TRVSeqItemInfo*>(item)) {
            Out += " seq=" + rtl::ToUTF8(s->SeqName) + " type=" + std::to_string(s->NumberType());
            if (s->Reset) Out += " reset=" + std::to_string(s->StartFrom);
        }
        if (auto* pn = dynamic_cast<TCustomRVPageNumberItemInfo*>(item))
            Out += " text=\"" + rtl::ToUTF8(pn->Text()) + "\" type=" + std::to_string(pn->NumberType);
        if (item->StyleNo == rvsNoteReference) Out += " noteref";
        Out += "\n";
        if (auto* n = dynamic_cast<TCustomRVNoteItemInfo*>(item)) {
            ObjDumpInto(n->Document(), Indent + "  ", Out);
            continue;
        }
        Integer state = 0;
        for (TCustomRVData* sub = item->GetSubRVData(state, rvdFirst, nullptr); sub;
             sub = item->GetSubRVData(state, rvdNext, sub))
            ObjDumpInto(sub->GetRVData(), Indent + "  ", Out);
    }
}

std::string ObjDump(TCustomRVData* RVData) {
    std::string r;
    ObjDumpInto(RVData, "", r);
    return r;
}

// The list styles: per level the type, both indents, the marker position, the format and font.
std::string ObjDumpLists(TRVStyle* Style) {
    std::string r;
    TRVListInfos* lists = Style->ListStyles();
    for (Integer i = 0; i < lists->Count(); ++i) {
        TRVListInfo* info = lists->Items(i);
        r += "list " + std::to_string(i) + "\n";
        for (Integer l = 0; l < info->Levels()->Count(); ++l) {
            TRVListLevel* lv = info->Levels()->Items(l);
            r += "  " + std::to_string(l) + " type=" + std::to_string(lv->ListType()) + " li=" +
                 std::to_string(lv->LeftIndent()) + " fi=" + std::to_string(lv->FirstIndent()) + " mi=" +
                 std::to_string(lv->MarkerIndent()) + " al=" + std::to_string(lv->MarkerAlignment()) + " fmt=\"" +
                 rtl::ToUTF8(lv->FormatString()) + "\" font=" + rtl::ToUTF8(lv->Font()->Name());
            if (lv->HasNumbering()) r += " start=" + std::to_string(lv->StartFrom());
            r += "\n";
        }
    }
    return r;
}

class RTFObjectsImport : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
    void SetUp() override {
        Style = std::make_unique<TRVStyle>();
        Style->TextStyles()->Clear();
        Style->TextStyles()->Add();
        Style->ParaStyles()->Clear();
        Style->ParaStyles()->Add();
        Style->ListStyles()->Clear();
        Doc = std::make_unique<TRVTestRootData>(Style.get());
        Props = std::make_unique<TRVRTFReaderProperties>(Doc.get());
        Doc->RTFProperties = Props.get();
    }
    bool Load(const std::string& Rtf) {
        rtl::TBytesStream s(Rtf);
        return Doc->LoadRTFFromStream(&s);
    }
    bool Insert(const std::string& Rtf) {
        rtl::TBytesStream s(Rtf);
        return Props->ReadFromStream(&s, Doc.get(), true, rvlfRTF);
    }
    std::string RVFBack() {
        rtl::TBytesStream saved;
        EXPECT_TRUE(Doc->SaveRVFToStream(&saved, false, 0, nullptr, nullptr, false));
        TRVTestRootData back(Style.get());
        TRVColor color = 0;
        rtl::TBytesStream in(saved.Bytes());
        EXPECT_TRUE(back.LoadRVFFromStream(&in, color, nullptr, nullptr));
        return ObjDump(&back);
    }
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRVTestRootData> Doc;
    std::unique_ptr<TRVRTFReaderProperties> Props;
};

// ---------------------------------------------------------------- files, one feature each

struct ObjFileCase {
    const char* File;
    const char* Dump;
    const char* Lists;
};

class RTFObjectsFiles : public RTFObjectsImport, public ::testing::WithParamInterface<ObjFileCase> {};

TEST_P(RTFObjectsFiles, LoadToTheExpectedDumpAndSurviveRVF) {
    const ObjFileCase& c = GetParam();
    ASSERT_TRUE(Load(ReadObjFixture(c.File))) << c.File << " code " << Props->RTFErrorCode;
    const std::string dump = ObjDump(Doc.get());
    EXPECT_EQ(dump, c.Dump) << c.File;
    EXPECT_EQ(ObjDumpLists(Style.get()), c.Lists) << c.File;
    EXPECT_EQ(RVFBack(), dump) << c.File;
}

INSTANTIATE_TEST_SUITE_P(Files, RTFObjectsFiles,
    ::testing::Values(
        ObjFileCase{"import/lists.rtf",
            "item -11 p2 para marker list=0 level=0\n"
            "text s1 p2 cont \"One\"\n"
            "item -11 p4 para marker list=0 level=1\n"
            "text s1 p4 cont \"One-a\"\n"
            "item -11 p2 para marker list=0 level=0\n"
            "text s1 p2 cont \"Two\"\n"
            "item -11 p2 para marker list=1 level=0\n"
            "text s1 p2 cont \"Bullet\"\n"
            "item -11 p2 para marker list=0 level=0 reset=5\n"
            "text s1 p2 cont \"Five\"\n"
            "item -11 p2 para marker list=0 level=0\n"
            "text s1 p2 cont \"Six\"\n"
            "item -11 p2 para marker list=2 level=0\n"
            "text s1 p2 cont \"Percent\"\n"
            "text s1 p0 para \"Plain\"\n",
            "list 0\n"
            "  0 type=3 li=48 fi=0 mi=24 al=0 fmt=\"%s.\" font=Arial start=1\n"
            "  1 type=5 li=96 fi=0 mi=72 al=0 fmt=\"%s.%1:s.\" font=Arial start=1\n"
            "list 1\n"
            "  0 type=0 li=48 fi=0 mi=24 al=0 fmt=\"\xE2\x80\xA2\" font=Tahoma\n"
            "list 2\n"
            "  0 type=3 li=48 fi=0 mi=24 al=1 fmt=\"%s 50%%\" font=Arial start=1\n"},
        ObjFileCase{"import/pn.rtf",
            "item -11 p2 para marker list=0 level=0 reset=1\n"
            "text s1 p2 cont \"First\"\n"
            "item -11 p2 para marker list=0 level=0\n"
            "text s1 p2 cont \"Second\"\n"
            "text s1 p0 para \"Gap\"\n"
            "item -11 p2 para marker list=0 level=0 reset=1\n"
            "text s1 p2 cont \"Restart\"\n"
            "item -11 p2 para marker list=1 level=0 reset=0\n"
            "text s1 p2 cont \"Bullet\"\n"
            "text s1 p0 para \"Gap again\"\n"
            "item -11 p2 para marker list=2 level=0 reset=3\n"
            "text s1 p2 cont \"Percent\"\n"
            "text s1 p0 para \"Bad level\"\n"
            "text s1 p0 para \"After\"\n",
            "list 0\n"
            "  0 type=3 li=24 fi=0 mi=0 al=0 fmt=\"%s.\" font=Arial start=1\n"
            "list 1\n"
            "  0 type=0 li=24 fi=0 mi=0 al=0 fmt=\"\xE2\x80\xA2\" font=Tahoma\n"
            "list 2\n"
            "  0 type=8 li=24 fi=0 mi=0 al=0 fmt=\"%s50%%\" font=Arial start=1\n"},
        ObjFileCase{"import/pictures.rtf",
            "text s1 p0 para \"Hex \"\n"
            "item -3 p0 cont pic png 2x2\n"
            "text s1 p0 para \"Bin \"\n"
            "item -3 p0 cont pic png 2x2 size=40x20\n"
            "text s1 p0 para \"Half \"\n"
            "item -3 p0 cont pic png 2x2 size=1x1\n"
            "text s1 p0 para \"Dib \"\n"
            "item -3 p0 cont pic bmp 2x2\n"
            "text s1 p0 para \"Broken \"\n"
            "item -3 p0 cont pic png 32x32\n"
            "text s1 p0 para \"Meta \"\n"
            "item -3 p0 cont pic png 32x32 size=96x48\n"
            "text s1 p0 para \"Alt \"\n"
            "item -3 p0 cont pic png 2x2\n"
            "text s1 p0 para \"Declined \"\n"
            "item -3 p0 cont pic png 2x2\n"
            "text s1 p0 para \"Obj \"\n"
            "item -3 p0 cont pic png 2x2\n"
            "text s1 p0 para \"Framed \"\n"
            "item -3 p0 cont pic png 2x2 border=2\n",
            ""},
        ObjFileCase{"import/fields.rtf",
            "text s1 p0 para tag=\"http://example.com/a b#sec\" hint=\"Say \"hi\"\" \"Link\"\n"
            "text s2 p0 cont \" and \"\n"
            "text s1 p0 cont tag=\"#mark\" \"Ref\"\n"
            "text s2 p0 para \"Page \"\n"
            "item -208 p0 cont text=\"{p}\" type=6\n"
            "text s2 p0 cont \" of \"\n"
            "item -209 p0 cont text=\"{P}\" type=0\n"
            "text s2 p0 para \"Fig \"\n"
            "item -202 p0 cont seq=Figure type=0 reset=4\n"
            "text s2 p0 cont \" \"\n"
            "item -202 p0 cont seq=_@footnote@ type=0\n"
            "text s2 p0 para \"Sym \"\n"
            "text s3 p0 cont \"\xE2\x80\xA2\"\n"
            "text s2 p0 cont \" EUR\"\n"
            "text s2 p0 para \"Other today\"\n",
            ""},
        ObjFileCase{"import/notes.rtf",
            "text s1 p0 para \"Auto\"\n"
            "item -203 p0 cont note seq=@footnote@\n"
            "  item -205 p0 para noteref\n"
            "  text s1 p0 cont \" First note.\"\n"
            "text s1 p0 para \"see\"\n"
            "item -203 p0 cont note seq=@footnote@ fmt=\"*\"\n"
            "  text s1 p0 para \"Custom mark.\"\n"
            "text s1 p0 para \"End\"\n"
            "item -204 p0 cont note seq=@endnote@\n"
            "  item -205 p0 para noteref\n"
            "  text s1 p0 cont \" An endnote.\"\n",
            ""},
        ObjFileCase{"import/headers.rtf",
            "text s1 p0 para \"Body\"\n",
            ""},
        ObjFileCase{"import/pandoc_more.rtf",
            "text s1 p1 para \"Intro with a \"\n"
            "text s2 p1 cont tag=\"https://example.com/a b\" \"link\"\n"
            "text s1 p1 cont \" here.\"\n"
            "text s1 p2 para \"1.\"\n"
            "item -12 p2 cont\n"
            "text s1 p2 cont \"First\"\n"
            "text s1 p2 para \"2.\"\n"
            "item -12 p2 cont\n"
            "text s1 p2 cont \"Second\"\n"
            "text s1 p3 para \"\xE2\x80\x93\"\n"
            "item -12 p3 cont\n"
            "text s1 p3 cont \"Inner bullet\"\n"
            "text s1 p2 para \"3.\"\n"
            "item -12 p2 cont\n"
            "text s1 p2 cont \"Third\"\n"
            "text s1 p2 para \"\xE2\x80\xA2\"\n"
            "item -12 p2 cont\n"
            "text s1 p2 cont \"Bullet one\"\n"
            "text s1 p2 para \"\xE2\x80\xA2\"\n"
            "item -12 p2 cont\n"
            "text s1 p2 cont \"Bullet two\"\n"
            "text s1 p1 para \"Text with a note\"\n"
            "item -203 p1 cont note seq=@footnote@\n"
            "  item -205 p1 para noteref\n"
            "  text s1 p1 cont \"\xC2\xA0The note text.\"\n"
            "  text s1 p4 para \"\"\n"
            "text s1 p1 cont \" and a picture \"\n"
            "item -3 p1 cont pic png 2x2 size=3x3\n"
            "text s1 p1 cont \" end.\"\n",
            ""},
        ObjFileCase{"import/libreoffice_more.rtf",
            "text s1 p1 para \"Intro with a \"\n"
            "text s2 p1 cont tag=\"https://example.com/a b\" \"link\"\n"
            "text s1 p1 cont \" here.\"\n"
            "item -11 p3 para marker list=1 level=0\n"
            "text s1 p3 cont \"First\"\n"
            "item -11 p3 para marker list=1 level=0\n"
            "text s1 p3 cont \"Second\"\n"
            "item -11 p5 para marker list=2 level=1\n"
            "text s1 p5 cont \"Inner bullet\"\n"
            "item -11 p3 para marker list=1 level=0\n"
            "text s1 p3 cont \"Third\"\n"
            "item -11 p3 para marker list=3 level=0\n"
            "text s1 p3 cont \"Bullet one\"\n"
            "item -11 p3 para marker list=3 level=0\n"
            "text s1 p3 cont \"Bullet two\"\n"
            "text s1 p1 para \"Text with a note\"\n"
            "item -203 p1 cont note seq=@footnote@\n"
            "  item -205 p6 para noteref\n"
            "  item -12 p6 cont\n"
            "  text s5 p6 cont \"The note text.\"\n"
            "text s1 p1 cont \" and a picture \"\n"
            "item -3 p1 cont pic png 2x2 size=3x3\n"
            "text s1 p1 cont \" end.\"\n",
            // LibreOffice's outline list: levels without a number (\levelnfc255) show nothing.
            "list 0\n"
            "  0 type=0 li=0 fi=0 mi=0 al=0 fmt=\"\" font=Times New Roman\n"
            "  1 type=0 li=0 fi=0 mi=0 al=0 fmt=\"\" font=Times New Roman\n"
            "  2 type=0 li=0 fi=0 mi=0 al=0 fmt=\"\" font=Times New Roman\n"
            "  3 type=0 li=0 fi=0 mi=0 al=0 fmt=\"\" font=Times New Roman\n"
            "  4 type=0 li=0 fi=0 mi=0 al=0 fmt=\"\" font=Times New Roman\n"
            "  5 type=0 li=0 fi=0 mi=0 al=0 fmt=\"\" font=Times New Roman\n"
            "  6 type=0 li=0 fi=0 mi=0 al=0 fmt=\"\" font=Times New Roman\n"
            "  7 type=0 li=0 fi=0 mi=0 al=0 fmt=\"\" font=Times New Roman\n"
            "  8 type=0 li=0 fi=0 mi=0 al=0 fmt=\"\" font=Times New Roman\n"
            "list 1\n"
            "  0 type=3 li=48 fi=0 mi=24 al=0 fmt=\"%s.\" font=Times New Roman start=1\n"
            "  1 type=3 li=72 fi=0 mi=48 al=0 fmt=\"%1:s.\" font=Times New Roman start=1\n"
            "  2 type=3 li=96 fi=0 mi=72 al=0 fmt=\"%2:s.\" font=Times New Roman start=1\n"
            "  3 type=3 li=120 fi=0 mi=96 al=0 fmt=\"%3:s.\" font=Times New Roman start=1\n"
            "  4 type=3 li=144 fi=0 mi=120 al=0 fmt=\"%4:s.\" font=Times New Roman start=1\n"
            "  5 type=3 li=168 fi=0 mi=144 al=0 fmt=\"%5:s.\" font=Times New Roman start=1\n"
            "  6 type=3 li=192 fi=0 mi=168 al=0 fmt=\"%6:s.\" font=Times New Roman start=1\n"
            "  7 type=3 li=216 fi=0 mi=192 al=0 fmt=\"%7:s.\" font=Times New Roman start=1\n"
            "  8 type=3 li=240 fi=0 mi=216 al=0 fmt=\"%8:s.\" font=Times New Roman start=1\n"
            "list 2\n"
            "  0 type=0 li=48 fi=0 mi=24 al=0 fmt=\"\xE2\x80\xA2\" font=Times New Roman\n"
            "  1 type=0 li=72 fi=0 mi=48 al=0 fmt=\"\xE2\x97\xA6\" font=Times New Roman\n"
            "  2 type=0 li=96 fi=0 mi=72 al=0 fmt=\"\xE2\x96\xAA\" font=Times New Roman\n"
            "  3 type=0 li=120 fi=0 mi=96 al=0 fmt=\"\xE2\x80\xA2\" font=Times New Roman\n"
            "  4 type=0 li=144 fi=0 mi=120 al=0 fmt=\"\xE2\x97\xA6\" font=Times New Roman\n"
            "  5 type=0 li=168 fi=0 mi=144 al=0 fmt=\"\xE2\x96\xAA\" font=Times New Roman\n"
            "  6 type=0 li=192 fi=0 mi=168 al=0 fmt=\"\xE2\x80\xA2\" font=Times New Roman\n"
            "  7 type=0 li=216 fi=0 mi=192 al=0 fmt=\"\xE2\x97\xA6\" font=Times New Roman\n"
            "  8 type=0 li=240 fi=0 mi=216 al=0 fmt=\"\xE2\x96\xAA\" font=Times New Roman\n"
            "list 3\n"
            "  0 type=0 li=48 fi=0 mi=24 al=0 fmt=\"\xE2\x80\xA2\" font=Times New Roman\n"
            "  1 type=0 li=72 fi=0 mi=48 al=0 fmt=\"\xE2\x97\xA6\" font=Times New Roman\n"
            "  2 type=0 li=96 fi=0 mi=72 al=0 fmt=\"\xE2\x96\xAA\" font=Times New Roman\n"
            "  3 type=0 li=120 fi=0 mi=96 al=0 fmt=\"\xE2\x80\xA2\" font=Times New Roman\n"
            "  4 type=0 li=144 fi=0 mi=120 al=0 fmt=\"\xE2\x97\xA6\" font=Times New Roman\n"
            "  5 type=0 li=168 fi=0 mi=144 al=0 fmt=\"\xE2\x96\xAA\" font=Times New Roman\n"
            "  6 type=0 li=192 fi=0 mi=168 al=0 fmt=\"\xE2\x80\xA2\" font=Times New Roman\n"
            "  7 type=0 li=216 fi=0 mi=192 al=0 fmt=\"\xE2\x97\xA6\" font=Times New Roman\n"
            "  8 type=0 li=240 fi=0 mi=216 al=0 fmt=\"\xE2\x96\xAA\" font=Times New Roman\n"},
        ObjFileCase{"import/abiword_more.rtf",
            "text s1 p1 para \"Intro with a \"\n"
            "text s2 p1 cont tag=\"https://example.com/a b\" \"link\"\n"
            "text s1 p1 cont \" here.\"\n"
            "item -12 p2 para\n"
            "text s1 p2 cont \"First\"\n"
            "item -12 p2 para\n"
            "text s1 p2 cont \"Second\"\n"
            "item -12 p3 para\n"
            "text s1 p3 cont \"Inner bullet\"\n"
            "item -12 p2 para\n"
            "text s1 p2 cont \"Third\"\n"
            "item -12 p2 para\n"
            "text s1 p2 cont \"Bullet one\"\n"
            "item -12 p2 para\n"
            "text s1 p2 cont \"Bullet two\"\n"
            "text s1 p1 para \"Text with a note\"\n"
            "item -203 p1 cont note seq=@footnote@\n"
            "  item -205 p4 para noteref\n"
            "  item -12 p4 cont\n"
            "  text s5 p4 cont \"The note text.\"\n"
            "text s1 p1 cont \" and a picture  end.\"\n",
            ""}));

// A table inside a footnote ends with the note: the note holds the table, the text after the
// note continues the body.
TEST_F(RTFObjectsImport, ATableInsideANoteStaysInTheNote) {
    ASSERT_TRUE(Load("{\\rtf1 A{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} N\\par"
                     "\\trowd\\cellx1000\\intbl c\\cell\\row}B\\par}"));
    EXPECT_EQ(ObjDump(Doc.get()),
        "text s1 p0 para \"A\"\n"
        "item -203 p0 cont note seq=@footnote@\n"
        "  item -205 p0 para noteref\n"
        "  text s1 p0 cont \" N\"\n"
        "  item -60 p0 para\n"
        "    text s1 p0 para \"c\"\n"
        "  text s1 p0 para \"\"\n"
        "text s1 p0 cont \"B\"\n");
    EXPECT_EQ(RVFBack(), ObjDump(Doc.get()));
}

// LibreOffice writes a note's number before the note's paragraph properties
// ({\super\chftn{\*\footnote\chftn\pard\plain\s24...\li340\fi-340\fs20 ...}}): the note's
// first paragraph, number included, has the note's properties (no space after, the hanging
// indent), and the number has the note text's size on the baseline, as LibreOffice shows it;
// the text around the note keeps its own paragraph and superscript anchor. One twip is 1/15 of a
// pixel here: 340 twips are 23 px, 113 twips 8 px.
TEST_F(RTFObjectsImport, ANoteNumberWrittenBeforeTheNotesParagraphTakesTheNotesFormatting) {
    ASSERT_TRUE(Load(ReadObjFixture("notes/libreoffice_note.rtf")));
    std::string out;
    auto describe = [&](TCustomRVData* Data, Integer I, Integer TextStyleNo) {
        TCustomRVItemInfo* item = Data->GetItem(I);
        TParaInfo* p = Style->ParaStyles()->Items(item->ParaNo);
        TFontInfo* t = Style->TextStyles()->Items(TextStyleNo);
        char buf[160];
        snprintf(buf, sizeof buf, "li=%d fi=%d sb=%d sa=%d size=%g%s", static_cast<int>(p->LeftIndent()),
            static_cast<int>(p->FirstIndent()), static_cast<int>(p->SpaceBefore()),
            static_cast<int>(p->SpaceAfter()), t->SizeDouble() / 2,
            t->SubSuperScriptType() == rvsssSuperScript ? " super" : "");
        return std::string(buf);
    };
    for (Integer i = 0; i < Doc->ItemCount(); ++i) {
        auto* note = dynamic_cast<TRVFootnoteItemInfo*>(Doc->GetItem(i));
        if (!note) continue;
        out += "anchor " + describe(Doc.get(), i, note->TextStyleNo()) + "\n";
        TCustomRVData* nd = note->Document();
        for (Integer j = 0; j < nd->ItemCount(); ++j) {
            TCustomRVItemInfo* item = nd->GetItem(j);
            if (auto* label = dynamic_cast<TRVNoteReferenceItemInfo*>(item))
                out += "  number " + describe(nd, j, label->TextStyleNo()) + "\n";
            else if (item->StyleNo >= 0)
                out += "  text " + describe(nd, j, item->StyleNo) + "\n";
        }
    }
    EXPECT_EQ(out,
        "anchor li=0 fi=0 sb=0 sa=8 size=12 super\n"
        "  number li=23 fi=-23 sb=0 sa=0 size=10\n"
        "  text li=23 fi=-23 sb=0 sa=0 size=10\n");
}

// A note's number that begins a paragraph of numbered text (legacy \pn numbering, or a list)
// gets a list marker before it; when the note's own paragraph properties come after the number,
// the whole paragraph, marker included, takes them: a paragraph never has two paragraph styles.
TEST_F(RTFObjectsImport, ANumberedNoteParagraphSettledLaterHasOneParagraphStyle) {
    const char* const inputs[] = {
        // found by fuzzing: legacy numbering, then a note whose number has paragraph settings and
        // text after it
        "{\\rtf1{{\\pn\\pnlvl}{\\footnote\\chftn\\li2T}}}",
        "{\\rtf1{\\pn\\pnlvlbody\\pndec}A{\\super\\chftn}{\\footnote\\chftn\\pard\\li340\\fi-340 The note.}\\par}",
        "{\\rtf1\\pard{\\*\\pn\\pnlvlblt{\\pntxtb x}}A{\\footnote\\chftn\\li200 T\\par U}\\par}",
    };
    for (const char* rtf : inputs) {
        Props.reset();
        Doc.reset();
        SetUp();
        ASSERT_TRUE(Load(rtf)) << rtf;
        std::function<void(TCustomRVData*)> check = [&](TCustomRVData* D) {
            Integer paraNo = -1;
            for (Integer i = 0; i < D->ItemCount(); ++i) {
                TCustomRVItemInfo* item = D->GetItem(i);
                if (D->IsParaStart(i)) paraNo = item->ParaNo;
                else EXPECT_EQ(item->ParaNo, paraNo) << rtf << "\n" << ObjDump(Doc.get());
                if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(item)) check(note->Document());
            }
        };
        check(Doc.get());
    }
}

// ---------------------------------------------------------------- hyperlink codes

struct ObjLinkCase {
    const char* Code;  // the field instruction as it stands in the RTF file
    bool PercentEncoded;
    const char* Tag;
    const char* Hint;
};

class RTFObjectsLinks : public RTFObjectsImport, public ::testing::WithParamInterface<ObjLinkCase> {};

TEST_P(RTFObjectsLinks, GiveTheTargetAndScreenTip) {
    const ObjLinkCase& c = GetParam();
    if (c.PercentEncoded) Doc->Options.Include(rvoPercentEncodedURL);
    Props->SetBasePathLinks(false);
    ASSERT_TRUE(Load(std::string("{\\rtf1{\\field{\\*\\fldinst ") + c.Code + "}{\\fldrslt x}}\\par}"));
    ASSERT_GE(Doc->ItemCount(), 1);
    EXPECT_EQ(rtl::ToUTF8(Doc->GetItem(0)->Tag), c.Tag) << c.Code;
    EXPECT_EQ(rtl::ToUTF8(Doc->GetItem(0)->Hint), c.Hint) << c.Code;
}

INSTANTIATE_TEST_SUITE_P(Codes, RTFObjectsLinks,
    ::testing::Values(
        ObjLinkCase{"HYPERLINK \"http://a.b/x%20y\"", false, "http://a.b/x y", ""},
        ObjLinkCase{"HYPERLINK \"http://a.b/x%20y\"", true, "http://a.b/x%20y", ""},
        ObjLinkCase{"HYPERLINK \\\\l \"top\"", false, "#top", ""},
        ObjLinkCase{"HYPERLINK \"http://a.b/\" \\\\l \"#top\"", false, "http://a.b/#top", ""},
        ObjLinkCase{"HYPERLINK \"c:\\\\\\\\dir\\\\\\\\f.txt\"", false, "c:\\dir\\f.txt", ""},
        ObjLinkCase{"HYPERLINK \"x\" \\\\o \"a \\\\\"b\\\\\" c\"", false, "x", "a \"b\" c"},
        ObjLinkCase{"REF mark \\\\h", false, "#mark", ""},
        ObjLinkCase{"PAGEREF mark \\\\h", false, "#mark", ""},
        // Not a hyperlink: the result is plain text.
        ObjLinkCase{"QUOTE \"x\"", false, "", ""}));

// ---------------------------------------------------------------- list reuse

const char* const ObjTwoBulletLists =
    "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\listtable"
    "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01-;}{\\levelnumbers;}\\fi-360\\li720}\\listid1}"
    "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01-;}{\\levelnumbers;}\\fi-360\\li720}\\listid2}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}"
    "\\pard\\ls1\\fi-360\\li720 a\\par\\pard\\ls2\\fi-360\\li720 b\\par}";

const char* const ObjNumberedList =
    "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\listtable"
    "{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
    "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
    "\\pard\\ls1\\fi-360\\li720 a\\par}";

TEST_F(RTFObjectsImport, TwoEqualBulletListsOfOneFileGetTwoStylesALaterReadReusesThem) {
    ASSERT_TRUE(Load(ObjTwoBulletLists));
    EXPECT_EQ(Style->ListStyles()->Count(), 2);
    // A second file with the same lists into the same style sheet: both bullet lists reused.
    Doc = std::make_unique<TRVTestRootData>(Style.get());
    Doc->RTFProperties = Props.get();
    ASSERT_TRUE(Load(ObjTwoBulletLists));
    EXPECT_EQ(Style->ListStyles()->Count(), 2);
}

TEST_F(RTFObjectsImport, ANumberedListIsReusedOnlyWhenInsertingWithCanReuseNumberedLists) {
    ASSERT_TRUE(Load(ObjNumberedList));
    EXPECT_EQ(Style->ListStyles()->Count(), 1);
    Doc = std::make_unique<TRVTestRootData>(Style.get());
    Doc->RTFProperties = Props.get();
    ASSERT_TRUE(Load(ObjNumberedList));
    EXPECT_EQ(Style->ListStyles()->Count(), 2);  // loading: a list of its own
    ASSERT_TRUE(Insert(ObjNumberedList));
    EXPECT_EQ(Style->ListStyles()->Count(), 2);  // inserting: the equal list reused
    Props->SetCanReuseNumberedLists(false);
    ASSERT_TRUE(Insert(ObjNumberedList));
    EXPECT_EQ(Style->ListStyles()->Count(), 3);
}

TEST_F(RTFObjectsImport, ListsAreNotImportedOutsideAddIfNeeded) {
    Props->SetParaStyleMode(rvrsUseClosest);
    ASSERT_TRUE(Load(ObjNumberedList));
    EXPECT_EQ(Style->ListStyles()->Count(), 0);
    EXPECT_EQ(ObjDump(Doc.get()), "text s1 p0 para \"a\"\n");
}

// ---------------------------------------------------------------- headers and footers

TEST_F(RTFObjectsImport, HeadersGoToTheirDocumentsOnlyTheFirstOfAKindAndNoneIntoTheBody) {
    TRVTestRootData header(Style.get()), first(Style.get());
    Doc->Props.SetHeader(&header, rvhftNormal);
    Doc->Props.SetHeader(&first, rvhftFirstPage);
    ASSERT_TRUE(Load(ReadObjFixture("import/headers.rtf")));
    EXPECT_EQ(ObjDump(Doc.get()), "text s1 p0 para \"Body\"\n");
    EXPECT_EQ(ObjDump(&header), "text s1 p0 para \"Head\"\n");
    EXPECT_EQ(ObjDump(&first), "text s1 p0 para \"First head\"\n");
    Doc->Props.SetHeader(nullptr, rvhftNormal);
    Doc->Props.SetHeader(nullptr, rvhftFirstPage);
}

// ---------------------------------------------------------------- fields the owner computes

TEST_F(RTFObjectsImport, ReadFieldResultsAreInsertedCollectedOrLeftToTheFile) {
    std::vector<std::string> seen;
    Doc->Events.OnReadField = [&](const TRVUnicodeString& Code, TRVFieldContext Context, TRVLoadFormat,
                                  TRVFieldResultData& Result, bool& DoDefault) {
        seen.push_back(rtl::ToUTF8(Code) + (Context.FirstTime ? " first" : " again [" + rtl::ToUTF8(Context.FieldResultText) + "]"));
        if (Code.rfind(u"DATE", 0) == 0) {
            DoDefault = false;
            Result.Text = u"a\r\nb";
        } else if (Code.rfind(u"AUTHOR", 0) == 0) {
            DoDefault = false;
            if (Context.FirstTime) Result.FieldResultAction = rvrtffraCollectText;
            else Result.Text = u"<" + Context.FieldResultText + u">";
        }
    };
    ASSERT_TRUE(Load("{\\rtf1 x{\\field{\\*\\fldinst DATE }{\\fldrslt today}}y\\par"
                     "{\\field{\\*\\fldinst AUTHOR}{\\fldrslt Ann}}\\par"
                     "{\\field{\\*\\fldinst TITLE}{\\fldrslt kept}}\\par}"));
    EXPECT_EQ(ObjDump(Doc.get()),
        "text s1 p0 para \"xa\"\ntext s1 p0 para \"by\"\ntext s1 p0 para \"<Ann>\"\ntext s1 p0 para \"kept\"\n");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "DATE first");
    EXPECT_EQ(seen[1], "AUTHOR first");
    EXPECT_EQ(seen[2], "AUTHOR again [Ann]");
    EXPECT_EQ(seen[3], "TITLE first");
}

// ---------------------------------------------------------------- pictures

TEST_F(RTFObjectsImport, APictureDecodesToThePixelsOfItsPNG) {
    ASSERT_TRUE(Load(ReadObjFixture("import/pictures.rtf")));
    auto* hex = dynamic_cast<TRVGraphicItemInfo*>(Doc->GetItem(1));
    auto* dib = dynamic_cast<TRVGraphicItemInfo*>(Doc->GetItem(7));
    ASSERT_TRUE(hex && dib);
    auto* png = dynamic_cast<TRVRasterGraphicFM*>(hex->Image());
    auto* bmp = dynamic_cast<TRVRasterGraphicFM*>(dib->Image());
    ASSERT_TRUE(png && bmp);
    fmx::TBitmap* b = png->Bitmap();
    EXPECT_EQ(b->Pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(b->Pixel(1, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(b->Pixel(0, 1) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(b->Pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    // The bitmap with a two-colour palette: top row white, black; bottom row black, white.
    fmx::TBitmap* d = bmp->Bitmap();
    EXPECT_EQ(d->Pixel(0, 0) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(d->Pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(d->Pixel(0, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(d->Pixel(1, 1) & 0xFFFFFF, 0x000000u);
}

TEST_F(RTFObjectsImport, CustomImageItemsOwnTheirGraphicOrFreeIt) {
    int calls = 0;
    Props->OnCustomImageItem = [&](TCustomRVData* RVData, TRVGraphicFM* Graphic, bool, TCustomRVItemInfo*& Item,
                                   bool& FreeGraphic, TRVRTFPicture*, const String&, String&) {
        ++calls;
        if (calls == 1) {
            // keeps the graphic in its own picture item
            Item = new TRVGraphicItemInfo(RVData, Graphic, rvvaBaseline);
        } else if (calls == 2) {
            FreeGraphic = true;  // declines; the builder frees the graphic
        } else {
            FreeGraphic = true;
            Item = new TRVGraphicItemInfo(RVData, nullptr, rvvaBaseline);
            static_cast<TRVGraphicItemInfo*>(Item)->SetImage(RVGetGraphicHandler()->CreateGraphicByType(rvgtPNG).release(), RVData);
        }
    };
    const std::string png = "{\\pict\\pngblip 89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a7300000012"
                            "49444154789c63f8cfc0c000c20cff8100001fee05fb0bd9688b0000000049454e44ae426082}";
    ASSERT_TRUE(Load("{\\rtf1 a" + png + "b" + png + "c" + png + "\\par}"));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ObjDump(Doc.get()),
        "text s1 p0 para \"a\"\nitem -3 p0 cont pic png 2x2\ntext s1 p0 cont \"bc\"\nitem -3 p0 cont pic png 0x0\n");
}

// ---------------------------------------------------------------- the reader's side

// The picture events of a read: the record's type, the graphic (or none) and, for a bitmap, the
// file header's size and pixel offset fields.
std::string ObjPictureEvents(const std::string& Rtf, TRVRTFErrorCode& Code) {
    TRVRTFReader reader;
    std::string r;
    reader.OnNewPicture = [&](TCustomRVMSWordReader*, TRVRTFPicture* Pict, std::unique_ptr<TRVGraphicFM> Graphic,
                              TRVRTFPosition, const String&, bool& Inserted) {
        r += "pict type=" + std::to_string(Pict ? Pict->PicType() : -1);
        r += Graphic ? " " + std::to_string(Graphic->Width()) + "x" + std::to_string(Graphic->Height()) : " none";
        if (Pict && Pict->PicType() == rtf_pict_DIB) {
            const auto* b = static_cast<const unsigned char*>(Pict->FData()->Memory());
            r += std::string(" ") + char(b[0]) + char(b[1]) + " size=" + std::to_string(b[2] | b[3] << 8) +
                 " off=" + std::to_string(b[10] | b[11] << 8);
        }
        r += "\n";
        Inserted = true;
    };
    rtl::TBytesStream in(Rtf);
    reader.ReadFromStream(&in);
    Code = reader.ErrorCode();
    return r;
}

TEST(RTFObjectsReader, UndecodablePicturesArriveWithoutAGraphicAndTheReadGoesOn) {
    TRVRTFErrorCode code = rtf_ec_OK;
    // A 2 x 2 bitmap with a two-colour palette: 14 + 40 + 8 bytes before the pixels.
    const std::string dib = "28000000020000000200000001000100000000000800000000000000000000000200000000000000"
                            "00000000ffffff008000000040000000";
    const std::string out = ObjPictureEvents(
        "{\\rtf1{\\pict\\pngblip 89504e470d0a1a0a0000000d49484452deadbeef}{\\pict\\wmetafile8 0100}"
        "{\\pict\\wbitmap0\\picw2\\pich2\\wbmwidthbytes2 00ff00ff}{\\pict\\dibitmap0 " + dib + "}\\par}", code);
    EXPECT_EQ(code, rtf_ec_OK);
    EXPECT_EQ(out, "pict type=1 none\npict type=0 none\npict type=7 none\npict type=6 2x2 BM size=70 off=62\n");
}

TEST(RTFObjectsReader, NumberingLevelsOutsideOneToElevenAreIgnored) {
    TRVRTFErrorCode code = rtf_ec_OK;
    ObjPictureEvents("{\\rtf1{\\*\\pnseclvl12\\pndec}{\\*\\pn\\pnlvl0\\pndec}{\\*\\pn\\pnlvl99}a\\par}", code);
    EXPECT_EQ(code, rtf_ec_OK);
}

// ---------------------------------------------------------------- page fields

TEST(RTFObjectsPageFields, NumberTextsFollowTheNumberType) {
    TRVPageNumberItemInfo n(nullptr);
    EXPECT_EQ(rtl::ToUTF8(n.Text()), "{p}");
    struct { TRVPageNumberType T; Integer N; const char* Text; } cases[] = {
        {rvpntDefault, 7, "7"}, {rvpntDecimalDash, 3, "- 3 -"}, {rvpntLowerRoman, 14, "xiv"},
        {rvpntUpperAlpha, 28, "AB"}, {static_cast<TRVPageNumberType>(40), 3, ""}};
    for (const auto& c : cases) {
        n.NumberType = c.T;
        EXPECT_EQ(rtl::ToUTF8(n.GetNumberText(c.N)), c.Text) << int(c.T);
    }
    TRVPageCountItemInfo count(nullptr, rvpntUpperRoman, 0);
    EXPECT_EQ(rtl::ToUTF8(count.Text()), "{P}");
    EXPECT_EQ(rtl::ToUTF8(count.GetTextForPrinting(nullptr, nullptr, 4, 1)), "IV");
    count.AlwaysUseText = true;
    count.GetTextForPrinting(nullptr, nullptr, 7, 1);
    EXPECT_EQ(rtl::ToUTF8(count.Text()), "VII");
}

}  // namespace

// ---------------------------------------------------------------- text boxes and notes read

namespace {

// A builder whose reader announces text boxes at the made-up words \tbxs (inside a paragraph),
// \tbxp (starting one) and \tbxe (the end), around the content between them, as a reader of
// text boxes does; the RTF reader itself announces none.
class TTextBoxAnnouncingBuilder : public TRVRTFReaderProperties {
public:
    using TRVRTFReaderProperties::TRVRTFReaderProperties;
    void HandleTranslateKeyword(const TRVAnsiString& Keyword, Integer, bool, TRVAnsiString&, bool& DoDefault) override {
        TCustomRVMSWordReader* r = CurrentReader();
        if (!r || !r->OnTextBox || (Keyword != "tbxs" && Keyword != "tbxp" && Keyword != "tbxe")) return;
        DoDefault = false;
        TRVRTFTextBox box;
        r->OnTextBox(r, Keyword == "tbxe" ? rtf_tbe_End : rtf_tbe_Start,
            Keyword == "tbxp" ? rtf_ts_NewPara : rtf_ts_ContinuePara, &box);
    }
};

}  // namespace

// A box holds what is read between its start and end, a table included; a table whose row the
// box's end leaves unfinished ends with the box and keeps its cell; the text after a box
// continues the paragraph around it.
TEST_F(RTFObjectsImport, TextBoxesAnnouncedByTheReaderHoldTheirContent) {
    TTextBoxAnnouncingBuilder boxes(Doc.get());
    Doc->RTFProperties = &boxes;
    ASSERT_TRUE(Load("{\\rtf1 A \\b0\\tbxs B\\par C\\b0\\tbxe  D\\par"
                     "\\tbxp\\trowd\\cellx500\\pard\\intbl F\\cell\\row\\pard G\\b0\\tbxe\\par"
                     "\\tbxp\\trowd\\cellx500\\pard\\intbl U\\cell V\\b0\\tbxe\\pard H\\par}"));
    Doc->RTFProperties = Props.get();
    EXPECT_EQ(ObjDump(Doc.get()),
        "text s1 p0 para \"A \"\n"
        "item -207 p0 cont note seq=@TextBox@\n"
        "  text s1 p0 para \"B\"\n"
        "  text s1 p0 para \"C\"\n"
        "text s1 p0 cont \" D\"\n"
        "item -207 p0 para note seq=@TextBox@\n"
        "  item -60 p0 para\n"
        "    text s1 p0 para \"F\"\n"
        "  text s1 p0 para \"G\"\n"
        "item -207 p0 para note seq=@TextBox@\n"
        "  text s1 p0 para \"U\"\n"
        "  text s1 p0 para \"V\"\n"
        "text s1 p0 cont \"H\"\n");
    EXPECT_EQ(RVFBack(), ObjDump(Doc.get()));
}

// A list tab (\jclisttab\tx, written in the level and in its paragraph), what follows the
// marker (\levelfollow) and the indents give the text start LeftIndent + FirstIndent: a list tab
// at or before the marker is passed over to the left indent; the other cases keep the stop.
TEST_F(RTFObjectsImport, ListTabAfterTheMarkerGivesTheTextStart) {
    struct Case {
        const char* Name;
        const char* Follow;   // \levelfollow of the level
        const char* Tab;      // the list tab words of the level and of the paragraph
        Integer TextStartTw;  // LeftIndent + FirstIndent in twips (the stop as read for a space or nothing)
    } cases[] = {
        {"list tab at 0 before a hanging marker", "\\levelfollow0", "\\jclisttab\\tx0", 680},
        {"list tab at the marker's position", "\\levelfollow0", "\\jclisttab\\tx340", 680},
        {"list tab between marker and left indent", "\\levelfollow0", "\\jclisttab\\tx500", 500},
        {"list tab beyond the left indent", "\\levelfollow0", "\\jclisttab\\tx1000", 1000},
        {"no list tab", "\\levelfollow0", "", 680},
        {"space after the marker", "\\levelfollow1", "\\jclisttab\\tx0", 0},
        {"nothing after the marker", "\\levelfollow2", "\\jclisttab\\tx0", 0},
    };
    for (const Case& c : cases) {
        Props.reset();
        Doc.reset();
        Style.reset();
        SetUp();
        ASSERT_TRUE(Load(std::string("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list{\\listlevel\\levelnfc0") +
                         c.Follow + "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-340\\li680" + c.Tab +
                         "}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1\\fi-340\\li680" +
                         c.Tab + " a\\par}"))
            << c.Name;
        ASSERT_EQ(Style->ListStyles()->Count(), 1) << c.Name;
        TRVListLevel* level = Style->ListStyles()->Items(0)->Levels()->Items(0);
        EXPECT_EQ(level->LeftIndent(), Style->TwipsToUnits(680)) << c.Name;
        EXPECT_EQ(level->MarkerIndent(), Style->TwipsToUnits(340)) << c.Name;
        EXPECT_EQ(level->LeftIndent() + level->FirstIndent(), Style->TwipsToUnits(c.TextStartTw)) << c.Name;
    }
}

// A level of the number format 255 has no number: its marker shows only the literal characters
// of its level text (LibreOffice's outline list writes its levels so, with the level's own
// placeholder in the text or none). It was read as a decimal level, so headings on that list
// showed numbers that the file does not show.
TEST_F(RTFObjectsImport, LevelsWithoutANumberShowOnlyTheirText) {
    struct Case {
        const char* Text;    // \leveltext
        const char* Marker;  // what the marker shows
    } cases[] = {{"\\'01\\'00", ""}, {"\\'00", ""}, {"\\'02\\'00.", "."}};
    for (const Case& c : cases) {
        Props.reset();
        Doc.reset();
        Style.reset();
        SetUp();
        ASSERT_TRUE(Load(std::string("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list{\\listlevel\\levelnfc255"
                                     "\\levelstartat1\\levelfollow2{\\leveltext ") +
                         c.Text + ";}{\\levelnumbers;}\\fi0\\li0}\\listid1}}{\\*\\listoverridetable{\\listoverride"
                                  "\\listid1\\listoverridecount0\\ls1}}\\pard\\ls1\\ilvl0 Heading\\par}"))
            << c.Text;
        ASSERT_EQ(Style->ListStyles()->Count(), 1) << c.Text;
        TRVListLevel* level = Style->ListStyles()->Items(0)->Levels()->Items(0);
        EXPECT_EQ(static_cast<int>(level->ListType()), static_cast<int>(rvlstBullet)) << c.Text;
        EXPECT_EQ(rtl::ToUTF8(level->FormatString()), c.Marker) << c.Text;
        auto* marker = dynamic_cast<TRVMarkerItemInfo*>(Doc->GetItem(0));
        ASSERT_NE(marker, nullptr) << c.Text;
        EXPECT_EQ(rtl::ToUTF8(marker->DisplayString), c.Marker) << c.Text;
    }
}

// A level whose number format is none (\\levelnfc255, as LibreOffice writes the outline levels of
// its headings, with a level text of the level's number only) shows no number: its marker is
// empty; a decimal level with the same level text shows the number.
TEST_F(RTFObjectsImport, ALevelWithoutANumberShowsNoNumber) {
    for (const char* nfc : {"255", "0"}) {
        Props.reset();
        Doc.reset();
        Style.reset();
        SetUp();
        ASSERT_TRUE(Load(std::string("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list{\\listlevel\\levelnfc") + nfc +
                         "\\levelstartat1\\levelfollow0{\\leveltext \\'01\\'00;}{\\levelnumbers\\'01;}\\fi0\\li0}\\listid1}}"
                         "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
                         "\\pard\\ls1\\ilvl0 {\\listtext\\tab}Chapter\\par}"))
            << nfc;
        ASSERT_EQ(Style->ListStyles()->Count(), 1) << nfc;
        TRVListLevel* level = Style->ListStyles()->Items(0)->Levels()->Items(0);
        EXPECT_EQ(rtl::ToUTF8(level->FormatString()), std::string(nfc) == "255" ? "" : "%s") << nfc;
        EXPECT_EQ(level->HasNumbering(), std::string(nfc) != "255") << nfc;
    }
}

// With ReadDocParameters the document gets the file's page size and margins: the section's own
// (\pgwsxn, \marglsxn, ...) where it gives them, else the document's.
TEST_F(RTFObjectsImport, PageSizeAndMarginsOfTheSectionStandBeforeTheDocuments) {
    struct Case {
        const char* Name;
        const char* Words;  // page words before the text
        const char* Page;   // width height left right top bottom, in twips
    } cases[] = {
        {"document only", "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt720\\margb720",
         "12240 15840 1440 1440 720 720"},
        {"section margins",
         "\\paperw11905\\paperh16837\\margl1440\\margr1440\\sectd\\margtsxn1853\\margbsxn1853\\marglsxn1133"
         "\\margrsxn1133",
         "11905 16837 1133 1133 1853 1853"},
        {"section page size", "\\paperw12240\\paperh15840\\sectd\\pgwsxn15840\\pghsxn12240",
         "15840 12240 1800 1800 1440 1440"},
        {"a new section forgets the earlier one's",
         "\\margl1000\\sectd\\marglsxn2000 a\\sect\\sectd\\margrsxn500", "12240 15840 1000 500 1440 1440"},
    };
    for (const Case& c : cases) {
        Props.reset();
        Doc.reset();
        Style.reset();
        SetUp();
        Props->SetReadDocParameters(true);
        ASSERT_TRUE(Load(std::string("{\\rtf1\\ansi") + c.Words + " x\\par}")) << c.Name;
        TRVDocParameters* p = Doc->GetDocParameters(false);
        ASSERT_NE(p, nullptr) << c.Name;
        const double twips = 1440.0 / double(p->UnitsPerInch(p->Units));
        std::string page;
        for (TRVLength v : {p->PageWidth, p->PageHeight, p->LeftMargin, p->RightMargin, p->TopMargin, p->BottomMargin})
            page += (page.empty() ? "" : " ") + std::to_string(std::lround(double(v) * twips));
        EXPECT_EQ(page, c.Page) << c.Name;
    }
}

// A level without a font (\f) draws its marker in the document's default font (\deff), not in
// the first font of the table; a level's own font is kept.
TEST_F(RTFObjectsImport, AMarkerWithoutAFontTakesTheDefaultFont) {
    struct Case {
        const char* Name;
        const char* Deff;   // the header's default font word
        const char* Level;  // font words of the level
        const char* Font;   // the marker's font
    } cases[] = {
        {"no font in the level: the default font", "\\deff1", "", "Liberation Sans"},
        {"the level's own font", "\\deff1", "\\f2", "Courier New"},
        {"no default font given: font 0", "", "", "Times New Roman"},
    };
    for (const Case& c : cases) {
        Props.reset();
        Doc.reset();
        Style.reset();
        SetUp();
        ASSERT_TRUE(Load(std::string("{\\rtf1\\ansi") + c.Deff +
                         "{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Liberation Sans;}{\\f2\\fmodern Courier "
                         "New;}}{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}" +
                         c.Level + "\\fi-360\\li720}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
                                   "\\pard\\ls1\\fi-360\\li720 a\\par}"))
            << c.Name;
        ASSERT_EQ(Style->ListStyles()->Count(), 1) << c.Name;
        EXPECT_EQ(rtl::ToUTF8(Style->ListStyles()->Items(0)->Levels()->Items(0)->Font()->Name()), c.Font) << c.Name;
    }
}

// An empty list paragraph that ends a cell keeps its marker, finished in its cell: the list
// level takes the indents of that first paragraph (not of the later one in the body), and the
// marker's paragraph gets the paragraph's own style.
TEST_F(RTFObjectsImport, AnEmptyListParagraphAtACellEndKeepsItsFinishedMarker) {
    ASSERT_TRUE(Load("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\*\\listtable{\\list\\listid7{\\listlevel"
                     "\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}}}"
                     "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
                     "\\trowd\\cellx2000\\cellx4000\\pard\\intbl A\\cell\\pard\\intbl\\ls1\\li1440\\fi-360\\f1\\fs32\\cell\\row"
                     "\\pard\\ls1\\li720\\fi-360\\f0\\fs20 Y\\par}"));
    std::string paras;
    for (Integer i = 0; i < Style->ParaStyles()->Count(); ++i)
        paras += "p" + std::to_string(i) + " li=" + std::to_string(Style->ParaStyles()->GetItem(i)->LeftIndent()) + "\n";
    EXPECT_EQ(ObjDump(Doc.get()) + ObjDumpLists(Style.get()) + paras,
        "item -60 p0 para\n"
        "  text s1 p0 para \"A\"\n"
        "  item -11 p2 para marker list=0 level=0\n"
        "  text s2 p2 cont \"\"\n"
        "item -11 p4 para marker list=0 level=0\n"
        "text s0 p4 cont \"Y\"\n"
        "list 0\n"
        "  0 type=3 li=96 fi=0 mi=72 al=0 fmt=\"%s.\" font=Arial start=1\n"
        "p0 li=0\np1 li=96\np2 li=96\np3 li=48\np4 li=48\n");
    EXPECT_EQ(RVFBack(), ObjDump(Doc.get()));
}

// Some programs write each list paragraph inside the group of its marker text: the paragraph
// is read (the marker text of other programs is still skipped).
TEST_F(RTFObjectsImport, ParagraphsInsideListTextGroupsAreRead) {
    ASSERT_TRUE(Load("{\\rtf1 {\\listtext\\pard\\plain \\'b7\\tab}Word item\\par"
                     "{\\listtext\\pard\\fi-360\\li720{\\tab First}{\\par}\n}"
                     "{\\listtext\\pard\\fi-360\\li720{\\tab Second}{\\par}\n}End\\par}"));
    EXPECT_EQ(ObjDump(Doc.get()),
        "text s1 p0 para \"Word item\"\n"
        "item -12 p1 para\n"
        "text s1 p1 cont \"First\"\n"
        "item -12 p1 para\n"
        "text s1 p1 cont \"Second\"\n"
        "text s1 p0 para \"End\"\n");
}

// HTML encapsulated in RTF: the builder reads the RTF of such a file as RTF; a builder whose
// reader is asked for the HTML gets the HTML source as text.
TEST_F(RTFObjectsImport, EncapsulatedHTMLIsReadAsRTFUnlessTheReaderIsAskedForTheHTML) {
    const std::string rtf = ReadObjFixture("import/html.rtf");
    ASSERT_TRUE(Load(rtf));
    EXPECT_EQ(ObjDump(Doc.get()),
        "text s0 p0 para \"Hello \"\n"
        "text s1 p0 cont \"bold\"\n"
        "text s0 p0 cont \" caf\xC3\xA9 \xD0\xB6.\"\n"
        "text s0 p0 para \"Second\"\n");
    EXPECT_EQ(RVFBack(), ObjDump(Doc.get()));
    class THTMLBuilder : public TRVRTFReaderProperties {
    public:
        using TRVRTFReaderProperties::TRVRTFReaderProperties;
        std::unique_ptr<TRVRTFReader> GetRVRTFReaderClass() override {
            auto r = std::make_unique<TRVRTFReader>();
            r->SetEncapsulationType(rtf_enc_HTML);
            return r;
        }
    };
    THTMLBuilder html(Doc.get());
    Doc->RTFProperties = &html;
    Doc->Clear();
    ASSERT_TRUE(Load(rtf));
    Doc->RTFProperties = Props.get();
    EXPECT_EQ(ObjDump(Doc.get()),
        "text s2 p0 para \"<html><body><p>Hello <b>bold</b> caf\xC3\xA9 \xD0\xB6.</p><p>Second</p></body></html>\"\n");
}

namespace {

// A document that records the notes it is told were read, as a page-layout host would.
class TNoteReadListeningRoot : public TRVTestRootData {
public:
    using TRVTestRootData::TRVTestRootData;
    std::vector<Integer> NotesRead;
    void AfterReadNote(TCustomRVData* RVData, Integer ItemNo) override {
        EXPECT_EQ(RVData, this);
        NotesRead.push_back(ItemNo);
    }
};

}  // namespace

// The document a note was read into is told which of its items holds the note, when the RTF
// note ends and when the note item is read back from RVF.
TEST_F(RTFObjectsImport, TheDocumentIsToldOfEachNoteRead) {
    TNoteReadListeningRoot root(Style.get());
    TRVRTFReaderProperties props(&root);
    root.RTFProperties = &props;
    rtl::TBytesStream rtf(std::string("{\\rtf1 A{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} N\\par}"
                                      "B{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} M\\par}C\\par}"));
    ASSERT_TRUE(root.LoadRTFFromStream(&rtf));
    ASSERT_EQ(root.ItemCount(), 5);
    EXPECT_EQ(root.NotesRead, (std::vector<Integer>{1, 3}));

    rtl::TBytesStream saved;
    ASSERT_TRUE(root.SaveRVFToStream(&saved, false, 0, nullptr, nullptr, false));
    TNoteReadListeningRoot back(Style.get());
    TRVColor color = 0;
    rtl::TBytesStream in(saved.Bytes());
    ASSERT_TRUE(back.LoadRVFFromStream(&in, color, nullptr, nullptr));
    EXPECT_EQ(back.NotesRead, (std::vector<Integer>{1, 3}));
}
