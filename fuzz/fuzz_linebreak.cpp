// Fuzz target of the text walkers that layout and caret placement run over every text item:
// line-break searches, caret stops, BiDi classes and the display text. The first byte holds
// flags, the rest is UTF-16 text (low byte first). Besides surviving any text, the results must
// stay inside the text and never fall between the two units of a surrogate pair.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/fmxRVLineBreak.h"
#include "foundation/fmxRVStrFuncs.h"

namespace {

bool SplitsPair(const Char* Text, size_t Len, size_t Index) {
    return Index > 0 && Index < Len && rtl::IsHighSurrogate(Text[Index - 1]) && rtl::IsLowSurrogate(Text[Index]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t Flags = data[0];
    String Text;
    for (size_t i = 1; i + 1 < size; i += 2) Text += static_cast<Char>(data[i] | (data[i + 1] << 8));
    const size_t Len = Text.size();

    for (Char C : Text) {
        const int Class = RVGetLineBreakClass(C);
        if (Class < 0 || Class > 23) abort();
    }

    // Backward search from every position, over a buffer of exactly the text so that a read past
    // Pos is caught by the sanitizer.
    if (Len > 0) {
        const bool StopAtSpace = Flags & 1, SkipSpaces = Flags & 2;
        for (size_t Pos = 0; Pos < Len && Pos < 64; ++Pos) {
            std::vector<Char> Buf(Text.begin(), Text.begin() + static_cast<std::ptrdiff_t>(Pos + 1));
            const Char* R = RVFindBreakPosBackward(Buf.data(), static_cast<Integer>(Pos), StopAtSpace, SkipSpaces);
            if (R && (R < Buf.data() || R > Buf.data() + Pos)) abort();
            // The unit the result points at stays on the line: it is never the first half of a pair.
            if (R && SplitsPair(Buf.data(), Pos + 1, static_cast<size_t>(R - Buf.data()) + 1)) abort();
        }
    }

    // Forward search, with and without a preceding class.
    {
        int LastClass = -1;
        Char LastChar = 0;
        const Integer R = RVFindBreakPosForward(Text, Flags & 4, Flags % 24, LastClass, LastChar, Flags & 8);
        if (R < -1 || R > static_cast<Integer>(Len)) abort();
        if (R > 0 && SplitsPair(Text.data(), Len, static_cast<size_t>(R))) abort();
    }

    // Caret stops forwards and backwards over the zero-terminated text.
    {
        const Char* Start = Text.c_str();
        const size_t Zero = Text.find(Char(0));
        const Char* End = Start + (Zero == String::npos ? Len : Zero);
        for (const Char* P = Start; P < End;) {
            const Char* Next = RVSkipToNextCharW(P);
            if (Next <= P || Next > End) abort();
            P = Next;
        }
        for (const Char* P = End; P > Start;) {
            const Char* Prev = RVSkipToPrevCharW(Start, P);
            if (Prev >= P || Prev < Start) abort();
            P = Prev;
        }
    }

    // BiDi classes fill exactly the room given.
    {
        std::vector<Word> Classes(Len / 2);
        if (RVGetCharBiDiClasses(Text, Classes) != static_cast<Integer>(Len)) abort();
        for (Word W : Classes)
            if (W > 2) abort();
    }

    // Display text: removing soft hyphens shortens the text by their number and keeps the
    // offsets inside it.
    {
        Integer Offs1 = static_cast<Integer>(Len), Offs2 = static_cast<Integer>(Flags % (Len + 1));
        const String R = RVPrepareDisplayTextEx(Text, Flags & 16, Flags & 32, false, true, false, Offs1, Offs2);
        size_t Soft = 0;
        for (Char C : Text) Soft += C == 0x00AD;
        // With the line-end flag the last soft hyphen becomes a hyphen and stays.
        const bool LastKept = (Flags & 32) && Len > 0 && Text[Len - 1] == 0x00AD;
        if (R.size() != Len - Soft + (LastKept ? 1 : 0)) abort();
        // An offset at a deleted last unit stays one past the shortened text.
        if (Offs1 < 0 || Offs1 > static_cast<Integer>(R.size()) + 1 || Offs2 < 0) abort();
    }
    return 0;
}
