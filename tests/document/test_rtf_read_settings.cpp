// The RTF and DOCX import settings as the document sees them: settings alone (an engine whose
// start-up did not install the import builder) read nothing and say why, a document's loads go
// through them, the factory that controls make their settings through, and Assign.
#include <gtest/gtest.h>

#include "DocTestUtil.h"
#include "document/fmxRVCustomRTFReadProps.h"
#include "rtl/Classes.h"

using namespace doctest;

namespace {

// Restores the factory installed before the test (the engine's, or none).
class RTFReadSettings : public ::testing::Test {
protected:
    void SetUp() override { SavedFactory = RVRTFReaderPropertiesFactory; }
    void TearDown() override { RVRTFReaderPropertiesFactory = SavedFactory; }
    std::function<std::unique_ptr<TRVCustomRTFReaderProperties>(TCustomRVData*)> SavedFactory;
};

// Settings whose reads append one paragraph naming the format: what a builder from the factory
// looks like to the document.
class TRTFSettingsStandInBuilder : public TRVCustomRTFReaderProperties {
public:
    explicit TRTFSettingsStandInBuilder(TCustomRVData* ARVData) : MadeFor(ARVData) {}
    String ClassName() const override { return u"TRTFSettingsStandInBuilder"; }
    bool ReadFromStream(rtl::TStream*, TCustomRVData* ARVData, bool, TRVLoadFormat DocFormat) override {
        ARVData->AddNL(DocFormat == rvlfDocX ? u"docx" : u"rtf", 0, 0);
        return true;
    }
    TCustomRVData* MadeFor;
};

}  // namespace

// Each entry point of settings alone answers false with the code of a format without a reader,
// adds nothing, and an insertion reports that nothing reached the document.
TEST_F(RTFReadSettings, SettingsAloneReadNothingAndSayWhy) {
    auto style = MakeStyle();
    TRVTestRootData doc(style.get());
    doc.AddNL(u"kept", 0, 0);
    TRVCustomRTFReaderProperties settings;
    rtl::TMemoryStream stream;
    stream.WriteBytes("{\\rtf1 A}");
    struct TEntryCase {
        const char* Name;
        std::function<bool()> Read;
    };
    Integer index = 0;
    const TEntryCase cases[] = {
        {"ReadFromFile", [&] { return settings.ReadFromFile(u"/nonexistent/a.rtf", &doc, false, rvlfRTF); }},
        {"ReadFromStream", [&] {
             stream.SetPosition(0);
             return settings.ReadFromStream(&stream, &doc, true, rvlfDocX);
         }},
        {"InsertFromStreamEd", [&] {
             stream.SetPosition(0);
             index = 1;
             return settings.InsertFromStreamEd(&stream, &doc, index, rvlfRTF);
         }},
    };
    for (const TEntryCase& c : cases) {
        settings.RTFErrorCode = rtf_ec_OK;
        EXPECT_FALSE(c.Read()) << c.Name;
        EXPECT_EQ(settings.RTFErrorCode, rtf_ec_Assertion) << c.Name;
        EXPECT_EQ(settings.Index, -1) << c.Name;
        EXPECT_EQ(DumpDocument(&doc), "text s0 p0 para \"kept\"\n") << c.Name;
    }
    EXPECT_EQ(index, -1);
}

// The document's loads reach whatever settings it has: with settings alone they fail cleanly and
// the folder set for a file's read is cleared again.
TEST_F(RTFReadSettings, DocumentLoadsThroughSettingsAloneFailCleanly) {
    auto style = MakeStyle();
    TRVTestRootData doc(style.get());
    TRVCustomRTFReaderProperties settings;
    doc.RTFProperties = &settings;
    rtl::TMemoryStream stream;
    stream.WriteBytes("{\\rtf1 A}");
    stream.SetPosition(0);
    EXPECT_FALSE(doc.LoadRTFFromStream(&stream));
    EXPECT_FALSE(doc.LoadDocX(u"/nonexistent/dir/a.docx"));
    EXPECT_TRUE(settings.BasePath.empty());
    EXPECT_EQ(doc.ItemCount(), 0);
}

