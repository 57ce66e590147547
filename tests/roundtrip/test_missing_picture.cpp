// A picture whose file is missing, as a user moves it about: an HTML page names "nothere.png",
// which does not exist; the editor shows the style sheet's placeholder and keeps the location.
// The placeholder is then saved as RVF and opened again, copied and pasted into another editor,
// dragged into another editor, and dragged within its own; each time the picture that arrives
// keeps the location, and a save as HTML (and Markdown) refers to "nothere.png" again instead of
// writing the placeholder out as a new picture file. Before, the location lived in memory only:
// every one of these went through RVF, which did not hold it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "document/fmxRVItemGraphic.h"
#include "foundation/fmxRVGrHandler.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Canvas.h"
#include "fmx/Clipboard.h"
#include "fmx/DragDrop.h"
#include "layout/fmxRVRVData.h"
#include "rtl/SysUtils.h"
#include "startup/fmxRVStartup.h"
#include "style/fmxRVStyle.h"

namespace fs = std::filesystem;

namespace {

std::string MpRead(const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

String MpName(const fs::path& P) { return rtl::UTF8DecodeLenient(P.string()); }

class MissingPicture : public ::testing::Test {
public:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }

    void SetUp() override {
        char name[] = "/tmp/rvmissingXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Dir = name;
        fmx::SetClipboardContent({});
        // The placeholder: a 7 x 5 picture.
        QImage image(7, 5, QImage::Format_ARGB32);
        image.fill(QColor(200, 0, 0));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        rtl::TBytesStream s(std::string(bytes.constData(), size_t(bytes.size())));
        Style.InvalidPicture()->LoadFromStream(&s);
        Image = QImage(600, 400, QImage::Format_ARGB32_Premultiplied);
        Canvas = std::make_unique<fmx::TCanvas>(&Image, fmx::ckImage);
        std::ofstream(Dir / "page.html")
            << R"(<html><body><p>Before <img src="nothere.png" alt="gone" width="100" height="50"> after.</p></body></html>)";
    }
    void TearDown() override {
        for (auto& e : Editors) e->SetTempCanvas(nullptr);
        Editors.clear();
        fmx::SetClipboardContent({});
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }

    TRodoVudaEdit* MakeEditor() {
        auto e = std::make_unique<TRodoVudaEdit>();
        e->SetBounds(0, 0, 600, 400);
        e->SetStyle(&Style);
        e->SetTempCanvas(Canvas.get());
        Editors.push_back(std::move(e));
        return Editors.back().get();
    }
    // An editor holding the page, as the program opens it.
    TRodoVudaEdit* OpenPage() {
        TRodoVudaEdit* e = MakeEditor();
        EXPECT_TRUE(e->LoadHTML(MpName(Dir / "page.html"), 0));
        e->Format();
        return e;
    }
    // An editor holding one word, the caret after it.
    TRodoVudaEdit* OpenWord() {
        TRodoVudaEdit* e = MakeEditor();
        e->RVData->AddNL(u"word", 0, 0);
        e->Format();
        e->RVData->SetSelectionBounds(0, 5, 0, 5);
        return e;
    }
    // The picture item of E (the first).
    static TRVGraphicItemInfo* Picture(TRodoVudaEdit* E) {
        for (Integer i = 0; i < E->RVData->ItemCount(); ++i)
            if (auto* pic = dynamic_cast<TRVGraphicItemInfo*>(E->RVData->GetItem(i))) return pic;
        return nullptr;
    }
    static Integer PictureNo(TRodoVudaEdit* E) {
        for (Integer i = 0; i < E->RVData->ItemCount(); ++i)
            if (dynamic_cast<TRVGraphicItemInfo*>(E->RVData->GetItem(i))) return i;
        return -1;
    }
    static void SelectPicture(TRodoVudaEdit* E) {
        const Integer no = PictureNo(E);
        ASSERT_GE(no, 0);
        E->RVData->SetSelectionBounds(no, 0, no, 1);
        E->RVData->DoOnSelection(false);
    }
    static void Drag(TRodoVudaEdit* Source, TRodoVudaEdit* Target, fmx::TPointF At) {
        fmx::TDragObject d;
        d.Source = Source;
        Target->DragEnter(d, At);
        fmx::TDragOperation op = fmx::TDragOperation::None;
        Target->DragOver(d, At, op);
        ASSERT_NE(op, fmx::TDragOperation::None);
        Target->DragDrop(d, At);
    }

    fs::path Dir;
    TRVStyle Style;
    QImage Image;
    std::unique_ptr<fmx::TCanvas> Canvas;
    std::vector<std::unique_ptr<TRodoVudaEdit>> Editors;
};

TEST_F(MissingPicture, TheLocationGoesWhereThePlaceholderGoes) {
    struct TWay {
        const char* Name;
        // Takes the picture of Page somewhere; answers the editor that holds it then.
        std::function<TRodoVudaEdit*(MissingPicture& T, TRodoVudaEdit* Page)> Take;
    };
    const TWay ways[] = {
        {"saved as RVF and opened again",
         [](MissingPicture& T, TRodoVudaEdit* Page) {
             EXPECT_TRUE(Page->SaveRVF(MpName(T.Dir / "page.rvf"), false));
             TRodoVudaEdit* e = T.MakeEditor();
             EXPECT_TRUE(e->LoadRVF(MpName(T.Dir / "page.rvf")));
             e->Format();
             return e;
         }},
        {"copied and pasted into another editor",
         [](MissingPicture& T, TRodoVudaEdit* Page) {
             SelectPicture(Page);
             Page->Copy();
             TRodoVudaEdit* e = T.OpenWord();
             e->Paste();
             return e;
         }},
        {"dragged into another editor",
         [](MissingPicture& T, TRodoVudaEdit* Page) {
             SelectPicture(Page);
             TRodoVudaEdit* e = T.OpenWord();
             Drag(Page, e, {300, 10});
             return e;
         }},
        {"dragged within its editor",
         [](MissingPicture& T, TRodoVudaEdit* Page) {
             (void)T;
             SelectPicture(Page);
             Drag(Page, Page, {8, 10});  // before "Before"
             EXPECT_EQ(PictureNo(Page), 0);
             return Page;
         }},
    };
    for (const TWay& way : ways) {
        SCOPED_TRACE(way.Name);
        TRodoVudaEdit* page = OpenPage();
        TRVGraphicItemInfo* source = Picture(page);
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(source->MissingLocationFrom(MpName(Dir) + u"/"), u"nothere.png");
        TRodoVudaEdit* there = way.Take(*this, page);
        TRVGraphicItemInfo* pic = Picture(there);
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(rtl::ToUTF8(pic->MissingLocationFrom(MpName(Dir) + u"/")), "nothere.png");
        EXPECT_EQ(rtl::ToUTF8(pic->Alt), "gone");
        // Saved below the page's folder: the location relative to the saved file, and no picture
        // file written for the placeholder.
        const fs::path out = Dir / "saved";
        fs::remove_all(out);
        fs::create_directories(out);
        ASSERT_TRUE(there->SaveHTML(MpName(out / "out.html"), rvhtmlspComplete));
        const std::string html = MpRead(out / "out.html");
        EXPECT_NE(html.find("src=\"../nothere.png\""), std::string::npos) << html;
        ASSERT_TRUE(there->SaveMarkdown(MpName(out / "out.md"), false, 65001));
        const std::string md = MpRead(out / "out.md");
        EXPECT_NE(md.find("](<../nothere.png>)"), std::string::npos) << md;
        Integer files = 0;
        for (const auto& f : fs::directory_iterator(out)) files += f.path().extension() != ".html" && f.path().extension() != ".md";
        EXPECT_EQ(files, 0) << "the placeholder was written as a picture of its own";
    }
}

// A picture read from RVF without the location, and one given a new picture, keep none: the
// next save writes the picture itself.
TEST_F(MissingPicture, AnOrdinaryPictureStaysOrdinary) {
    TRodoVudaEdit* page = OpenPage();
    TRVGraphicItemInfo* pic = Picture(page);
    ASSERT_NE(pic, nullptr);
    std::unique_ptr<TRVGraphicFM> copy = RVGetGraphicHandler()->Clone(Style.InvalidPicture()->Graphic());
    pic->SetImage(copy.release(), page->RVData.get());
    EXPECT_TRUE(pic->MissingPictureLocation.empty());
    ASSERT_TRUE(page->SaveRVF(MpName(Dir / "page.rvf"), false));
    EXPECT_EQ(MpRead(Dir / "page.rvf").find("missinglocation="), std::string::npos);
    TRodoVudaEdit* back = MakeEditor();
    ASSERT_TRUE(back->LoadRVF(MpName(Dir / "page.rvf")));
    ASSERT_NE(Picture(back), nullptr);
    EXPECT_TRUE(Picture(back)->MissingPictureLocation.empty());
}

// A reader that does not know the location's line (here: the line under a name no reader knows,
// as a reader written before it sees it) opens the document with the placeholder as its picture.
TEST_F(MissingPicture, AReaderWithoutTheLocationShowsThePlaceholder) {
    TRodoVudaEdit* page = OpenPage();
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        TRVFOptions options = page->RVFOptions();
        if (binary)
            options.Include(rvfoSaveBinary);
        else
            options.Exclude(rvfoSaveBinary);
        page->SetRVFOptions(options);
        rtl::TMemoryStream s;
        ASSERT_TRUE(page->SaveRVFToStream(&s, false));
        std::string rvf(static_cast<const char*>(s.Memory()), size_t(s.Size()));
        const size_t at = rvf.find("missinglocation=");
        ASSERT_NE(at, std::string::npos);
        rvf.replace(at, 15, "somethingelse00");
        rtl::TBytesStream in(rvf);
        TRodoVudaEdit* back = MakeEditor();
        ASSERT_TRUE(back->LoadRVFFromStream(&in));
        TRVGraphicItemInfo* pic = Picture(back);
        ASSERT_NE(pic, nullptr);
        EXPECT_TRUE(pic->MissingPictureLocation.empty());
        ASSERT_NE(pic->GraphicHolder->GetGraphic(), nullptr);
        EXPECT_EQ(pic->GraphicHolder->GetGraphic()->GetWidth(), 7);
        EXPECT_EQ(rtl::ToUTF8(back->RVData->GetItemText(2)), " after.");
    }
}

}  // namespace
