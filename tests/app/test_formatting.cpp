// The formatting commands on selections, checked by a dump of the document's styles: the four
// toggles following the caret's style, font name and size boxes, colours through the colour
// popup, alignment, indents and Paragraph Color (over tables too), bullets and numbering (joining
// an adjacent list), the tool buttons after caret moves, and the status bar.
#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "AppTestUtil.h"
#include "document/fmxCRVData.h"
#include "document/fmxRVMarker.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "os/Sound.h"
#include "rtl/StringQt.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"
#include "tables/fmxRVTable.h"

using namespace apptest;

namespace {

// Each paragraph as "<align>/<left indent>[/bg<colour>]:" and its text as runs of equal look
// "text{BIUS flags,font,size[,#colour][,bg#colour]}" (neighbouring items of the same look are one
// run, however the editor splits them); "(list N)" for a list marker; paragraphs joined by " | ".
std::string FcDump(TForm1& Form) {
    TCustomRVData* d = Form.Editor().RVData.get();
    TRVStyle& st = Form.Style();
    std::string r, runText, runLook;
    char buf[64];
    auto flush = [&] {
        if (!runLook.empty()) r += runText + runLook;
        runText.clear();
        runLook.clear();
    };
    for (Integer i = 0; i < d->ItemCount(); ++i) {
        TCustomRVItemInfo* item = d->GetItem(i);
        if (d->IsParaStart(i)) {
            flush();
            if (i > 0) r += " | ";
            const TParaInfo* p = st.ParaStyles()->GetItem(item->ParaNo);
            r += std::to_string(int(p->Alignment())) + "/" + std::to_string(p->LeftIndent());
            if (p->Background()->Color()) {
                std::snprintf(buf, sizeof buf, "/bg%08X", unsigned(p->Background()->Color()));
                r += buf;
            }
            r += ":";
        }
        if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(item)) {
            flush();
            r += "(list " + std::to_string(m->ListNo) + ")";
            continue;
        }
        if (item->StyleNo < 0) continue;
        const TFontInfo* f = st.TextStyles()->GetItem(item->StyleNo);
        std::string flags;
        if (f->Style().Contains(fmx::fsBold)) flags += "B";
        if (f->Style().Contains(fmx::fsItalic)) flags += "I";
        if (f->Style().Contains(fmx::fsUnderline)) flags += "U";
        if (f->Style().Contains(fmx::fsStrikeOut)) flags += "S";
        std::snprintf(buf, sizeof buf, "%g", double(f->Size()));
        std::string look = "{" + flags + "," + U8(f->FontName()) + "," + buf;
        if (f->Color() != 0xFF000000u) {
            std::snprintf(buf, sizeof buf, ",#%08X", unsigned(f->Color()));
            look += buf;
        }
        if (f->BackColor() != 0) {
            std::snprintf(buf, sizeof buf, ",bg#%08X", unsigned(f->BackColor()));
            look += buf;
        }
        look += "}";
        if (look != runLook) flush();
        runText += U8(d->GetItemText(i));
        runLook = look;
    }
    flush();
    return r;
}

// Paragraphs of text in style 0, para style 0; formatted.
void FcSetParas(TForm1& Form, const std::vector<std::string>& Paras) {
    TRodoVudaEdit& e = Form.Editor();
    e.Clear();
    for (const std::string& p : Paras) e.AddNL(U16(p), 0, 0);
    e.Format();
}

bool Checked(TForm1& Form, const char* Name) { return Form.Action(Name)->isChecked(); }

}  // namespace

