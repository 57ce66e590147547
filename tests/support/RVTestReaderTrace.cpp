/*
 * Turns the callbacks of a document reader into lines of text that a test can compare as a whole.
 * Attach points the reader's events at lambdas which format their arguments, give the configured
 * answers through reference parameters and hand the finished line to Log. Log is the one way into
 * the stored lines, and Text joins them at the end. The Describe functions build each record's
 * text by comparing it with a default-constructed record, so unchanged values stay out of the
 * trace and expected texts stay short.
 */
#include "support/RVTestReaderTrace.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "foundation/fmxRVGraphicsFM.h"

namespace {

// Digits is a minimum width that excludes the "0x" prefix: Hex(255, 8) gives 0x000000FF, while a
// value that needs more digits is printed in full.
std::string Hex(uint64_t V, int Digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%0*llX", Digits, static_cast<unsigned long long>(V));
    return buf;
}

// The order of the branches matters: bool and uint32_t are integral types too, so they must be
// tested before the general integral case. Name only affects uint32_t values.
template <class T>
std::string Val(const T& V, const char* Name) {
    if constexpr (std::is_same_v<T, bool>) {
        return V ? "1" : "0";
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<int>(V));
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        // The match is case-sensitive and looks anywhere in the field name. A value of 255 prints
        // as 0x000000FF if the name contains "Color", otherwise as 255.
        return std::strstr(Name, "Color") ? Hex(V, 8) : std::to_string(V);
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(V);
    } else if constexpr (std::is_same_v<T, String>) {
        return TRVTestReaderTrace::Quote(V);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return TRVTestReaderTrace::QuoteBytes(V);
    } else {
        // Every type not matched above lands here, so a new field type without ToMask fails to
        // compile until it gets its own branch. An empty mask prints as 0x0.
        return Hex(V.ToMask(), 1);  // a set, as its bit mask
    }
}

// Appends " Name=value" for a value that differs from the fresh record's.
#define RVTRACE_DIFF(T, Name, Def)                                   \
    if (!(P->Name() == Fresh.Name())) {                              \
        if (!Out.empty()) Out += ' ';                                \
        Out += #Name "=" + Val<T>(P->Name(), #Name);                 \
    }

// The separator depends on Out already holding something, so the first field gets no leading
// space, and callers can append optional parts in any combination.
void AddField(std::string& Out, const std::string& Field) {
    if (!Out.empty()) Out += ' ';
    Out += Field;
}

// Type 1, width 12700, colour 0 and spacing 20 give "1/12700/0x00000000/20".
std::string DescribeSide(const TRVRTFBorderSide* S) {
    return std::to_string(static_cast<int>(S->BorderType())) + "/" + std::to_string(S->WidthEMU()) + "/" +
           Hex(S->Color(), 8) + "/" + std::to_string(S->SpaceTw());
}

// "border{L=type/width/colour/space ...}" for the sides that exist.
std::string DescribeBorder(const TRVRTFParaBorder* B) {
    // Indexed by the ordinal of TRVRTFSide, so the letters must keep the order of that
    // enumeration, and RVRTFSideCount must not exceed the four entries.
    static const char* names[] = {"L", "T", "R", "B"};
    std::string r;
    for (int s = 0; s < RVRTFSideCount; ++s)
        if (const TRVRTFBorderSide* side = B->FindSide(TRVRTFSide(s))) AddField(r, std::string(names[s]) + "=" + DescribeSide(side));
    return "border{" + r + "}";
}

}  // namespace

std::string TRVTestReaderTrace::Quote(const String& S) {
    std::string r = "\"";
    for (Char c : S) {
        if (c == u'"' || c == u'\\') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            r += static_cast<char>(c);
        } else {
            // The longest result, a backslash, "u" and four digits, takes six characters plus the
            // terminator.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            r += buf;
        }
    }
    return r + "\"";
}