// Without an installed factory a control gets settings alone; with one, the factory's object,
// made for the control's document.
TEST_F(RTFReadSettings, ControlsMakeTheInstalledFactorysObject) {
    auto style = MakeStyle();
    TRVTestRootData doc(style.get());
    RVRTFReaderPropertiesFactory = nullptr;
    std::unique_ptr<TRVCustomRTFReaderProperties> alone = RVCreateRTFReaderProperties(&doc);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->ClassName(), u"TRVCustomRTFReaderProperties");

    RVRTFReaderPropertiesFactory = [](TCustomRVData* ARVData) -> std::unique_ptr<TRVCustomRTFReaderProperties> {
        return std::make_unique<TRTFSettingsStandInBuilder>(ARVData);
    };
    std::unique_ptr<TRVCustomRTFReaderProperties> made = RVCreateRTFReaderProperties(&doc);
    auto* builder = dynamic_cast<TRTFSettingsStandInBuilder*>(made.get());
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->MadeFor, &doc);
    doc.RTFProperties = made.get();
    rtl::TMemoryStream stream;
    stream.WriteBytes("PK");
    stream.SetPosition(0);
    EXPECT_TRUE(doc.LoadDocXFromStream(&stream));
    EXPECT_EQ(DumpDocument(&doc), "text s0 p0 para \"docx\"\n");
}

// Assign copies the settings a control hands on (also into the builder, which keeps them in the
// same base); the folder, the bookmark, symbol-font and charset switches and the table width
// stay the target's.
TEST_F(RTFReadSettings, AssignCopiesTheListedSettings) {
    TRVCustomRTFReaderProperties src;
    src.SetTextStyleMode(rvrsUseSpecified);
    src.SetParaStyleMode(rvrsUseClosest);
    src.SetIgnorePictures(true);
    src.SetIgnoreNotes(true);
    src.SetIgnoreSequences(true);
    src.SetIgnoreTables(true);
    src.SetIgnoreFields(true);
    src.SetSkipHiddenText(false);
    src.SetTextStyleNo(2);
    src.SetParaStyleNo(3);
    src.SetUseHypertextStyles(true);
    src.SetLineBreaksAsParagraphs(true);
    src.SetAutoHideTableGridLines(true);
    src.SetCanReuseNumberedLists(false);
    src.SetBasePathLinks(false);
    src.SetUseSingleCellPadding(true);
    src.SetReadDocParameters(true);
    src.SetExtractMetafileBitmaps(false);
    src.SetDefCharsetCodePage(1251);
    src.SetConvertHighlight(rtfhlIgnore);
    src.SetReadNoteNumberingType(true);
    // Not copied:
    src.SetIgnoreBookmarks(true);
    src.SetConvertSymbolFonts(false);
    src.SetUseCharsetForUnicode(true);
    src.SetCharsetForUnicode(204);
    src.BasePath = u"/src/";
    src.ExplicitTableWidth = true;

    TRVCustomRTFReaderProperties dst;
    dst.BasePath = u"/dst/";
    dst.Assign(&src);
    EXPECT_EQ(dst.TextStyleMode(), rvrsUseSpecified);
    EXPECT_EQ(dst.ParaStyleMode(), rvrsUseClosest);
    EXPECT_TRUE(dst.IgnorePictures() && dst.IgnoreNotes() && dst.IgnoreSequences() && dst.IgnoreTables() &&
                dst.IgnoreFields());
    EXPECT_FALSE(dst.SkipHiddenText());
    EXPECT_EQ(dst.TextStyleNo(), 2);
    EXPECT_EQ(dst.ParaStyleNo(), 3);
    EXPECT_TRUE(dst.UseHypertextStyles() && dst.LineBreaksAsParagraphs() && dst.AutoHideTableGridLines());
    EXPECT_FALSE(dst.CanReuseNumberedLists());
    EXPECT_FALSE(dst.BasePathLinks());
    EXPECT_TRUE(dst.UseSingleCellPadding() && dst.ReadDocParameters());
    EXPECT_FALSE(dst.ExtractMetafileBitmaps());
    EXPECT_EQ(dst.DefCharsetCodePage(), 1251u);
    EXPECT_EQ(dst.ConvertHighlight(), rtfhlIgnore);
    EXPECT_TRUE(dst.ReadNoteNumberingType());

    EXPECT_FALSE(dst.IgnoreBookmarks());
    EXPECT_TRUE(dst.ConvertSymbolFonts());
    EXPECT_FALSE(dst.UseCharsetForUnicode());
    EXPECT_EQ(dst.CharsetForUnicode(), 1);
    EXPECT_EQ(dst.BasePath, u"/dst/");
    EXPECT_FALSE(dst.ExplicitTableWidth);
}