// Bold over a mixed selection follows the caret's side: from a bold caret style it removes bold
// everywhere, from a plain one it adds it. The same for italic, underline and strike out.
TEST(AppFormatting, TogglesFollowTheCaretStyle) {
    const struct {
        const char* Action;
        fmx::TFontStyle Bit;
        const char* Flag;
    } toggles[] = {
        {"actBold", fmx::fsBold, "B"},
        {"actItalic", fmx::fsItalic, "I"},
        {"actUnderline", fmx::fsUnderline, "U"},
        {"actStrikeOut", fmx::fsStrikeOut, "S"},
    };
    for (const auto& t : toggles) {
        for (bool caretOnStyled : {true, false}) {
            TWindowFixture w;
            TForm1& form = w.Make();
            TRodoVudaEdit& e = form.Editor();
            TFontInfo* styled = form.Style().TextStyles()->Add();
            styled->Assign(form.Style().TextStyles()->GetItem(0));
            styled->SetStyle(fmx::TFontStyles{t.Bit});
            e.Clear();
            e.AddNL(u"plain ", 0, 0);
            e.AddNL(u"styled", 1, -1);
            e.Format();
            // The caret at the selection's end: on the styled text, or (selected backwards) on
            // the plain text.
            if (caretOnStyled)
                e.SetSelectionBounds(0, 1, 1, 7);
            else
                e.SetSelectionBounds(1, 7, 0, 1);
            form.rveCurTextStyleChanged();
            EXPECT_EQ(Checked(form, t.Action), caretOnStyled) << t.Action;
            form.Action(t.Action)->trigger();
            const std::string f = std::string("{") + (caretOnStyled ? "" : t.Flag) + ",Arial,10}";
            EXPECT_EQ(FcDump(form), "0/0:plain styled" + f) << t.Action << " " << caretOnStyled;
            EXPECT_EQ(Checked(form, t.Action), !caretOnStyled) << t.Action;
            // The action's check follows the caret when it moves onto other text.
            e.SetSelectionBounds(0, 2, 0, 2);
            EXPECT_EQ(Checked(form, t.Action), !caretOnStyled) << t.Action;
        }
    }
}

// Repeated conversions find their styles again instead of adding new ones.
TEST(AppFormatting, RepeatedCommandsReuseStyles) {
    TWindowFixture w;
    TForm1& form = w.Make();
    TRodoVudaEdit& e = form.Editor();
    FcSetParas(form, {"abc def"});
    e.SetSelectionBounds(0, 1, 0, 4);
    form.Action("actBold")->trigger();
    form.Action("actBold")->trigger();
    form.Action("actBold")->trigger();
    const Integer texts = form.Style().TextStyles()->Count();
    form.Action("actBold")->trigger();
    form.Action("actBold")->trigger();
    EXPECT_EQ(form.Style().TextStyles()->Count(), texts);
    EXPECT_EQ(FcDump(form), "0/0:abc{B,Arial,10} def{,Arial,10}");
    form.Action("actIndentInc")->trigger();
    form.Action("actIndentDec")->trigger();
    const Integer paras = form.Style().ParaStyles()->Count();
    form.Action("actIndentInc")->trigger();
    form.Action("actIndentDec")->trigger();
    EXPECT_EQ(form.Style().ParaStyles()->Count(), paras);
}

// Indents step by 20 pixels and go no further than 0 and 200 pixels; the window's style sheet is in
// twips (a pixel is 15 twips), and an indent that is no whole number of pixels (113 twips, as
// files give them) moves by exactly one step.
TEST(AppFormatting, IndentsAreClamped) {
    const struct {
        TRVStyleLength Start;
        const char* Action;
        TRVStyleLength Expect;
    } cases[] = {
        {2850, "actIndentInc", 3000}, {3000, "actIndentInc", 3000}, {0, "actIndentInc", 300},
        {225, "actIndentDec", 0},     {0, "actIndentDec", 0},       {1500, "actIndentDec", 1200},
        {113, "actIndentInc", 413},   {413, "actIndentDec", 113},
        // An indent beyond the largest (a file's 2.5 inches) is not decreased by Increase.
        {3600, "actIndentInc", 3600}, {3600, "actIndentDec", 3300},
    };
    for (const auto& c : cases) {
        TWindowFixture w;
        TForm1& form = w.Make();
        TParaInfo* p = form.Style().ParaStyles()->Add();
        p->SetLeftIndent(c.Start);
        TRodoVudaEdit& e = form.Editor();
        e.Clear();
        e.AddNL(u"x", 0, 1);
        e.Format();
        e.SetSelectionBounds(0, 1, 0, 1);
        form.Action(c.Action)->trigger();
        EXPECT_EQ(FcDump(form), "0/" + std::to_string(c.Expect) + ":x{,Arial,10}") << c.Start << " " << c.Action;
    }
}