std::string TRVTestReaderTrace::QuoteBytes(const TRVAnsiString& S) {
    std::string r = "\"";
    // The unsigned type keeps bytes from 0x80 up positive. As a signed char, 0xE9 would be
    // sign-extended and print as FFFFFFE9 instead of E9.
    for (unsigned char c : S) {
        if (c == '"' || c == '\\') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            r += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            r += buf;
        }
    }
    return r + "\"";
}

// A value outside the three enumerators falls through the switch and yields "?", so a trace line
// is still written for it.
const char* TRVTestReaderTrace::PositionName(TRVRTFPosition Position) {
    switch (Position) {
        case rtf_ts_ContinuePara: return "ContinuePara";
        case rtf_ts_NewLine: return "NewLine";
        case rtf_ts_NewPara: return "NewPara";
    }
    return "?";
}

std::string TRVTestReaderTrace::DescribeCharProps(const TRVRTFCharProperties* P) {
    // Null is kept distinct from a record that has only default values, which prints as "char{}".
    if (!P) return "char{null}";
    // RVTRACE_DIFF refers to P, Fresh and Out by name, so each function that expands a field list
    // must declare these three.
    TRVRTFCharProperties Fresh;
    std::string Out;
    // The macro reads every listed name through an accessor call. FSkipAnsiCount is a plain
    // member, so it is compared by hand after the list.
    RVRTF_CHARPROPS_FIELDS(RVTRACE_DIFF)
    if (P->FSkipAnsiCount != Fresh.FSkipAnsiCount) AddField(Out, "FSkipAnsiCount=" + std::to_string(P->FSkipAnsiCount));
    return "char{" + Out + "}";
}

// Borders, tabs and the marker are sub-objects rather than simple values. Each is tested for
// presence and then described in its own braces, after the plain fields.
std::string TRVTestReaderTrace::DescribeParaProps(const TRVRTFParaProperties* P) {
    if (!P) return "para{null}";
    TRVRTFParaProperties Fresh;
    std::string Out;
    RVRTF_PARAPROPS_FIELDS(RVTRACE_DIFF)
    if (P->FindBorder() && P->HasBorder()) AddField(Out, DescribeBorder(P->FindBorder()));
    if (P->HasTabs()) {
        std::string t;
        const TRVRTFTabList* tabs = P->FindTabs();
        for (Integer i = 0; i < tabs->Count(); ++i) {
            const TRVRTFTab* tab = tabs->Items(i);
            // A tab is its position followed by suffixes for whatever is not default. A list tab
            // at 1440 with alignment ordinal 2 and leader ordinal 1 reads "1440a2l1*", and a plain
            // left tab just "1440".
            std::string one = std::to_string(tab->PositionTW());
            if (tab->Align() != rtf_tab_Left) one += "a" + std::to_string(static_cast<int>(tab->Align()));
            if (tab->Leader() != rtf_tl_None) one += "l" + std::to_string(static_cast<int>(tab->Leader()));
            if (tab->IsListTab()) one += "*";
            if (tab->IsDeletedTab()) one += "-";
            AddField(t, one);
        }
        AddField(Out, "tabs{" + t + "}");
    }
    if (P->HasMarker()) {
        // MarkerProps is called through a non-const pointer, hence the cast. The HasMarker test
        // comes first, so this function asks only paragraphs that report a marker for it.
        const TRVRTFMarkerProperties* m = const_cast<TRVRTFParaProperties*>(P)->MarkerProps();
        AddField(Out, "marker{level=" + std::to_string(m->Level()) + " type=" + std::to_string(int(m->ListType())) + "}");
    }
    return "para{" + Out + "}";
}

std::string TRVTestReaderTrace::DescribeCellProps(const TRVRTFCellProperties* P) {
    if (!P) return "cell{null}";
    TRVRTFCellProperties Fresh;
    std::string Out;
    RVRTF_CELLPROPS_FIELDS(RVTRACE_DIFF)
    if (P->InvertWidth) AddField(Out, "InvertWidth=1");
    // The border is printed only if at least one side exists, otherwise every default cell would
    // read "cell{border{}}" instead of "cell{}".
    bool anySide = false;
    for (int s = 0; s < RVRTFSideCount; ++s) anySide |= P->Border()->FindSide(TRVRTFSide(s)) != nullptr;
    if (anySide) AddField(Out, DescribeBorder(P->Border()));
    return "cell{" + Out + "}";
}

