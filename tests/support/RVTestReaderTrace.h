// A recording sink for reader tests: it connects to every event of a document reader and writes
// one line per event with its arguments, followed for content events by a short snapshot of the
// reader's current character and paragraph records (only the values that differ from a fresh
// record). Reader tests compare the trace with a short expected text, the way document tests
// compare document dumps.
//
//   TRVTestReaderTrace trace;
//   trace.Attach(&reader);             // every event of the common reader base
//   trace.AttachRTF(&rtfReader);       // ... plus OnNewText, OnTranslateKeyword, OnAttachmentPosition
//   reader.ReadFromStream(&stream);
//   EXPECT_EQ(trace.Text(), "NewUnicodeText \"Hi\" NewPara | char{} para{Alignment=2}\n"
//                           "EndParsing\n");
//
// Line forms (strings in double quotes with \" \\ escaped, characters outside printable ASCII as
// \uXXXX; colours as 0xAARRGGBB; enumerations by ordinal; positions as ContinuePara, NewLine or
// NewPara):
//   NewText "bytes" Pos                       NewUnicodeText "text" Pos
//   TranslateKeyword kw Param fParam          StyleSheet
//   NewPicture pict=yes|no graphic=WxH|none Pos file="..." -> Inserted=0|1
//   NewObject type=N w=W h=H size=N Pos -> Inserted=0|1
//   Field "code" "result" Pos first=0|1 mode=N -> mode=N Pos
//   RequiredPageBreak                         HeaderFooter type=N start=0|1 supported=0|1 -> 0|1
//   AttachmentPosition                        Note what=N Pos          NoteText "text"
//   ImportPicture "location"                  EndParsing               BookmarkStart "name"
//   NewSeq Pos "name" type=N reset=0|1 start=N
//   NewPageNumber Pos type=N                  NewPageCount Pos type=N
//   Progress stage=N percent=N (only with LogProgress)
//   NewHorizontalLine color=0x... threeD=0|1 width=N
//   Table kind=N root=0|1 processed=0|1 -> 0|1
//   UpdateMarker parts=0xNN                   TextBox what=N Pos box{...} pos{...}
//   MathObject item=yes|no Pos
// The snapshot " | char{...} para{...}" follows NewText, NewUnicodeText, NewPicture, NewObject,
// Field, NewSeq, NewPageNumber, NewPageCount, NewHorizontalLine, TextBox and MathObject.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/fmxRVRTFProps.h"

class TRVTestReaderTrace {
public:
    // Answers the handlers give through their reference parameters (unset: left as they came).
    std::optional<bool> PictureInserted = true;
    std::optional<bool> ObjectInserted = true;
    std::optional<TRVRTFFieldResultMode> FieldResultMode;
    std::optional<bool> HeaderFooterSupported;
    std::optional<bool> TableProcessed;
    // Text returned by OnAttachmentPosition.
    String AttachmentText;
    // Whether content events carry the record snapshot, and whether progress is logged.
    bool WithSnapshot = true;
    bool LogProgress = false;
    // Called after each event was logged (a test may change the reader's state there).
    std::function<void(const std::string& Line)> AfterEvent;

    // Connects every event of the common reader base.
    void Attach(TCustomRVMSWordReader* Reader);
    // Also connects the events that only the RTF reader declares.
    template <class R>
    void AttachRTF(R* Reader) {
        Attach(Reader);
        Reader->OnNewText = [this](TCustomRVMSWordReader* S, const TRVAnsiString& Text, TRVRTFPosition Position) {
            NewText(S, Text, Position);
        };
        Reader->OnTranslateKeyword = [this](TCustomRVMSWordReader* S, const TRVAnsiString& Keyword, Integer Param,
                                            bool fParam, TRVAnsiString& Text, bool& DoDefault) {
            TranslateKeyword(S, Keyword, Param, fParam, Text, DoDefault);
        };
        Reader->OnAttachmentPosition = [this](TCustomRVMSWordReader* S, String& TextToInsert) {
            AttachmentPosition(S, TextToInsert);
        };
    }

    // The handlers of the RTF-only events, for readers that declare them.
    void NewText(TCustomRVMSWordReader* Sender, const TRVAnsiString& Text, TRVRTFPosition Position);
    void TranslateKeyword(TCustomRVMSWordReader* Sender, const TRVAnsiString& Keyword, Integer Param, bool fParam,
                          TRVAnsiString& Text, bool& DoDefault);
    void AttachmentPosition(TCustomRVMSWordReader* Sender, String& TextToInsert);

    // Every line, each ended by "\n".
    std::string Text() const;
    const std::vector<std::string>& Lines() const { return FLines; }
    void Clear() { FLines.clear(); }
    // Appends a line of the test's own (a marker between steps).
    void Note(const std::string& Line) { Log(Line); }

    // Compact descriptions of records: the values that differ from a fresh record.
    static std::string DescribeCharProps(const TRVRTFCharProperties* P);
    static std::string DescribeParaProps(const TRVRTFParaProperties* P);
    static std::string DescribeRowProps(const TRVRTFRowProperties* P);
    static std::string DescribeCellProps(const TRVRTFCellProperties* P);
    static std::string DescribeSectProps(const TRVRTFSectionProperties* P);
    static std::string DescribeBoxProperties(const TRVRTFBoxProperties* P);
    static std::string DescribeBoxPosition(const TRVRTFBoxPosition* P);
    // A string in the trace's quoted form.
    static std::string Quote(const String& S);
    static std::string QuoteBytes(const TRVAnsiString& S);
    static const char* PositionName(TRVRTFPosition Position);

private:
    void Log(const std::string& Line);
    std::string Snapshot(TCustomRVMSWordReader* Sender) const;
    std::vector<std::string> FLines;
};
