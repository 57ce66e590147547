// Qt's input-method events reaching a real editor through the platform's handling: the
// composition becomes the service's marked text, committed text is typed and undoes as typing.
#include <gtest/gtest.h>

#include "EditorControlTestUtil.h"
#include "fmx/TextServiceQt.h"

namespace {

using editortest::EditorControlTest;

class ImeQtTest : public EditorControlTest {
protected:
    void SetUp() override {
        auto saved = TRVEditRootProperties::TextServiceFactory;
        TRVEditRootProperties::TextServiceFactory = [](rtl::TObject* Owner, bool MultiLine) -> std::unique_ptr<rtl::TObject> {
            return std::make_unique<fmx::TTextService>(dynamic_cast<fmx::TControl*>(Owner), MultiLine);
        };
        EditorControlTest::SetUp();
        TRVEditRootProperties::TextServiceFactory = saved;
        Service = E->GetTextService();
        ASSERT_NE(Service, nullptr);
    }
    bool Send(const QString& Preedit, const QString& Commit = {}) {
        QInputMethodEvent e(Preedit, {});
        if (!Commit.isEmpty()) e.setCommitString(Commit);
        return fmx::HandleInputMethodEvent(E.get(), e);
    }
    fmx::TTextService* Service = nullptr;
};

TEST_F(ImeQtTest, ACompositionReplacesTheSelectionAndShowsAsMarkedText) {
    BuildAndFormat("abcd/0/0");
    D()->SetSelectionBounds(0, 2, 0, 4);
    D()->DoOnSelection(false);
    ASSERT_TRUE(Send(QStringLiteral("ka")));
    EXPECT_EQ(Dump(), "ad/0/0");
    EXPECT_EQ(editortest::Narrow(Service->MarkedText()), "ka");
    // The service was told the text around the caret after the selection went.
    EXPECT_EQ(editortest::Narrow(Service->Text()), "ad");
    EXPECT_EQ(Service->CaretPosition().X, 1);
    // Qt's questions are answered from it.
    EXPECT_EQ(fmx::InputMethodQueryFor(E.get(), Qt::ImSurroundingText).toString(), QStringLiteral("ad"));
    EXPECT_EQ(fmx::InputMethodQueryFor(E.get(), Qt::ImCursorPosition).toInt(), 1);
    const QRectF caret = fmx::InputMethodQueryFor(E.get(), Qt::ImCursorRectangle).toRectF();
    const fmx::TRectF want = E->GetSelectionRect();
    EXPECT_EQ(caret, QRectF(want.Left, want.Top, want.Width(), want.Height()));
}

TEST_F(ImeQtTest, CommittedTextIsTypedAndUndoesAsTyping) {
    BuildAndFormat("ab/0/0");
    Caret(0, 2);
    Send(QStringLiteral("nihon"));
    EXPECT_EQ(Dump(), "ab/0/0");  // the composition is not in the document
    ASSERT_TRUE(Send(QString(), QString::fromUtf16(u"\u65E5\u672C")));
    EXPECT_FALSE(Service->HasMarkedText());
    EXPECT_EQ(D()->GetItemTextW(0), u"a\u65E5\u672Cb");
    EXPECT_EQ(E->OffsetInCurItem(), 4);
    // A second commit right after joins the first in one typing group, as typed characters
    // do; like typing, one Undo takes the whole group back.
    Send(QString(), QStringLiteral("go"));
    EXPECT_EQ(D()->GetItemTextW(0), u"a\u65E5\u672Cgob");
    ASSERT_EQ(D()->UndoList->Count(), 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutTyping);
    E->Undo();
    EXPECT_EQ(D()->GetItemTextW(0), u"ab");
    EXPECT_EQ(D()->UndoList->Count(), 0);
}

TEST_F(ImeQtTest, TheInputMethodsCursorPlacesTheDrawnCaretInTheComposition) {
    BuildAndFormat("ab/0/0");
    Caret(0, 2);
    fmx::TCaret* caret = D()->Caret();
    // Without a cursor the caret is drawn after the whole composition.
    Send(QStringLiteral("nihon"));
    EXPECT_EQ(Service->MarkedTextCursor(), -1);
    const float atEnd = caret->ShownOffset().X;
    EXPECT_GT(atEnd, 0);
    EXPECT_EQ(caret->ShownOffset().Y, 0);
    // The input method puts its cursor after "ni": the caret is drawn inside the composition.
    QInputMethodEvent e(QStringLiteral("nihon"), {{QInputMethodEvent::Cursor, 2, 1, QVariant()}});
    ASSERT_TRUE(fmx::HandleInputMethodEvent(E.get(), e));
    EXPECT_EQ(Service->MarkedTextCursor(), 2);
    EXPECT_GT(caret->ShownOffset().X, 0);
    EXPECT_LT(caret->ShownOffset().X, atEnd);
    // A cursor outside the composition counts as none.
    QInputMethodEvent beyond(QStringLiteral("nihon"), {{QInputMethodEvent::Cursor, 9, 1, QVariant()}});
    fmx::HandleInputMethodEvent(E.get(), beyond);
    EXPECT_EQ(Service->MarkedTextCursor(), -1);
    EXPECT_EQ(caret->ShownOffset().X, atEnd);
    // Committed, the text is in the document and the caret is drawn at its place after it.
    Send(QString(), QStringLiteral("nihon"));
    EXPECT_EQ(D()->GetItemTextW(0), u"anihonb");
    EXPECT_EQ(caret->ShownOffset().X, 0);
    EXPECT_EQ(caret->ShownOffset().Y, 0);
}

}  // namespace
