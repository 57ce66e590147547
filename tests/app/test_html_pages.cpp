// An HTML page opened in the window, touched (a blank typed and taken back) and saved with Save:
// the page keeps its title, and a picture whose file is missing keeps its place in the window
// (the placeholder, at the size the page gives) and its location in the saved file.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include <cstdio>

#include "AppTestUtil.h"
#include "document/fmxRVDocParams.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVMarker.h"
#include "layout/fmxRVRVData.h"
#include "style/fmxRVStyle.h"

using namespace apptest;

namespace {

void HtmlPageBackspace(TForm1& Form) {
    QWidget* target = fmx::ControlWidget(&Form.Editor());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QCoreApplication::sendEvent(target, &up);
}

}  // namespace

TEST(AppHtmlPages, TitleAndMissingPictureSurviveASave) {
    TWindowFixture w;
    TForm1& form = w.Make();
    const String file = w.Folders.Path("page.html");
    WriteBytes(file,
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Missing picture</title></head><body>"
        "<p>Before <img src=\"nothere.png\" alt=\"gone picture\" width=\"100\" height=\"50\"> after.</p>"
        "</body></html>\n");
    form.DosyaAc(file);
    ASSERT_TRUE(w.Dialogs->Errors.empty()) << w.Dialogs->Errors[0];
    TRodoVudaEdit& edit = form.Editor();
    TRVDocParameters* params = edit.RVData->GetDocParameters(false);
    EXPECT_EQ(params ? U8(params->Title) : std::string(), "Missing picture");
    // The picture is in its place: the placeholder, at 100 x 50 pixels, with its location.
    ASSERT_EQ(edit.ItemCount(), 3) << DocText(edit);
    auto* pic = dynamic_cast<TRVGraphicItemInfo*>(edit.RVData->GetItem(1));
    ASSERT_TRUE(pic);
    ASSERT_TRUE(pic->GraphicHolder->GetGraphic()) << "no placeholder shown";
    EXPECT_GT(pic->GraphicHolder->GetGraphic()->GetWidth(), 0);
    EXPECT_EQ(edit.Style()->GetAsStandardPixels(pic->ImageWidth), 100);
    EXPECT_EQ(edit.Style()->GetAsStandardPixels(pic->ImageHeight), 50);
    EXPECT_EQ(DocText(edit), "Before  after.");
    // A blank typed and taken back, then Save.
    edit.SetFocus();
    w.TypeKeys(" ");
    HtmlPageBackspace(form);
    ASSERT_TRUE(edit.Modified());
    form.Save();
    ASSERT_TRUE(w.Dialogs->Errors.empty()) << w.Dialogs->Errors[0];
    const std::string html = ReadBytes(file);
    EXPECT_NE(html.find("<title>Missing picture</title>"), std::string::npos) << html;
    EXPECT_NE(html.find("src=\"nothere.png\""), std::string::npos) << html;
    EXPECT_NE(html.find("alt=\"gone picture\""), std::string::npos) << html;
    // No picture file was written for the placeholder.
    EXPECT_FALSE(Exists(w.Folders.Path("img1.png")));
}

namespace {

// The list markers of the window's document: "bullet 14.4pt" or "decimal 3 12pt", by "|".
std::string HtmlPageMarkers(TRodoVudaEdit& Edit) {
    std::string r;
    char buf[64];
    for (Integer i = 0; i < Edit.ItemCount(); ++i) {
        auto* m = dynamic_cast<TRVMarkerItemInfo*>(Edit.RVData->GetItem(i));
        if (!m) continue;
        TRVListLevel* L = m->GetLevelInfo(Edit.Style());
        const double pt = L && L->HasFontObject() ? double(L->Font()->FontSize()) : 0;
        if (L && L->HasNumbering()) std::snprintf(buf, sizeof buf, "decimal %d %gpt", int(m->Counter), pt);
        else std::snprintf(buf, sizeof buf, "bullet %gpt", pt);
        r += (r.empty() ? "" : "|") + std::string(buf);
    }
    return r;
}

}  // namespace

// A bullet list and a numbered list from 3, opened, touched and saved, then opened again: two
// lists, their numbers and their markers' sizes as they were.
TEST(AppHtmlPages, TwoListsInARowSurviveASave) {
    TWindowFixture w;
    TForm1& form = w.Make();
    const String file = w.Folders.Path("lists.html");
    WriteBytes(file,
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Lists</title></head><body>"
        "<p>Before</p><ul><li>Apples</li><li>Pears</li></ul><ol start=\"3\"><li>Third</li><li>Fourth</li></ol>"
        "<p>After</p></body></html>\n");
    form.DosyaAc(file);
    ASSERT_TRUE(w.Dialogs->Errors.empty()) << w.Dialogs->Errors[0];
    const std::string want = "bullet 14.4pt|bullet 14.4pt|decimal 3 12pt|decimal 4 12pt";
    EXPECT_EQ(HtmlPageMarkers(form.Editor()), want);
    form.Editor().SetFocus();
    w.TypeKeys(" ");
    HtmlPageBackspace(form);
    form.Save();
    ASSERT_TRUE(w.Dialogs->Errors.empty()) << w.Dialogs->Errors[0];
    form.DosyaAc(file);
    ASSERT_TRUE(w.Dialogs->Errors.empty()) << w.Dialogs->Errors[0];
    EXPECT_EQ(HtmlPageMarkers(form.Editor()), want) << ReadBytes(file);
}