// Alignment: the action alone is checked, the selected paragraphs take it, and the actions
// follow the caret's paragraph.
TEST(AppFormatting, AlignmentOfSelectedParagraphs) {
    TWindowFixture w;
    TForm1& form = w.Make();
    TRodoVudaEdit& e = form.Editor();
    FcSetParas(form, {"one", "two", "three"});
    const struct {
        const char* Action;
        int Code;
    } cases[] = {{"actParaRight", 1}, {"actParaCenter", 2}, {"actParaJustify", 3}, {"actParaLeft", 0}};
    for (const auto& c : cases) {
        e.SetSelectionBounds(0, 2, 1, 2);
        form.Action(c.Action)->trigger();
        const std::string a = std::to_string(c.Code);
        EXPECT_EQ(FcDump(form), a + "/0:one{,Arial,10} | " + a + "/0:two{,Arial,10} | 0/0:three{,Arial,10}");
        for (const char* n : {"actParaLeft", "actParaCenter", "actParaRight", "actParaJustify"})
            EXPECT_EQ(Checked(form, n), std::string(n) == c.Action) << n;
    }
    e.SetSelectionBounds(0, 1, 0, 1);
    form.Action("actParaCenter")->trigger();
    e.SetSelectionBounds(2, 1, 2, 1);
    EXPECT_TRUE(Checked(form, "actParaLeft"));
    EXPECT_FALSE(Checked(form, "actParaCenter"));
    e.SetSelectionBounds(0, 1, 0, 1);
    EXPECT_TRUE(Checked(form, "actParaCenter"));
    EXPECT_FALSE(Checked(form, "actParaLeft"));
}

// The font and size boxes: a font not in the list and an empty size beep; unreadable sizes give
// 10; sizes are kept within 1 and 1638 points; the boxes follow the caret's style.
TEST(AppFormatting, FontAndSizeBoxes) {
    TWindowFixture w;
    TForm1& form = w.Make();
    TRodoVudaEdit& e = form.Editor();
    int beeps = 0;
    os::TBeeper saved = os::SetBeeper([&] { ++beeps; });
    FcSetParas(form, {"abc"});
    e.SetSelectionBounds(0, 1, 0, 4);
    form.cmbFontChange(u"No Such Font Family");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(FcDump(form), "0/0:abc{,Arial,10}");
    ASSERT_GT(form.FontBox()->count(), 0);
    const std::string family = form.FontBox()->itemText(form.FontBox()->count() - 1).toStdString();
    form.cmbFontChange(U16(family));
    EXPECT_EQ(FcDump(form), "0/0:abc{," + family + ",10}");
    const struct {
        const char* Text;
        const char* Size;  // null: a beep, nothing changes
    } sizes[] = {{"14", "14"}, {"", nullptr}, {"  ", nullptr}, {"abc", "10"}, {"0", "1"}, {"-3", "1"},
        {"99999", "1638"}, {"12.5", "12.5"}, {"1e400", "10"}};
    for (const auto& s : sizes) {
        const std::string before = FcDump(form);
        beeps = 0;
        form.cmbFontSizeChange(U16(s.Text));
        if (!s.Size) {
            EXPECT_EQ(beeps, 1) << s.Text;
            EXPECT_EQ(FcDump(form), before) << s.Text;
        } else {
            EXPECT_EQ(beeps, 0) << s.Text;
            EXPECT_EQ(FcDump(form), "0/0:abc{," + family + "," + s.Size + "}") << s.Text;
            EXPECT_EQ(form.FontSizeBox()->currentText().toStdString(), s.Size) << s.Text;
        }
    }
    EXPECT_EQ(form.FontBox()->currentText().toStdString(), family);
    os::SetBeeper(saved);
}

