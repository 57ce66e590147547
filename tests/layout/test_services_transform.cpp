// The canvas transformation of rotated and vertically aligned documents: PrepareTransform,
// DoPrepareTransform and RestoreTransform over the recording drawing interface.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/fmxRVDrawFuncs.h"
#include "layout/fmxCRVFData.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestGraphicInterface.h"

using rvtest::TRVTestFormattedData;
using rvtest::TRVTestNestedFormattedData;

namespace {

// The recording interface, also logging mode switches and reading the transform back.
class TModeLoggingGI : public TRVTestGraphicInterface {
public:
    // The entry is logged before forwarding and on every call, even when the mode does not change,
    // so the tests see how often and in what order the mode is switched between the
    // SetWorldTransform entries.
    bool SetGraphicsMode(TRVFMXCanvas* RVCanvas, bool Advanced) override {
        Log.push_back(std::string("SetGraphicsMode ") + (Advanced ? "advanced" : "normal"));
        return TRVTestGraphicInterface::SetGraphicsMode(RVCanvas, Advanced);
    }
    // Reads the transform back without a canvas, so it relies on the recording interface answering
    // for a null one. The tests compare the result with what was set through Cv().
    fmx::TMatrix Current() {
        fmx::TMatrix m;
        GetWorldTransform(nullptr, m);
        return m;
    }
};

std::unique_ptr<TRVGraphicInterface> ServicesTransformMakeGI() { return std::make_unique<TModeLoggingGI>(); }

// A document with settable scroll offsets and vertical alignment.
struct TTransformDoc : TRVTestFormattedData {
    TRVVerticalAlign VAlign = rvveraTop;
    TRVCoord HOffs = 0, VOffs = 0;
    TRVVerticalAlign GetVerticalAlign() override { return VAlign; }
    TRVCoord GetHOffs() override { return HOffs; }
    TRVCoord GetVOffs() override { return VOffs; }
};

// The same settable alignment and offsets for a document nested in ARoot. Keeping them apart from
// the root's values lets a test tell whose settings reached the matrix.
struct TNested : TRVTestNestedFormattedData {
    explicit TNested(TRVTestFormattedData* ARoot) : TRVTestNestedFormattedData(ARoot) {}
    TRVVerticalAlign VAlign = rvveraTop;
    TRVCoord HOffs = 0, VOffs = 0;
    TRVVerticalAlign GetVerticalAlign() override { return VAlign; }
    TRVCoord GetHOffs() override { return HOffs; }
    TRVCoord GetVOffs() override { return VOffs; }
};

// Formats a number for comparison with the log. std::to_string gives six decimals: "400.000000" is
// trimmed to "400." and then "400", the point protecting the zeros before it. A negative zero,
// which rotation matrices readily produce, comes out as "0".
std::string Num(float V) {
    std::string s = std::to_string(V);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// The order m11, m12, m21, m22, m31, m32 has to match the text of the interface's
// SetWorldTransform entries, since the two are compared as strings.
std::string MatrixText(const fmx::TMatrix& M) {
    return Num(M.m11) + "," + Num(M.m12) + "," + Num(M.m21) + "," + Num(M.m22) + "," + Num(M.m31) + "," + Num(M.m32);
}

// Only the translation row is set; the rest stays as a new TMatrix has it, which is the identity.
// Translation(10, 20) therefore reads 1,0,0,1,10,20 in the log.
fmx::TMatrix Translation(float DX, float DY) {
    fmx::TMatrix m;
    m.m31 = DX;
    m.m32 = DY;
    return m;
}

class Transform : public ::testing::Test {
protected:
    // The factory must be switched before the document's style sheet is asked for its drawing
    // interface, and is reset straight afterwards so that later tests do not get the logging
    // class. The cast gives null if another interface was created, which the assertion turns into
    // a failure before any test body runs.
    void SetUp() override {
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(ServicesTransformMakeGI);
        Doc = std::make_unique<TTransformDoc>();
        GI = dynamic_cast<TModeLoggingGI*>(Doc->GetRVStyle()->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        // A document 100 high in an area 300 high leaves 200 free, so top and bottom alignment
        // give clearly different matrices.
        Doc->Width = 400;
        Doc->Height = 300;
        Doc->DocumentHeight = 100;
    }
    TRVFMXCanvas* Cv() { return TRVTestGraphicInterface::FakeCanvas(0); }

    std::unique_ptr<TTransformDoc> Doc;
    // Borrowed from the document's style sheet; the fixture does not delete it.
    TModeLoggingGI* GI = nullptr;
};

}  // namespace

// Without rotation neither the vertical alignment nor the extra offsets 5 and 7 may touch the
// canvas, whichever base is asked for. The log must stay empty over both calls, as the restore has
// nothing to undo.
TEST_F(Transform, UnrotatedRootLeavesTheCanvasAlone) {
    for (TRVTransformBase base : {rvtrbLocal, rvtrbRoot, rvtrbAbsRoot, rvtrbRecursive, rvtrbInplaceBackground}) {
        for (TRVVerticalAlign align : {rvveraTop, rvveraMiddle, rvveraBottom}) {
            Doc->VAlign = align;
            TRVStoreDocTransform old;
            old.Used = true;  // written, not kept
            Doc->PrepareTransform(Cv(), old, 5, 7, base, -1);
            EXPECT_FALSE(old.Used) << int(base) << " " << int(align);
            Doc->RestoreTransform(Cv(), old);
            EXPECT_EQ(GI->LogText(), "") << int(base) << " " << int(align);
            EXPECT_FALSE(GI->IsAdvancedGraphicsMode(Cv()));
            EXPECT_EQ(GI->Current(), fmx::TMatrix{});
        }
    }
}

// Each rotation maps document points the way the coordinate conversions of rotated documents
// describe them: 90: (W - Y, X); 180: (W - X, H - Y); 270: (Y, H - X).
TEST_F(Transform, RotatedRootSetsAndRestoresTheTransform) {
    // Points are row vectors: x' = x*m11 + y*m21 + m31 and y' = x*m12 + y*m22 + m32. For 90
    // degrees, (30, 10) gives x' = -10 + 400 = 390 and y' = 30.
    const struct {
        TRVDocRotation Rotation;
        const char* Matrix;
        float X, Y;  // where the document point (30, 10) lands
    } cases[] = {
        {rvrot90, "0,1,-1,0,400,0", 390, 30},
        {rvrot180, "-1,0,0,-1,400,300", 370, 290},
        {rvrot270, "0,-1,1,0,0,300", 10, 270},
    };
    for (const auto& c : cases) {
        GI->ClearLog();
        Doc->Rotation = c.Rotation;
        TRVStoreDocTransform old;
        Doc->PrepareTransform(Cv(), old, 0, 0, rvtrbRoot, -1);
        EXPECT_TRUE(old.Used);
        EXPECT_FALSE(old.AdvancedMode);
        // Advanced mode has to be on before the transform is set. The restore below runs in
        // reverse: the old transform first, then the mode.
        EXPECT_EQ(GI->LogText(),
            "SetGraphicsMode advanced\n"
            "SetWorldTransform " +
                std::string(c.Matrix) + "\n")
            << int(c.Rotation);
        // Checks the matrix by its effect as well as by its text, so a wrong multiplication
        // convention would show up here.
        const fmx::TPointF p = fmx::TransformPoint(fmx::TPointF{30, 10}, GI->Current());
        EXPECT_FLOAT_EQ(p.X, c.X) << int(c.Rotation);
        EXPECT_FLOAT_EQ(p.Y, c.Y) << int(c.Rotation);

        GI->ClearLog();
        Doc->RestoreTransform(Cv(), old);
        EXPECT_EQ(GI->LogText(),
            "SetWorldTransform 1,0,0,1,0,0\n"
            "SetGraphicsMode normal\n");
        EXPECT_FALSE(GI->IsAdvancedGraphicsMode(Cv()));
        EXPECT_EQ(GI->Current(), fmx::TMatrix{});
    }
}

// With advanced mode already on, the restore must write back the saved matrix and leave the mode
// alone; hence the single log entry at the end.
TEST_F(Transform, AdvancedCanvasKeepsItsTransformAndMode) {
    GI->SetGraphicsMode(Cv(), true);
    const fmx::TMatrix before = Translation(10, 20);
    GI->SetWorldTransform(Cv(), before);
    GI->ClearLog();
    Doc->Rotation = rvrot90;
    TRVStoreDocTransform old;
    Doc->PrepareTransform(Cv(), old, 0, 0, rvtrbRoot, -1);
    EXPECT_TRUE(old.Used);
    EXPECT_TRUE(old.AdvancedMode);
    EXPECT_EQ(old.XForm, before);
    // The rotation is combined with what was there: rotate first, then the old translation.
    const fmx::TPointF p = fmx::TransformPoint(fmx::TPointF{30, 10}, GI->Current());
    // (30, 10) is rotated to (390, 30) and then moved to (400, 50). In the opposite order it would
    // first become (40, 30) and land at (370, 40).
    EXPECT_FLOAT_EQ(p.X, 390 + 10);
    EXPECT_FLOAT_EQ(p.Y, 30 + 20);

    GI->ClearLog();
    Doc->RestoreTransform(Cv(), old);
    EXPECT_EQ(GI->LogText(), "SetWorldTransform 1,0,0,1,10,20\n");
    EXPECT_TRUE(GI->IsAdvancedGraphicsMode(Cv()));
    EXPECT_EQ(GI->Current(), before);
}

// Used is left at its default while the other fields get recognisable values, so a restore that
// ignored Used would show in both the log and the matrix.
TEST_F(Transform, RestoreWithoutUseDoesNothing) {
    TRVStoreDocTransform old;
    old.AdvancedMode = true;
    old.XForm = Translation(1, 2);
    Doc->RestoreTransform(Cv(), old);
    EXPECT_EQ(GI->LogText(), "");
    EXPECT_EQ(GI->Current(), fmx::TMatrix{});
}

// DocHeight below 0 takes DocumentHeight; the vertical alignment comes from the document, the
// scroll offsets plus the extras move the drawing.
TEST_F(Transform, AlignmentDocumentHeightAndOffsetsReachTheMatrix) {
    Doc->Rotation = rvrot180;
    Doc->VAlign = rvveraBottom;
    Doc->HOffs = 3;
    Doc->VOffs = 4;
    TRVStoreDocTransform old;
    Doc->PrepareTransform(Cv(), old, 5, 6, rvtrbRoot, -1);
    fmx::TMatrix want;
    // The vertical offset comes before the horizontal one here, while PrepareTransform takes the
    // horizontal extra first: 4 + 6 is VOffs plus its extra, 3 + 5 is HOffs plus its own.
    RVMakeRotationMatrix(want, rvrot180, rvveraBottom, 100, 300, 400, 4 + 6, 3 + 5);
    EXPECT_EQ(GI->Current(), want);
    // Without offsets, a bottom-aligned 100 high document in 300: (X, Y) -> (W - X, H - Y - 200).
    Doc->RestoreTransform(Cv(), old);
    Doc->HOffs = Doc->VOffs = 0;
    // The previous transform had to be restored first: on a canvas still in advanced mode the new
    // matrix would be combined with the old one.
    Doc->PrepareTransform(Cv(), old, 0, 0, rvtrbRoot, -1);
    fmx::TPointF p = fmx::TransformPoint(fmx::TPointF{30, 10}, GI->Current());
    EXPECT_FLOAT_EQ(p.X, 370);
    EXPECT_FLOAT_EQ(p.Y, 90);
    Doc->RestoreTransform(Cv(), old);
    // An explicit DocHeight wins over DocumentHeight.
    Doc->PrepareTransform(Cv(), old, 0, 0, rvtrbRoot, 250);
    p = fmx::TransformPoint(fmx::TPointF{30, 10}, GI->Current());
    // The free space is now 300 - 250 = 50 instead of 200, so Y = 10 lands at 240.
    EXPECT_FLOAT_EQ(p.Y, 300 - 10 - 50);
    Doc->RestoreTransform(Cv(), old);
}

TEST_F(Transform, NestedDocumentsChooseTheirRotationByBase) {
    TNested cell(Doc.get());
    cell.Width = 100;
    cell.Height = 50;
    const struct {
        TRVDocRotation RootRotation, CellRotation;
        TRVTransformBase Base;
        bool Used;
    } cases[] = {
        // The cell's own rotation, relative to its root.
        {rvrotNone, rvrot90, rvtrbLocal, true},
        {rvrotNone, rvrot90, rvtrbRoot, true},
        // An unrotated cell in a rotated root: only the absolute-root base sees the rotation.
        {rvrot90, rvrotNone, rvtrbLocal, false},
        {rvrot90, rvrotNone, rvtrbRoot, false},
        {rvrot90, rvrotNone, rvtrbAbsRoot, true},
        {rvrot90, rvrotNone, rvtrbInplaceBackground, true},
        // 90 + 270 is a full turn.
        {rvrot90, rvrot270, rvtrbAbsRoot, false},
        {rvrot90, rvrot270, rvtrbLocal, true},
        {rvrotNone, rvrotNone, rvtrbAbsRoot, false},
    };
    // All cases share one root, cell and interface, so each must end with the identity and normal
    // mode. The log is cleared at the start to drop the entries of the previous restore.
    for (const auto& c : cases) {
        GI->ClearLog();
        Doc->Rotation = c.RootRotation;
        cell.Rotation = c.CellRotation;
        TRVStoreDocTransform old;
        cell.PrepareTransform(Cv(), old, 0, 0, c.Base, -1);
        EXPECT_EQ(old.Used, c.Used) << int(c.RootRotation) << " " << int(c.CellRotation) << " " << int(c.Base);
        EXPECT_EQ(GI->LogText().empty(), !c.Used);
        cell.RestoreTransform(Cv(), old);
        EXPECT_EQ(GI->Current(), fmx::TMatrix{});
        EXPECT_FALSE(GI->IsAdvancedGraphicsMode(Cv()));
    }
}

// The parents' transformations come first (with the extras), then the document's own is
// combined with them; the restore returns to the state before the outermost one.
TEST_F(Transform, RecursiveAppliesTheParentsFirst) {
    TNested cell(Doc.get());
    cell.Width = 100;
    cell.Height = 50;
    cell.DocumentHeight = 50;
    Doc->Rotation = rvrot180;
    cell.Rotation = rvrot90;
    TRVStoreDocTransform old;
    // The extra 7 goes into the root's matrix only; the cell's own matrix is expected with zero
    // offsets.
    cell.PrepareTransform(Cv(), old, 7, 0, rvtrbRecursive, -1);
    EXPECT_TRUE(old.Used);
    // The saved state is the one before the root's step. Had the cell saved it again, this would
    // be true, because the mode is already advanced by then.
    EXPECT_FALSE(old.AdvancedMode);
    fmx::TMatrix rootM, cellM;
    RVMakeRotationMatrix(rootM, rvrot180, rvveraTop, 100, 300, 400, 0, 7);
    RVMakeRotationMatrix(cellM, rvrot90, rvveraTop, 50, 50, 100, 0, 0);
    // The left factor applies first: a cell point goes through the cell's matrix, then the root's.
    // Leaving the 7 aside, (30, 10) becomes (90, 30) in the root and (310, 270) on the canvas.
    EXPECT_EQ(GI->LogText(),
        "SetGraphicsMode advanced\n"
        "SetWorldTransform " +
            MatrixText(rootM) +
            "\n"
            "SetGraphicsMode advanced\n"
            "SetWorldTransform " +
            MatrixText(cellM * rootM) + "\n");
    // One restore undoes both steps.
    cell.RestoreTransform(Cv(), old);
    EXPECT_EQ(GI->Current(), fmx::TMatrix{});
    EXPECT_FALSE(GI->IsAdvancedGraphicsMode(Cv()));

    // An unrotated root applies nothing: the cell saves the state itself.
    GI->ClearLog();
    Doc->Rotation = rvrotNone;
    // A state other than the default one, so that the checks below can tell a saved state from an
    // untouched record.
    GI->SetGraphicsMode(Cv(), true);
    GI->SetWorldTransform(Cv(), Translation(1, 1));
    TRVStoreDocTransform old2;
    cell.PrepareTransform(Cv(), old2, 0, 0, rvtrbRecursive, -1);
    EXPECT_TRUE(old2.Used);
    EXPECT_TRUE(old2.AdvancedMode);
    EXPECT_EQ(old2.XForm, Translation(1, 1));
    cell.RestoreTransform(Cv(), old2);
    EXPECT_EQ(GI->Current(), Translation(1, 1));
    EXPECT_TRUE(GI->IsAdvancedGraphicsMode(Cv()));
}

// The in-place editor's background: top alignment always; the scroll offsets count only when
// the absolute parent is the root document.
TEST_F(Transform, InplaceBackgroundIgnoresAlignmentAndForeignOffsets) {
    TNested cell(Doc.get());
    cell.Width = 100;
    cell.Height = 50;
    // The cell has 50 - 20 = 30 of free space, so its bottom alignment would change the matrix if
    // it were used.
    cell.DocumentHeight = 20;
    cell.VAlign = rvveraBottom;
    cell.HOffs = 2;
    cell.VOffs = 3;
    Doc->Rotation = rvrot180;
    for (bool parentIsRoot : {true, false}) {
        Doc->SetFlags(parentIsRoot ? TRVFlags{rvflRoot} : TRVFlags{});
        TRVStoreDocTransform old;
        cell.PrepareTransform(Cv(), old, 0, 0, rvtrbInplaceBackground, -1);
        fmx::TMatrix want;
        // The rotation is the root's, but the sizes are the cell's own: 20 for the document, 50 by
        // 100 for the area. The offsets 3 and 2 are the cell's VOffs and HOffs.
        RVMakeRotationMatrix(want, rvrot180, rvveraTop, 20, 50, 100, parentIsRoot ? 3 : 0, parentIsRoot ? 2 : 0);
        EXPECT_EQ(GI->Current(), want) << parentIsRoot;
        cell.RestoreTransform(Cv(), old);
    }
}

// Does not use the fixture, whose setup needs the drawing interface of a style sheet. The closing
// restore has no expectation of its own; it only has to return.
TEST(TransformNoStyle, WithoutAStyleSheetNothingIsApplied) {
    TRVTestFormattedData doc(false);
    doc.Rotation = rvrot90;
    TRVStoreDocTransform old;
    doc.PrepareTransform(TRVTestGraphicInterface::FakeCanvas(0), old, 0, 0, rvtrbRoot, -1);
    EXPECT_FALSE(old.Used);
    doc.RestoreTransform(TRVTestGraphicInterface::FakeCanvas(0), old);
}
