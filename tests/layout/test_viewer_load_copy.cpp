// Copying the viewer control's selection to the clipboard: the RVF payload's length prefix, the
// formats of Copy, the choice of CopyDef by the rvoAutoCopy* options, copies without a selection,
// a copy that fails keeping the user's clipboard, and no RTF offered for a selection the RTF
// writer writes nothing of.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RootDataTestUtil.h"
#include "document/fmxRVItemBreaks.h"
#include "layout/fmxRVClipboardWinFM.h"
#include "fmx/Clipboard.h"

using namespace rootdatatest;

namespace {

class ViewerCopy : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        V->AddNL(u"Hello \u4e2d world", 0, 0);
        V->AddNL(u"Second", 0, 0);
        V->Format();
        UserClipboard();
    }
    void TearDown() override {
        fmx::SetClipboardContent({});
        ViewerTest::TearDown();
    }
    static void UserClipboard() {
        fmx::TClipboardContent c;
        c.Set(fmx::ClipboardTextFormat, "user");
        ASSERT_TRUE(fmx::SetClipboardContent(c));
    }
    static std::string PlatformText() {
        std::string s;
        if (!fmx::GetClipboardData(fmx::ClipboardTextFormat, s)) return "<none>";
        return s;
    }
    void SelectFirstWords() { V->RVData->SetSelectionBounds(0, 1, 0, 10); }  // "Hello 中 w"
};

// An item with a selection inside it, of which the RTF writer writes nothing (of such selections
// it writes only a table's cells).
class TCopyInnerSelectedItem : public TRVTabItemInfo {
public:
    explicit TCopyInnerSelectedItem(TCustomRVData* D) : TRVTabItemInfo(D) {}
    RV_ITEM_CLASS(TCopyInnerSelectedItem)
    bool PartiallySelected() const override { return true; }
};

TEST_F(ViewerCopy, NoRTFIsOfferedForASelectionTheRTFWriterWritesNothingOf) {
    auto* item = new TCopyInnerSelectedItem(V->RVData.get());
    item->ParaNo = 0;
    V->AddItem(u"", item);
    V->Format();
    V->RVData->SetPartialSelectedItem(item);
    for (const bool byOptions : {false, true}) {
        SCOPED_TRACE(byOptions ? "CopyDef" : "Copy");
        UserClipboard();
        if (byOptions) {
            V->SetOptions({rvoAutoCopyRVF, rvoAutoCopyRTF});
            EXPECT_TRUE(V->CopyDef());
        } else {
            V->Copy();
        }
        EXPECT_TRUE(RVClipboardHasRVF());
        EXPECT_FALSE(RVClipboard()->HasFormat(RVClipboard()->GetFormatId(rvcbfRTF)));
    }
}

TEST_F(ViewerCopy, RVFPayloadStartsWithTheLengthOfTheRest) {
    V->RVData->SelectAll();
    V->CopyRVF();
    auto s = RVGetClipboardStream(rvcbfRVF);
    ASSERT_TRUE(s);
    ASSERT_GT(s->Size(), 4);
    const auto* p = static_cast<const unsigned char*>(s->Memory());
    const uint32_t n = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
    EXPECT_EQ(n, s->Size() - 4);
    // The rest is the RVF of the selection.
    rtl::TMemoryStream rvf;
    rvf.WriteBuffer(p + 4, n);
    rvf.SetPosition(0);
    TRodoVuda w;
    w.SetStyle(Style.get());
    ASSERT_TRUE(w.LoadRVFFromStream(&rvf));
    ASSERT_EQ(w.ItemCount(), 2);
    EXPECT_EQ(w.GetItemText(0), u"Hello \u4e2d world");
    EXPECT_EQ(w.GetItemText(1), u"Second");
    // CopyRVF put nothing else.
    EXPECT_FALSE(RVClipboardHasTextW());
}