// Colours through the colour popup: the title and the starting colour of each button; a choice
// is applied, closing without one changes nothing (also after an earlier choice).
TEST(AppFormatting, ColorPopup) {
    TWindowFixture w;
    TForm1& form = w.Make();
    TRodoVudaEdit& e = form.Editor();
    FcSetParas(form, {"abc", "def"});
    e.SetSelectionBounds(0, 1, 0, 4);
    w.Dialogs->ColorAnswers.push_back(0xFFFF0000u);
    form.Action("btnFontColor")->trigger();
    EXPECT_EQ(FcDump(form), "0/0:abc{,Arial,10,#FFFF0000} | 0/0:def{,Arial,10}");
    form.Action("btnFontColor")->trigger();  // closed without a choice
    EXPECT_EQ(FcDump(form), "0/0:abc{,Arial,10,#FFFF0000} | 0/0:def{,Arial,10}");
    w.Dialogs->ColorAnswers.push_back(0xFF00FF00u);
    form.Action("btnFontBackColor")->trigger();
    w.Dialogs->ColorAnswers.push_back(0xFF0000FFu);
    form.Action("btnParaColor")->trigger();
    EXPECT_EQ(FcDump(form), "0/0/bgFF0000FF:abc{,Arial,10,#FFFF0000,bg#FF00FF00} | 0/0:def{,Arial,10}");
    ASSERT_EQ(w.Dialogs->ColorTitles.size(), 4u);
    EXPECT_EQ(w.Dialogs->ColorTitles[0], "Text Color");
    EXPECT_EQ(w.Dialogs->ColorTitles[2], "Text Background");
    EXPECT_EQ(w.Dialogs->ColorTitles[3], "Paragraph Color");
    // The popup starts at the current colour: black, then the red chosen, no background colour.
    EXPECT_EQ(w.Dialogs->ColorStarts[0], 0xFF000000u);
    EXPECT_EQ(w.Dialogs->ColorStarts[1], 0xFFFF0000u);
    EXPECT_EQ(w.Dialogs->ColorStarts[2], 0u);
}