std::string TRVTestReaderTrace::DescribeRowProps(const TRVRTFRowProperties* P) {
    if (!P) return "row{null}";
    TRVRTFRowProperties Fresh;
    std::string Out;
    RVRTF_ROWPROPS_FIELDS(RVTRACE_DIFF)
    std::string cells;
    // The cell list is written even when it is empty, so the number of cells can always be read
    // from the trace. Two default cells in an otherwise default row give "row{cells[cell{}
    // cell{}]}".
    for (Integer i = 0; i < P->CellProps()->Count(); ++i) AddField(cells, DescribeCellProps(P->CellProps()->Items(i)));
    AddField(Out, "cells[" + cells + "]");
    return "row{" + Out + "}";
}

// Only fields named in the list macro are compared; a property left out of it can change without
// showing in any trace. The same holds for the two box functions below.
std::string TRVTestReaderTrace::DescribeSectProps(const TRVRTFSectionProperties* P) {
    if (!P) return "sect{null}";
    TRVRTFSectionProperties Fresh;
    std::string Out;
    RVRTF_SECTPROPS_FIELDS(RVTRACE_DIFF)
    return "sect{" + Out + "}";
}

std::string TRVTestReaderTrace::DescribeBoxProperties(const TRVRTFBoxProperties* P) {
    if (!P) return "box{null}";
    TRVRTFBoxProperties Fresh;
    std::string Out;
    RVRTF_BOXPROPS_FIELDS(RVTRACE_DIFF)
    return "box{" + Out + "}";
}

std::string TRVTestReaderTrace::DescribeBoxPosition(const TRVRTFBoxPosition* P) {
    if (!P) return "pos{null}";
    TRVRTFBoxPosition Fresh;
    std::string Out;
    RVRTF_BOXPOS_FIELDS(RVTRACE_DIFF)
    return "pos{" + Out + "}";
}

// The line is stored before the callback runs, so AfterEvent already finds it in Lines and Text.
// Calling Note from AfterEvent re-enters Log and triggers AfterEvent again, so such a callback
// needs its own stopping condition.
void TRVTestReaderTrace::Log(const std::string& Line) {
    FLines.push_back(Line);
    if (AfterEvent) AfterEvent(Line);
}

// Handlers call this while building the argument of Log, so the snapshot shows the records as they
// were before AfterEvent. Changes made there first appear with the next event.
std::string TRVTestReaderTrace::Snapshot(TCustomRVMSWordReader* Sender) const {
    if (!WithSnapshot || !Sender) return std::string();
    return " | " + DescribeCharProps(Sender->CurCharProps()) + " " + DescribeParaProps(Sender->CurParaProps());
}

std::string TRVTestReaderTrace::Text() const {
    std::string r;
    for (const std::string& l : FLines) r += l + "\n";
    return r;
}

void TRVTestReaderTrace::NewText(TCustomRVMSWordReader* Sender, const TRVAnsiString& Text, TRVRTFPosition Position) {
    Log("NewText " + QuoteBytes(Text) + " " + PositionName(Position) + Snapshot(Sender));
}

// The two unnamed reference parameters stay untouched, so recording a keyword does not alter how
// the reader goes on to handle it.
void TRVTestReaderTrace::TranslateKeyword(TCustomRVMSWordReader*, const TRVAnsiString& Keyword, Integer Param,
                                          bool fParam, TRVAnsiString&, bool&) {
    Log("TranslateKeyword " + Keyword + " " + std::to_string(Param) + " " + (fParam ? "1" : "0"));
}

// Log runs first, so an AfterEvent callback can still set AttachmentText for this very event. The
// assignment is unconditional: an empty AttachmentText replaces whatever the reader passed in.
void TRVTestReaderTrace::AttachmentPosition(TCustomRVMSWordReader*, String& TextToInsert) {
    Log("AttachmentPosition");
    TextToInsert = AttachmentText;
}

