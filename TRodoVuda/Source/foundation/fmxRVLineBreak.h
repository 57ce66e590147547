// Line-break opportunities and strong BiDi classes of UTF-16 text.
//
// Every UTF-16 unit has one of 24 line-breaking classes (0..23); a 24 x 24 pair table says
// whether a line may break between a character of one class and a following character of
// another. The searches find the last opportunity at or before a position and the first one
// inside a run of text. The BiDi classes give the strong direction of each character: 0 neutral
// or weak, 1 left-to-right, 2 right-to-left.
#pragma once

#include <span>

#include "foundation/fmxRVTypes.h"

// The line-breaking class 0..23 of one UTF-16 unit.
int RVGetLineBreakClass(Char Ch);
// The class of a character outside the basic plane (a surrogate pair): always 12.
inline int RVGetSupplementaryLineBreakClass() { return 12; }

// The last break opportunity at or before the 0-based index Pos of Text. Returns a pointer to
// the last unit that stays on the line (the break comes after it), or nullptr when there is no
// opportunity. Reads only Text[0..Pos].
PRVUnicodeChar RVFindBreakPosBackward(PRVUnicodeChar Text, Integer Pos, bool StopAtSpace, bool SkipSpaces);

// The first break opportunity inside S, given the class of what precedes it (HasPrevClass,
// PrevClass, SpaceBefore). Returns -1 when S may start a new line, otherwise the number of units
// that stay before the break without trailing spaces. With no opportunity, returns the index of
// the last non-space unit + 1 (0 for spaces only) and reports that unit and its class in
// LastChar and LastClass, so that the search can continue in the next run.
Integer RVFindBreakPosForward(const String& S, bool HasPrevClass, int PrevClass, int& LastClass, Char& LastChar,
                              bool SpaceBefore);

// The strong BiDi class 0, 1 or 2 of a code point.
int RVGetStrongBiDiClass(uint32_t CodePoint);

// Fills Classes[i] with the strong BiDi class of the character at S[i] (both units of a
// surrogate pair get the pair's class; a high surrogate without its low half gives 0) and
// returns Length(S). Units beyond the size of Classes are not written.
Integer RVGetCharBiDiClasses(const String& S, std::span<Word> Classes);
