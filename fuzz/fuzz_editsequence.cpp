// Mixed edit sequences on the editor control. The first byte chooses the start document and the
// width of the control; every following byte (with the bytes after it as its arguments) is one
// step: a typed character, Enter, Shift+Enter, Backspace, Delete (also with Ctrl), a caret
// position or a selection, text put on the clipboard and pasted, Copy, Paste, a text or
// paragraph style applied, a picture inserted, or an undo followed by a redo (which must give the
// same RVF bytes back). At the end, undoing every step must give the exact RVF bytes of the
// start, and redoing them all the bytes after the last step. No input may crash or hang, and the
// layout check runs after every formatting pass (the replay driver and RVFuzzStartQt turn it on).
//
// Words wider than the line are kept out, since such words are not cut yet: the narrow control
// is 260 wide, and a step that could leave a run of more than 12 characters without a space (a
// picture or a tab counts as 4) is left out or types a space instead.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzQt.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "layout/fmxRVClipboardWinFM.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Bitmap.h"
#include "fmx/Clipboard.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "os/Sound.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return RVFuzzStartEngine(argc, argv); }

namespace {

constexpr Integer MaxRun = 12;        // the longest run without a space a step may leave
constexpr Integer MaxChars = 160;     // no more text is added beyond this many characters
constexpr Integer PictureRun = 4;     // what a non-text item counts in a run
const char16_t Alphabet[] = u"abcde fgh  -.,\u00E9\u00AD\t";
constexpr size_t AlphabetSize = sizeof(Alphabet) / sizeof(Alphabet[0]) - 1;

// A style sheet of its own for each input: loads and edits may add styles to it, and a sheet
// shared by all inputs would grow and make a run depend on the inputs before it.
std::unique_ptr<TRVStyle> NewStyle() {
    static const bool initialized = [] {
        fmxRVStyleInitialization();
        fmxRVItemBreaksInitialization();
        fmxRVItemGraphicInitialization();
        return true;
    }();
    (void)initialized;
    auto s = std::make_unique<TRVStyle>();
    while (s->TextStyles()->Count() < 3) s->TextStyles()->Add();
    while (s->ParaStyles()->Count() < 3) s->ParaStyles()->Add();
    s->TextStyles()->Items(1)->SetStyle(fmx::TFontStyles{fmx::fsBold});
    s->TextStyles()->Items(1)->SetSize(12);
    s->TextStyles()->Items(2)->SetSize(14);
    s->TextStyles()->Items(2)->SetStyle(fmx::TFontStyles{fmx::fsItalic});
    s->ParaStyles()->Items(1)->SetAlignment(rvaCenter);
    s->ParaStyles()->Items(2)->SetAlignment(rvaJustify);
    s->ParaStyles()->Items(2)->SetLeftIndent(20);
    s->SetUseSound(false);
    return s;
}

std::string Rvf(TRodoVudaEdit& E) {
    rtl::TMemoryStream s;
    if (!E.SaveRVFToStream(&s, false)) __builtin_trap();
    return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// The longest run of the document without a space or a paragraph or line start, and the number
// of characters.
void Measure(TCustomRVData* D, Integer& LongestRun, Integer& Chars) {
    LongestRun = Chars = 0;
    Integer run = 0;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        if (D->IsFromNewLine(i)) run = 0;
        if (D->GetItemStyle(i) < 0) {
            run += PictureRun;
        } else {
            for (Char c : D->GetItemTextW(i)) {
                ++Chars;
                run = c == u' ' ? 0 : run + 1;
                if (run > LongestRun) LongestRun = run;
            }
        }
        if (run > LongestRun) LongestRun = run;
    }
}

// The bytes of the input after the step byte.
class TReader {
public:
    TReader(const uint8_t* AData, size_t ASize) : Data(AData), Size(ASize) {}
    bool More() const { return Pos < Size; }
    uint8_t Next() { return Pos < Size ? Data[Pos++] : 0; }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
};

void Start(TCustomRVData* D, int Kind) {
    switch (Kind) {
        case 0: D->AddNL(u"", 0, 0); break;
        case 1: D->AddNL(u"abc def", 0, 0); break;
        case 2:
            D->AddNL(u"one two", 0, 0);
            D->AddNL(u" three", 1, -1);
            D->AddNL(u"four", 2, 1);
            break;
        default:
            D->AddNL(u"aa bb cc dd ee ff gg hh ii jj kk ll mm", 0, 2);
            D->AddNL(u"nn oo", 1, 0);
            break;
    }
}

// An item position from two bytes.
void Position(TCustomRVData* D, uint8_t A, uint8_t B, Integer& ItemNo, Integer& Offs) {
    ItemNo = A % D->ItemCount();
    const Integer first = D->GetOffsBeforeItem(ItemNo), last = D->GetOffsAfterItem(ItemNo);
    Offs = first + B % (last - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 1 || Size > 512) return 0;
    static const bool init = [] {
        RVClipboardSleep = [](Integer) {};
        os::SetBeeper([] {});
        return true;
    }();
    (void)init;
    const uint8_t flags = Data[0];
    TReader in(Data + 1, Size - 1);

    const std::unique_ptr<TRVStyle> style = NewStyle();
    fmx::TBitmap screen(10, 10);
    auto editor = std::make_unique<TRodoVudaEdit>();
    TRodoVudaEdit& E = *editor;
    E.SetBounds(0, 0, (flags & 4) ? 260 : 1500, 300);
    E.SetStyle(style.get());
    E.SetTempCanvas(screen.Canvas());
    TCustomRVFormattedData* D = E.RVData.get();
    Start(D, flags & 3);
    E.Format();
    fmx::SetClipboardContent({});
    const std::string start = Rvf(E);

    auto key = [&](Word K, fmx::TShiftState Shift = {}, char16_t C = 0) { E.KeyDown(K, C, Shift); };
    auto select = [&](Integer ItemNo1, Integer Offs1, Integer ItemNo2, Integer Offs2) {
        D->SetSelectionBounds(ItemNo1, Offs1, ItemNo2, Offs2);
        D->DoOnSelection(false);
    };
    int steps = 0;
    while (in.More() && steps < 64) {
        ++steps;
        const uint8_t op = in.Next() % 20;
        Integer run = 0, chars = 0;
        Measure(D, run, chars);
        // What a step may join: the two ends of a selection it replaces, or the two halves of the
        // run it stands in.
        const Integer around = E.SelectionExists() ? 2 * run : run;
        switch (op) {
            case 0:
            case 1:
            case 2:
            case 3: {
                Char c = Alphabet[in.Next() % AlphabetSize];
                if (chars >= MaxChars) break;
                if (c != u' ' && around + (c == u'\t' ? PictureRun : 1) > MaxRun) c = u' ';
                key(0, {}, c);
                break;
            }
            case 4: key(fmx::vkReturn); break;
            case 5: key(fmx::vkReturn, fmx::TShiftState{fmx::ssShift}); break;
            case 6:
            case 7:
            case 8:
            case 9:
                // Joins at most two runs.
                if (2 * run > MaxRun) break;
                key(op % 2 ? fmx::vkDelete : fmx::vkBack, op >= 8 ? fmx::TShiftState{fmx::ssCtrl} : fmx::TShiftState{});
                break;
            case 10: {
                Integer i = 0, o = 0;
                const uint8_t a = in.Next(), b = in.Next();
                Position(D, a, b, i, o);
                select(i, o, i, o);
                break;
            }
            case 11: {
                Integer i = 0, o = 0, j = 0, p = 0;
                const uint8_t a = in.Next(), b = in.Next(), c = in.Next(), d = in.Next();
                Position(D, a, b, i, o);
                Position(D, c, d, j, p);
                select(i, o, j, p);
                break;
            }
            case 12: {
                // Up to 5 characters of the alphabet and line ends on the clipboard.
                const int n = in.Next() % 6;
                std::u16string text;
                for (int k = 0; k < n; ++k) {
                    const uint8_t b = in.Next();
                    if (b % 7 == 0)
                        text += u"\r\n";
                    else
                        text += Alphabet[b % AlphabetSize];
                }
                fmx::TClipboardContent content;
                content.Set("text/plain", rtl::ToUTF8(text));
                fmx::SetClipboardContent(content);
                break;
            }
            case 13: E.Copy(); break;
            case 14: {
                if (chars >= MaxChars || 2 * run + PictureRun > MaxRun) break;
                // Only a clipboard whose runs are short (its text shows them; a copy puts text
                // beside the RVF, and a picture counts as 4 like any non-text item).
                std::string copied;
                fmx::GetClipboardData("text/plain", copied);
                Integer longest = 0, r = 0;
                for (char ch : copied) {
                    r = (ch == ' ' || ch == '\r' || ch == '\n') ? 0 : r + 1;
                    if (r > longest) longest = r;
                }
                if (longest > PictureRun || static_cast<Integer>(copied.size()) > MaxChars) break;
                E.Paste();
                break;
            }
            case 15: E.ApplyTextStyle(in.Next() % 3); break;
            case 16: E.ApplyParaStyle(in.Next() % 3); break;
            case 17: {
                const uint8_t b = in.Next();
                if (around + PictureRun > MaxRun) break;
                fmx::TBitmap bmp(4 + b % 40, 4 + (b / 8) % 30);
                bmp.Clear(0xFF3366AAu);
                E.InsertPicture(u"", TRVRasterGraphicFM::CreateFromBitmap(bmp).release(), rvvaBaseline, 0, 0);
                break;
            }
            case 18:
            case 19: {
                // An undo and its redo give the document back.
                if (E.UndoAction() == rvutNone) break;
                const std::string before = Rvf(E);
                E.Undo();
                if (E.RedoAction() == rvutNone) __builtin_trap();
                E.Redo();
                if (Rvf(E) != before) __builtin_trap();
                break;
            }
        }
    }
    const std::string end = Rvf(E);

    // Undo everything, then redo everything.
    for (int guard = 0; E.UndoAction() != rvutNone; ++guard) {
        if (guard > 1000) __builtin_trap();
        E.Undo();
    }
    if (Rvf(E) != start) __builtin_trap();
    for (int guard = 0; E.RedoAction() != rvutNone; ++guard) {
        if (guard > 1000) __builtin_trap();
        E.Redo();
    }
    if (Rvf(E) != end) __builtin_trap();
    E.SetTempCanvas(nullptr);
    return 0;
}