TEST_F(ViewerCopy, CopyPutsRVFAndUnicodeText) {
    int copies = 0;
    V->OnCopy() = [&](rtl::TObject*) { ++copies; };
    SelectFirstWords();
    V->Copy();
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(RVClipboardHasRVF());
    TRVUnicodeString s;
    ASSERT_TRUE(RVGetClipboardStringW(s, rvcbfTextW));
    EXPECT_EQ(s, u"Hello \u4e2d w");
    EXPECT_FALSE(RVClipboardHasImage());
    EXPECT_FALSE(RVClipboardHasGraphic());
}

TEST_F(ViewerCopy, NothingSelectedLeavesTheClipboard) {
    int copies = 0;
    V->OnCopy() = [&](rtl::TObject*) { ++copies; };
    V->Copy();
    V->CopyTextW();
    V->CopyRVF();
    EXPECT_FALSE(V->CopyImage());
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(PlatformText(), "user");
    // CopyDef still answers whether formats were asked for.
    V->SetOptions({rvoAutoCopyUnicodeText});
    EXPECT_TRUE(V->CopyDef());
    EXPECT_EQ(PlatformText(), "user");
}

TEST_F(ViewerCopy, CopyDefOptionTable) {
    struct Case {
        const char* name;
        TRVOptions options;
        bool onCopy;
        bool result;
        std::string text;  // the platform's text after the copy
        bool rvf;
        int copies;
    };
    const Case cases[] = {
        {"text and unicode: unicode only", {rvoAutoCopyText, rvoAutoCopyUnicodeText}, false, true,
            "Hello \xE4\xB8\xAD w", false, 0},
        {"8-bit text only", {rvoAutoCopyText}, false, true, "Hello ? w", false, 0},
        {"rvf only", {rvoAutoCopyRVF}, false, true, "<none>", true, 0},
        {"image only on text: emptied", {rvoAutoCopyImage}, false, true, "<none>", false, 0},
        {"no option, OnCopy assigned", {}, true, true, "<none>", false, 1},
        {"no option at all", {}, false, false, "user", false, 0},
        {"rvf and unicode", {rvoAutoCopyRVF, rvoAutoCopyUnicodeText}, true, true, "Hello \xE4\xB8\xAD w", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserClipboard();
        int copies = 0;
        V->OnCopy() = c.onCopy ? rtl::TNotifyEvent([&](rtl::TObject*) { ++copies; }) : rtl::TNotifyEvent();
        V->SetOptions(c.options);
        SelectFirstWords();
        EXPECT_EQ(V->CopyDef(), c.result);
        EXPECT_EQ(PlatformText(), c.text);
        EXPECT_EQ(RVClipboardHasRVF(), c.rvf);
        EXPECT_EQ(copies, c.copies);
    }
}

TEST_F(ViewerCopy, FailedCopyKeepsTheUsersClipboard) {
    V->OnCopy() = [](rtl::TObject*) { throw rtl::Exception(u"handler failed"); };
    SelectFirstWords();
    EXPECT_THROW(V->Copy(), rtl::Exception);
    EXPECT_EQ(RVClipboard()->OpenCount(), 0);
    EXPECT_EQ(PlatformText(), "user");
    EXPECT_FALSE(RVClipboardHasRVF());
}

TEST_F(ViewerCopy, CopyTextAndMarkdown) {
    SelectFirstWords();
    V->CopyTextA();
    EXPECT_EQ(PlatformText(), "Hello ? w");
    V->CopyText();
    EXPECT_EQ(PlatformText(), "Hello \xE4\xB8\xAD w");
    V->CopyMarkdown();
    TRVUnicodeString md;
    ASSERT_TRUE(RVGetClipboardStringW(md, rvcbfTextW));
    EXPECT_EQ(md, V->RVData->GetSelMarkdown());
    // CopyRTF puts a complete RTF document of the selection.
    V->CopyRTF();
    EXPECT_TRUE(RVClipboardHasRTF());
}

}  // namespace
