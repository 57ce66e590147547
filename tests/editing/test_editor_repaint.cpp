// What an edit asks to repaint. A real editor with real fonts is painted whole; then keys are
// typed, and after each one only the parts of the control the editor asked to repaint are
// painted again over the image before it, as a window does. That image must equal a full
// repaint of the new state pixel for pixel: the request covers every line whose look changed,
// the lines below that moved included. Images go to build/editing/ for a look.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <memory>
#include <string>

#include "document/fmxRVMarker.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Canvas.h"
#include "fmx/GraphicsQt.h"
#include "foundation/fmxRVGrInFM.h"
#include "style/fmxRVStyle.h"

namespace {

// What the editor asked to repaint since the last Clear: parts of the control, or all of it.
struct TRepaintRequests {
    QRegion Region;
    bool Whole = false;
    void Clear() {
        Region = QRegion();
        Whole = false;
    }
};
TRepaintRequests Requests;

// The framework's drawing interface, with the parts of the control it is asked to repaint noted.
class TNotingGI : public TRVFMXGraphicInterface {
public:
    void InvalidateRect(fmx::TControl* Control, const fmx::TRectF* R) override {
        if (R)
            Requests.Region += QRectF(R->Left, R->Top, R->Right - R->Left, R->Bottom - R->Top).toAlignedRect();
        else
            Requests.Whole = true;
        TRVFMXGraphicInterface::InvalidateRect(Control, R);
    }
};

std::unique_ptr<TRVGraphicInterface> MakeNotingGI() { return std::make_unique<TNotingGI>(); }

// The editor, with requests to repaint the whole control noted.
class TNotingEdit : public TRodoVudaEdit {
public:
    String ClassName() const override { return u"TNotingEdit"; }
    void Repaint() override {
        Requests.Whole = true;
        TRodoVudaEdit::Repaint();
    }
    TRVEditRVData* Data() const { return EditRVData(); }
};

constexpr int kWidth = 300, kHeight = 200;

class EditorRepaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool init = (fmxRVStyleInitialization(), true);
        (void)init;
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeNotingGI);
        Style = std::make_unique<TRVStyle>();
        TRVGraphicInterface* gi = Style->GraphicInterface();  // made on first use, of the class set
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(dynamic_cast<TNotingGI*>(gi), nullptr);
        while (Style->TextStyles()->Count() < 1) Style->TextStyles()->Add();
        while (Style->ParaStyles()->Count() < 1) Style->ParaStyles()->Add();
        Style->TextStyles()->GetItem(0)->SetSize(12);
        Measure = QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        MeasureCanvas = std::make_unique<fmx::TCanvas>(&Measure, fmx::ckImage);
        E = std::make_unique<TNotingEdit>();
        E->SetBounds(0, 0, kWidth, kHeight);
        E->SetStyle(Style.get());
        E->SetTempCanvas(MeasureCanvas.get());
    }
    void TearDown() override {
        if (E) E->SetTempCanvas(nullptr);
        E.reset();
        Style.reset();
    }
    // Paints the control and then its document area over it, as their widgets do, on Image,
    // only inside Clip.
    void PaintInto(QImage& Image, const QRegion& Clip) {
        QPainter painter(&Image);
        painter.setClipRegion(Clip);
        // The window erases the part first (the document's default colour is transparent).
        painter.fillRect(QRect(0, 0, kWidth, kHeight), Qt::white);
        fmx::TCanvas canvas(&painter, fmx::ckScreen);
        fmx::TControl* area = E->DocumentArea();
        area->SetTempCanvas(&canvas);
        E->SetTempCanvas(&canvas);
        E->Paint();
        area->Paint();
        area->SetTempCanvas(nullptr);
        E->SetTempCanvas(MeasureCanvas.get());
    }
    QImage PaintWhole() {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);  // anything the paint leaves shows
        PaintInto(image, QRegion(0, 0, kWidth, kHeight));
        return image;
    }
    // Presses a key (a character when Key is 0), then repaints what the editor asked for over
    // Shown and compares it with a full repaint.
    void PressAndCompare(QImage& Shown, Word Key, char16_t Char, const std::string& Name) {
        Requests.Clear();
        E->KeyDown(Key, Char, fmx::TShiftState{});
        if (Requests.Whole)
            PaintInto(Shown, QRegion(0, 0, kWidth, kHeight));
        else
            PaintInto(Shown, Requests.Region);
        const QImage whole = PaintWhole();
        const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/editing");
        QDir().mkpath(dir);
        if (Shown != whole) {
            Shown.save(dir + "/repaint_" + QString::fromStdString(Name) + "_incremental.png");
            whole.save(dir + "/repaint_" + QString::fromStdString(Name) + "_whole.png");
        }
        EXPECT_TRUE(Shown == whole) << Name << ": the repainted parts differ from a full repaint";
        Shown = whole;
    }
    void Caret(Integer ItemNo, Integer Offs) {
        E->Data()->SetSelectionBounds(ItemNo, Offs, ItemNo, Offs);
        E->Data()->DoOnSelection(false);
    }
    void Type(QImage& Shown, const std::u16string& Text, const std::string& Name) {
        for (size_t i = 0; i < Text.size(); ++i) PressAndCompare(Shown, 0, Text[i], Name + std::to_string(i));
    }

    std::unique_ptr<TRVStyle> Style;
    QImage Measure;
    std::unique_ptr<fmx::TCanvas> MeasureCanvas;
    std::unique_ptr<TNotingEdit> E;
};

