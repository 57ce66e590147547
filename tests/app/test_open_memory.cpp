// An open that runs out of memory says so ("not enough memory") instead of blaming the file, and
// leaves the window as it was: its document, file name, title, "Modified" and undo history, or
// the new document of a new window. Memory is made to run out by faults the tests inject where
// the program allocates (a reader's item, the progress of a long text, the layout's event), not
// by exhausting the machine. A text file of one line of megabytes opens as one paragraph.
#include <gtest/gtest.h>

#include <QAction>
#include <new>
#include <string>
#include <utility>

#include "AppTestUtil.h"
#include "document/fmxRVItem.h"
#include "rtl/Failures.h"

using namespace apptest;

namespace {

// An item whose record, when read while MemRaising is set, runs out of memory: standing in for
// any allocation of a reader that fails.
bool MemRaising = false;

class TMemRaisingItem : public TCustomRVItemInfo {
public:
    explicit TMemRaisingItem(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = -87; }
    RV_ITEM_CLASS(TMemRaisingItem)
    bool ReadRVFHeaderTail(const char*& P, TCustomRVData* RVData, bool UTF8Strings, bool& AssStyleNameUsed) override {
        if (MemRaising) throw std::bad_alloc();
        return TCustomRVItemInfo::ReadRVFHeaderTail(P, RVData, UTF8Strings, AssStyleNameUsed);
    }
};

struct TMemRaisingKind {
    TMemRaisingKind() { RVRegisterItemClass(-87, RVItemClassOf<TMemRaisingItem>()); }
    ~TMemRaisingKind() {
        RVUnregisterItemClass(RVItemClassOf<TMemRaisingItem>());
        MemRaising = false;
    }
};

// What a user sees of the window: its text, file, title, "Modified" and whether Undo is offered.
struct TMemWindowState {
    std::string Text, File, Title, Modified;
    bool CanUndo = false;
    bool operator==(const TMemWindowState&) const = default;
};

TMemWindowState MemStateOf(TForm1& Form) {
    return {DocText(Form.Editor()), U8(Form.FileName()), Form.windowTitle().toStdString(), U8(Form.ModifiedLabel()),
        Form.Action("actUndo")->isEnabled()};
}

// A window holding the RTF file it opened, typed into since: modified, with something to undo.
TForm1& MemWindowWithDocument(TWindowFixture& W) {
    TForm1& form = W.Make();
    const String before = W.Folders.Path("before.rtf");
    WriteBytes(before, "{\\rtf1\\ansi earlier text\\par}");
    form.DosyaAc(before);
    EXPECT_TRUE(W.Dialogs->Errors.empty());
    form.Editor().SetSelectionBounds(0, 0, 0, 0);
    W.Type("typed ");
    W.Dialogs->ConfirmAnswers.push_back(mrNo);  // "Save file now?" before the open
    return form;
}

}  // namespace

TEST(AppOpenMemory, AReaderOutOfMemoryIsToldAndLeavesTheWindowAsItWas) {
    TMemRaisingKind kind;
    // An RVF document whose second item runs out of memory when it is read: a text item
    // "abc" and the raising item.
    const std::string rvf = "-8 1 3 2\r\n-9 1 0 0 0 0 13\r\n96\r\n0 1 0 8 3 0\r\n610062006300\r\n-87 0 0 0 0 0 1\r\n";
    for (bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "a new window" : "a window with a document");
        TWindowFixture w;
        TForm1& form = fresh ? w.Make() : MemWindowWithDocument(w);
        const TMemWindowState before = MemStateOf(form);
        const String file = w.Folders.Path("large.rvf");
        WriteBytes(file, rvf);
        MemRaising = true;
        form.DosyaAc(file);
        MemRaising = false;
        ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
        EXPECT_EQ(w.Dialogs->Errors[0], "Cannot open large.rvf: not enough memory.");
        EXPECT_EQ(MemStateOf(form), before);
        if (!fresh) {
            form.Action("actUndo")->trigger();
            EXPECT_EQ(DocText(form.Editor()), "earlier text");
        }
        // The same file opens when there is memory for it.
        w.Dialogs->ConfirmAnswers.push_back(mrNo);
        form.DosyaAc(file);
        EXPECT_EQ(w.Dialogs->Errors.size(), 1u);
        EXPECT_EQ(DocText(form.Editor()), "abc|");
    }
}

TEST(AppOpenMemory, AnOtherFailureIsNotToldAsMemory) {
    // The count of memory failures is taken around each reading: a damaged file after a memory
    // failure is still a damaged file.
    TMemRaisingKind kind;
    TWindowFixture w;
    TForm1& form = w.Make();
    const unsigned long failures = rtl::OutOfMemoryFailures();
    try {
        throw std::bad_alloc();
    } catch (...) {
        rtl::InputFailureOnly();
    }
    EXPECT_EQ(rtl::OutOfMemoryFailures(), failures + 1);
    const String file = w.Folders.Path("cut.rtf");
    WriteBytes(file, "{\\rtf1\\ansi\\pard text\\par {\\i cut");
    form.DosyaAc(file);
    ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
    EXPECT_EQ(w.Dialogs->Errors[0], "Cannot open cut.rtf: the file is damaged.");
}

TEST(AppOpenMemory, ALongTextOutOfMemoryInANewWindowLeavesTheNewDocument) {
    // A text file of one line of 1.2 million characters, read straight into a new window's
    // document: the text runs out of memory while it is added (its progress is reported).
    TWindowFixture w;
    TForm1& form = w.Make();
    const TMemWindowState before = MemStateOf(form);
    const String file = w.Folders.Path("line.txt");
    std::string line;
    while (line.size() < 1200000) line += "word ";
    WriteBytes(file, line);
    bool raised = false;
    form.Editor().OnProgress() = [&](TRVLongOperation, TRVProgressStage Stage, Byte) {
        if (Stage == rvpstgStarting && !raised) {
            raised = true;
            throw std::bad_alloc();
        }
    };
    form.DosyaAc(file);
    EXPECT_TRUE(raised);
    ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
    EXPECT_EQ(w.Dialogs->Errors[0], "Cannot open line.txt: not enough memory.");
    EXPECT_EQ(MemStateOf(form), before);
    EXPECT_EQ(form.Editor().ItemCount(), 1);

    // With memory for it: one paragraph, the whole line.
    form.DosyaAc(file);
    EXPECT_EQ(w.Dialogs->Errors.size(), 1u);
    ASSERT_EQ(form.Editor().ItemCount(), 1);
    EXPECT_EQ(form.Editor().GetItemText(0).size(), line.size());
    EXPECT_EQ(form.windowTitle().toStdString(), "line.txt - Brovell - Scrivolt");
}

TEST(AppOpenMemory, ALayoutOutOfMemoryIsToldAndLeavesANewDocument) {
    // The document is read, and its layout runs out of memory: the window says so and holds a
    // new document, never a document it could not lay out.
    TWindowFixture w;
    TForm1& form = w.Make();
    const TMemWindowState before = MemStateOf(form);
    const String file = w.Folders.Path("laid.txt");
    WriteBytes(file, "some text\nmore text\n");
    bool armed = true;
    form.Editor().OnAfterFormatting() = [&](TCustomRVData*, Integer, Integer) {
        if (std::exchange(armed, false)) throw std::bad_alloc();
    };
    form.DosyaAc(file);
    ASSERT_EQ(w.Dialogs->Errors.size(), 1u);
    EXPECT_EQ(w.Dialogs->Errors[0], "Cannot open laid.txt: not enough memory.");
    EXPECT_EQ(MemStateOf(form), before);
}