// Bullets and Numbering: the buttons follow the caret's paragraph; Numbering next to a numbered
// list of the same look continues it, elsewhere it adds a list style; releasing removes the list.
TEST(AppFormatting, BulletsAndNumbering) {
    TWindowFixture w;
    TForm1& form = w.Make();
    TRodoVudaEdit& e = form.Editor();
    FcSetParas(form, {"a", "b", "c", "d", "e"});
    e.SetSelectionBounds(0, 1, 0, 1);
    form.Action("btnBullets")->trigger();
    EXPECT_TRUE(Checked(form, "btnBullets"));
    EXPECT_FALSE(Checked(form, "btnNumbering"));
    EXPECT_EQ(FcDump(form), "0/0:(list 0)a{,Arial,10} | 0/0:b{,Arial,10} | 0/0:c{,Arial,10} | 0/0:d{,Arial,10} | "
                            "0/0:e{,Arial,10}");
    const TRVListInfo* bullets = form.Style().ListStyles()->GetItem(0);
    ASSERT_EQ(bullets->Levels()->Count(), 1);
    EXPECT_EQ(bullets->Levels()->GetItem(0)->ListType(), rvlstBullet);
    EXPECT_EQ(U8(bullets->Levels()->GetItem(0)->FormatString()), "\xE2\x80\xA2");
    EXPECT_EQ(bullets->Levels()->GetItem(0)->LeftIndent(), 360);  // 24 pixels, in the style sheet's twips
    EXPECT_EQ(U8(bullets->Levels()->GetItem(0)->Font()->Name()), "Arial");
    EXPECT_EQ(bullets->Levels()->GetItem(0)->Font()->FontSize(), 12);
    // Numbering on b and c: a new list style (nothing numbered nearby).
    e.SetSelectionBounds(2, 1, 3, 1);
    form.Action("btnNumbering")->trigger();
    EXPECT_TRUE(Checked(form, "btnNumbering"));
    EXPECT_FALSE(Checked(form, "btnBullets"));
    EXPECT_EQ(form.Style().ListStyles()->Count(), 2);
    // Numbering on d, right after them: the same list continues.
    e.SetSelectionBounds(6, 1, 6, 1);
    form.Action("btnNumbering")->trigger();
    EXPECT_EQ(form.Style().ListStyles()->Count(), 2);
    EXPECT_EQ(FcDump(form), "0/0:(list 0)a{,Arial,10} | 0/0:(list 1)b{,Arial,10} | 0/0:(list 1)c{,Arial,10} | "
                            "0/0:(list 1)d{,Arial,10} | 0/0:e{,Arial,10}");
    EXPECT_EQ(U8(form.Style().ListStyles()->GetItem(1)->Levels()->GetItem(0)->FormatString()), "%0:s.");
    // The buttons after caret moves.
    e.SetSelectionBounds(1, 1, 1, 1);
    EXPECT_TRUE(Checked(form, "btnBullets"));
    EXPECT_FALSE(Checked(form, "btnNumbering"));
    e.SetSelectionBounds(8, 1, 8, 1);
    EXPECT_FALSE(Checked(form, "btnBullets"));
    EXPECT_FALSE(Checked(form, "btnNumbering"));
    e.SetSelectionBounds(5, 1, 5, 1);
    EXPECT_TRUE(Checked(form, "btnNumbering"));
    // Released: the list goes from the caret's paragraph.
    form.Action("btnNumbering")->trigger();
    EXPECT_FALSE(Checked(form, "btnNumbering"));
    EXPECT_EQ(FcDump(form), "0/0:(list 0)a{,Arial,10} | 0/0:(list 1)b{,Arial,10} | 0/0:c{,Arial,10} | "
                            "0/0:(list 1)d{,Arial,10} | 0/0:e{,Arial,10}");
    // Numbering far from any numbered list adds a list style of its own.
    e.SetSelectionBounds(7, 1, 7, 1);
    form.Action("btnNumbering")->trigger();
    EXPECT_EQ(form.Style().ListStyles()->Count(), 2);  // d's list is the paragraph before
}

// The status bar: line and column of the caret, "Modified" after a change; the edit actions
// follow the selection; the zoom box.
TEST(AppFormatting, StatusBarAndEditActions) {
    TWindowFixture w;
    TForm1& form = w.Make();
    TRodoVudaEdit& e = form.Editor();
    FcSetParas(form, {"first", "second", "third line"});
    e.SetSelectionBounds(0, 1, 0, 1);
    EXPECT_EQ(U8(form.InfoLabel()), "Line: 1 Column: 1");
    e.SetSelectionBounds(2, 5, 2, 5);
    EXPECT_EQ(U8(form.InfoLabel()), "Line: 3 Column: 5");
    e.SetSelectionBounds(1, 7, 1, 7);
    EXPECT_EQ(U8(form.InfoLabel()), "Line: 2 Column: 7");
    EXPECT_EQ(U8(form.ModifiedLabel()), "");
    EXPECT_FALSE(form.Action("actCopy")->isEnabled());
    EXPECT_FALSE(form.Action("actCut")->isEnabled());
    e.SetSelectionBounds(1, 1, 1, 4);
    EXPECT_TRUE(form.Action("actCopy")->isEnabled());
    EXPECT_TRUE(form.Action("actCut")->isEnabled());
    EXPECT_TRUE(form.Action("actDelete")->isEnabled());
    form.Action("actBold")->trigger();
    EXPECT_EQ(U8(form.ModifiedLabel()), "Modified");
    EXPECT_TRUE(form.Action("actUndo")->isEnabled());
    form.cmbZoomChange(u"300%");
    EXPECT_EQ(e.ZoomPercent(), 300.f);
    form.cmbZoomChange(u"50%");
    EXPECT_EQ(e.ZoomPercent(), 50.f);
}