TEST_F(EditorRepaintTest, TypingInAWrappedLineRepaintsEverythingThatChanged) {
    E->AddNL(u"The quick brown fox jumps over the lazy dog and keeps running through the long grass of "
             u"the meadow until the evening comes.",
        0, 0);
    E->AddNL(u"A paragraph below that moves when the first one grows.", 0, 0);
    E->Format();
    ASSERT_GE(E->Data()->DrawItems->Count(), 4) << "the first paragraph wraps";
    QImage shown = PaintWhole();
    shown.save(QStringLiteral(RV_TEST_DATA_DIR "/../../build/editing/repaint_wrapped_before.png"));
    // Into the first line: words move over to the next lines, and at last a line is added and
    // the paragraph below moves down.
    Caret(0, 5);
    Type(shown, u"very very very ", "wrapped");
    // Backspaces take it back: lines go and what follows moves up.
    for (int i = 0; i < 6; ++i) PressAndCompare(shown, fmx::vkBack, 0, "back" + std::to_string(i));
    shown.save(QStringLiteral(RV_TEST_DATA_DIR "/../../build/editing/repaint_wrapped_after.png"));
}

TEST_F(EditorRepaintTest, TypingIntoANewListItemRepaintsEverythingThatChanged) {
    TRVListInfo* list = Style->ListStyles()->Add();
    list->Levels()->Add()->SetListType(rvlstBullet);
    TRVEditRVData* data = E->Data();
    for (const char16_t* text : {u"one", u"two"}) {
        auto* marker = new TRVMarkerItemInfo(data, 0, 0, 1, false);
        marker->ParaNo = 0;
        data->AddItem(u"", marker);
        data->AddMarkerInList(data->ItemCount() - 1);
        E->AddNL(text, 0, -1);
    }
    E->AddNL(u"After the list.", 0, 0);
    E->Format();
    QImage shown = PaintWhole();
    // At the end of "two": Enter makes a new item, then typing fills it.
    Caret(3, 4);
    PressAndCompare(shown, fmx::vkReturn, 0, "enter");
    Type(shown, u"three", "item");
    shown.save(QStringLiteral(RV_TEST_DATA_DIR "/../../build/editing/repaint_list_after.png"));
}

}  // namespace