// The lambdas capture this, so the trace must stay alive and at the same address for as long as
// the reader can raise events. Options such as WithSnapshot and the answers are read at each event
// and may be changed after attaching.
void TRVTestReaderTrace::Attach(TCustomRVMSWordReader* Reader) {
    Reader->OnStyleSheet = [this](rtl::TObject*) { Log("StyleSheet"); };
    Reader->OnNewUnicodeText = [this](TCustomRVMSWordReader* S, const String& Text, TRVRTFPosition Position) {
        Log("NewUnicodeText " + Quote(Text) + " " + PositionName(Position) + Snapshot(S));
    };
    Reader->OnNewPicture = [this](TCustomRVMSWordReader* S, TRVRTFPicture* Pict, std::unique_ptr<TRVGraphicFM> Graphic,
                                  TRVRTFPosition Position, const String& FileName, bool& Inserted) {
        // The handler owns Graphic and lets it go on return, so only its size survives, as in
        // "32x16".
        std::string g = Graphic ? std::to_string(Graphic->GetWidth()) + "x" + std::to_string(Graphic->GetHeight()) : "none";
        // The answer is applied before the line is built, so the trace shows the value the reader
        // gets back. Resetting the optional leaves the reader's own value in place.
        if (PictureInserted) Inserted = *PictureInserted;
        Log(std::string("NewPicture pict=") + (Pict ? "yes" : "no") + " graphic=" + g + " " + PositionName(Position) +
            " file=" + Quote(FileName) + " -> Inserted=" + (Inserted ? "1" : "0") + Snapshot(S));
    };
    Reader->OnNewObject = [this](TCustomRVMSWordReader* S, TRVRTFObject* Obj, TRVRTFPosition Position, bool& Inserted) {
        if (ObjectInserted) Inserted = *ObjectInserted;
        std::string d = Obj ? "type=" + std::to_string(int(Obj->ObjType())) + " w=" + std::to_string(Obj->WidthTw()) +
                                  " h=" + std::to_string(Obj->HeightTw()) + " size=" + std::to_string(Obj->Data()->Size())
                            : std::string("null");
        Log("NewObject " + d + " " + PositionName(Position) + " -> Inserted=" + (Inserted ? "1" : "0") + Snapshot(S));
    };
    Reader->OnField = [this](TCustomRVMSWordReader* S, const String& Code, const String& Result, TRVRTFPosition& Position,
                             bool FistTime, TRVRTFFieldResultMode& Mode) {
        // The text is started before Mode is overridden, so the line keeps both the incoming and
        // the returned mode, as in "mode=0 -> mode=1". Position is not changed here, so its two
        // mentions agree.
        std::string line = "Field " + Quote(Code) + " " + Quote(Result) + " " + PositionName(Position) +
                           " first=" + (FistTime ? "1" : "0") + " mode=" + std::to_string(int(Mode));
        if (FieldResultMode) Mode = *FieldResultMode;
        Log(line + " -> mode=" + std::to_string(int(Mode)) + " " + PositionName(Position) + Snapshot(S));
    };
    Reader->OnRequiredPageBreak = [this](rtl::TObject*) { Log("RequiredPageBreak"); };
    Reader->OnHeaderFooter = [this](TCustomRVMSWordReader*, TRVRTFHeaderFooterType HFType, bool Starting, bool& Supported) {
        // Captures the incoming Supported value before the override, so "supported=0 -> 1" shows
        // that the test changed it.
        std::string line = "HeaderFooter type=" + std::to_string(int(HFType)) + " start=" + (Starting ? "1" : "0") +
                           " supported=" + (Supported ? "1" : "0");
        if (HeaderFooterSupported) Supported = *HeaderFooterSupported;
        Log(line + " -> " + (Supported ? "1" : "0"));
    };
    Reader->OnNote = [this](TCustomRVMSWordReader*, TRVRTFNoteEventType What, TRVRTFPosition Position) {
        Log("Note what=" + std::to_string(int(What)) + " " + PositionName(Position));
    };
    Reader->OnNoteText = [this](TCustomRVMSWordReader*, const String& Text) { Log("NoteText " + Quote(Text)); };
    // The graphic and the flag are left as they came: the trace records the requested location but
    // supplies no picture.
    Reader->OnImportPicture = [this](TCustomRVMSWordReader*, const String& Location, std::unique_ptr<TRVGraphicFM>&,
                                     bool&) { Log("ImportPicture " + Quote(Location)); };
    Reader->OnEndParsing = [this](rtl::TObject*) { Log("EndParsing"); };
    Reader->OnBookmarkStart = [this](TCustomRVMSWordReader*, const String& Name) { Log("BookmarkStart " + Quote(Name)); };
    Reader->OnNewSeq = [this](TCustomRVMSWordReader* S, TRVRTFPosition Position, const String& SeqName,
                              TRVRTFSeqType NumberingType, bool Reset, Integer StartFrom) {
        Log(std::string("NewSeq ") + PositionName(Position) + " " + Quote(SeqName) + " type=" +
            std::to_string(int(NumberingType)) + " reset=" + (Reset ? "1" : "0") + " start=" + std::to_string(StartFrom) +
            Snapshot(S));
    };
    Reader->OnNewPageNumber = [this](TCustomRVMSWordReader* S, TRVRTFPosition Position, TRVRTFPageNumberType T) {
        Log(std::string("NewPageNumber ") + PositionName(Position) + " type=" + std::to_string(int(T)) + Snapshot(S));
    };
    Reader->OnNewPageCount = [this](TCustomRVMSWordReader* S, TRVRTFPosition Position, TRVRTFPageNumberType T) {
        Log(std::string("NewPageCount ") + PositionName(Position) + " type=" + std::to_string(int(T)) + Snapshot(S));
    };
    // With LogProgress off nothing reaches Log, so AfterEvent is not called for progress either.
    Reader->OnProgress = [this](TCustomRVMSWordReader*, TRVRTFProgressStage Stage, Byte Percent) {
        if (LogProgress) Log("Progress stage=" + std::to_string(int(Stage)) + " percent=" + std::to_string(int(Percent)));
    };
    Reader->OnNewHorizontalLine = [this](TCustomRVMSWordReader* S, TRVColor Color, bool ThreeD, Integer WidthEMU) {
        Log("NewHorizontalLine color=" + Hex(Color, 8) + " threeD=" + (ThreeD ? "1" : "0") +
            " width=" + std::to_string(WidthEMU) + Snapshot(S));
    };
    Reader->OnTable = [this](TCustomRVMSWordReader*, TRVRTFTableEventKind Kind, bool ForRootTable, bool& Processed) {
        std::string line = "Table kind=" + std::to_string(int(Kind)) + " root=" + (ForRootTable ? "1" : "0") +
                           " processed=" + (Processed ? "1" : "0");
        // While TableProcessed is unset, the values on both sides of the arrow are the same.
        if (TableProcessed) Processed = *TableProcessed;
        Log(line + " -> " + (Processed ? "1" : "0"));
    };
    Reader->OnUpdateMarker = [this](TCustomRVMSWordReader*, TRVUpdateMarkerParts Parts) {
        Log("UpdateMarker parts=" + Hex(Parts.ToMask(), 2));
    };
    Reader->OnTextBox = [this](TCustomRVMSWordReader* S, TRVTextBoxEventType What, TRVRTFPosition Position,
                               TRVRTFTextBox* Box) {
        // A missing box is written as "null", so events that carry no box can still be traced.
        std::string d = Box ? " " + DescribeBoxProperties(Box->BoxProperties()) + " " + DescribeBoxPosition(Box->BoxPosition())
                            : std::string(" null");
        Log("TextBox what=" + std::to_string(int(What)) + " " + PositionName(Position) + d + Snapshot(S));
    };
    Reader->OnMathObject = [this](TCustomRVMSWordReader* S, rtl::TObject* Item, TRVRTFPosition Position) {
        Log(std::string("MathObject item=") + (Item ? "yes" : "no") + " " + PositionName(Position) + Snapshot(S));
    };
}