namespace {

// The paragraphs of a document and of its tables' cells, in document order, each as
// "<align>/<left indent>[/bg<colour>]", joined by " "; a table's cells are in "{...}", cells
// separated by "/".
std::string FcParaLooks(TCustomRVData* D, TRVStyle& St) {
    std::string r;
    char buf[32];
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        TCustomRVItemInfo* item = D->GetItem(i);
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(item)) {
            r += " {";
            bool first = true;
            for (Integer row = 0; row < t->RowCount(); ++row)
                for (Integer c = 0; c < t->Rows()->Get(row)->Count(); ++c)
                    if (TRVTableCellData* cell = t->Rows()->Get(row)->Get(c)) {
                        if (!first) r += " /";
                        first = false;
                        r += FcParaLooks(cell->GetRVData(), St);
                    }
            r += " }";
            continue;
        }
        if (!D->IsParaStart(i)) continue;
        const TParaInfo* p = St.ParaStyles()->GetItem(item->ParaNo);
        r += " " + std::to_string(int(p->Alignment())) + "/" + std::to_string(p->LeftIndent());
        if (p->Background()->Color()) {
            std::snprintf(buf, sizeof buf, "/bg%08X", unsigned(p->Background()->Color()));
            r += buf;
        }
    }
    return r;
}

// "before", a 2 x 2 table whose last cell holds a nested 2 x 1 table with a paragraph before it,
// "after"; a paragraph of text in every other cell.
void FcSetTables(TForm1& Form) {
    TRodoVudaEdit& e = Form.Editor();
    e.Clear();
    TCustomRVData* data = e.RVData.get();
    data->AddNL(u"before", 0, 0);
    TRVTableItemInfo* table = RVCreateTableItem(data, 2, 2);
    const char16_t* texts[] = {u"a", u"b", u"c", u"d"};
    for (Integer r = 0; r < 2; ++r)
        for (Integer c = 0; c < 2; ++c) {
            TRVTableCellData* cell = table->Rows()->Get(r)->Get(c);
            cell->Clear();
            cell->AddNL(texts[r * 2 + c], 0, 0);
            if (r == 1 && c == 1) {
                TRVTableItemInfo* nested = RVCreateTableItem(cell, 2, 1);
                for (Integer n = 0; n < 2; ++n) {
                    TRVTableCellData* inner = nested->Rows()->Get(n)->Get(0);
                    inner->Clear();
                    inner->AddNL(n == 0 ? u"inner one" : u"inner two", 0, 0);
                }
                cell->AddItem(u"", nested);
            }
        }
    data->AddItem(u"", table);
    data->AddNL(u"after", 0, 0);
    e.Format();
}

}  // namespace

// Paragraph Color, the alignments and the indents over selections that hold a table (with a
// nested table in a cell) and text around it: every paragraph of the selection takes the
// command, those outside it keep their look, and one Undo gives the document back as it was.
TEST(AppFormatting, ParagraphCommandsConvertTablesInTheSelection) {
    const std::string plain = " 0/0 { 0/0 / 0/0 / 0/0 / 0/0 { 0/0 / 0/0 } } 0/0";
    const struct {
        const char* Action;
        TRVColor Color;  // answered by the colour popup
        const char* Look;
    } cases[] = {
        {"btnParaColor", 0xFFFFFF00u, "0/0/bgFFFFFF00"},
        {"actParaRight", 0, "1/0"},
        {"actParaCenter", 0, "2/0"},
        {"actParaJustify", 0, "3/0"},
        {"actIndentInc", 0, "0/300"},
    };
    // Whole paragraphs (from "before" to "after"), and from inside "before" to inside "after".
    const struct {
        Integer StartOffs, EndOffs;
    } selections[] = {{1, 6}, {3, 2}};
    for (const auto& c : cases)
        for (const auto& s : selections) {
            SCOPED_TRACE(std::string(c.Action) + " from offset " + std::to_string(s.StartOffs));
            TWindowFixture w;
            TForm1& form = w.Make();
            TRodoVudaEdit& e = form.Editor();
            FcSetTables(form);
            TCustomRVData* data = e.RVData.get();
            ASSERT_EQ(FcParaLooks(data, form.Style()), plain);
            e.SetSelectionBounds(0, s.StartOffs, 2, s.EndOffs);
            if (c.Color) w.Dialogs->ColorAnswers.push_back(c.Color);
            form.Action(c.Action)->trigger();
            std::string all = plain;
            for (size_t at = all.find("0/0"); at != std::string::npos; at = all.find("0/0", at + 1))
                all.replace(at, 3, c.Look);
            EXPECT_EQ(FcParaLooks(data, form.Style()), all);
            e.Undo();
            EXPECT_EQ(FcParaLooks(data, form.Style()), plain) << "after one Undo";
            e.Redo();
            EXPECT_EQ(FcParaLooks(data, form.Style()), all) << "after Redo";
        }
    // Decreasing the indent takes every paragraph back from an increase.
    TWindowFixture w;
    TForm1& form = w.Make();
    TRodoVudaEdit& e = form.Editor();
    FcSetTables(form);
    e.SelectAll();
    form.Action("actIndentInc")->trigger();
    form.Action("actIndentInc")->trigger();
    form.Action("actIndentDec")->trigger();
    std::string once = plain;
    for (size_t at = once.find("0/0"); at != std::string::npos; at = once.find("0/0", at + 1)) once.replace(at, 3, "0/300");
    EXPECT_EQ(FcParaLooks(e.RVData.get(), form.Style()), once);
    e.Undo();
    std::string twice = plain;
    for (size_t at = twice.find("0/0"); at != std::string::npos; at = twice.find("0/0", at + 1))
        twice.replace(at, 3, "0/600");
    EXPECT_EQ(FcParaLooks(e.RVData.get(), form.Style()), twice);
}

// Paragraph Color over a selection that holds a table, saved as RTF and as DOCX and read back:
// the paragraphs of the cells and of the nested table keep their colour as those around them do.
TEST(AppFormatting, ParagraphColorOfCellsIsSavedAndReadBack) {
    const std::string coloured =
        " 0/0/bgFFFFFF00 { 0/0/bgFFFFFF00 / 0/0/bgFFFFFF00 / 0/0/bgFFFFFF00 / 0/0/bgFFFFFF00 { 0/0/bgFFFFFF00 /"
        " 0/0/bgFFFFFF00 } } 0/0/bgFFFFFF00";
    for (const char* ext : {".rtf", ".docx"}) {
        SCOPED_TRACE(ext);
        TWindowFixture w;
        TForm1& form = w.Make();
        TRodoVudaEdit& e = form.Editor();
        FcSetTables(form);
        e.SelectAll();
        w.Dialogs->ColorAnswers.push_back(0xFFFFFF00u);
        form.Action("btnParaColor")->trigger();
        ASSERT_EQ(FcParaLooks(e.RVData.get(), form.Style()), coloured);
        QTemporaryDir dir;
        const String file = rtl::FromQString(dir.filePath(QStringLiteral("colours") + QString::fromLatin1(ext)));
        const bool rtf = std::string(ext) == ".rtf";
        ASSERT_TRUE(rtf ? e.SaveRTF(file, false) : e.SaveDocX(file, false));
        TRVStyle style;
        rvtest::TRVTestRootData doc(&style);
        TRVRTFReaderProperties props(&doc);
        doc.RTFProperties = &props;
        ASSERT_TRUE(rtf ? doc.LoadRTF(file) : doc.LoadDocX(file));
        // A DOCX cell ends with a paragraph: the one written after the nested table comes back
        // (empty, with no colour of its own).
        std::string want = coloured;
        if (!rtf) want.replace(want.find("} }"), 3, "} 0/0 }");
        EXPECT_EQ(FcParaLooks(&doc, style), want);
    }
}
