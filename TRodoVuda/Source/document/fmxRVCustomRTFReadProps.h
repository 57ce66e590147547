// The RTF and DOCX import settings of a control as the document, the viewer and the editor see
// them: TRVCustomRTFReaderProperties holds the settings the application sets, the folder that
// relative references are resolved against (BasePath), what the last read reports, and the three
// read entry points as virtual functions.
//
// The import builder of import_word/ (TRVRTFReaderProperties, import_word/fmxRVRTFReadProps.h)
// derives from it and does the reading. Every control makes its settings through
// RVCreateRTFReaderProperties, which asks the factory that the RTF and DOCX unit installs at the
// engine's start-up; before that (or after the shutdown) it makes settings alone, whose reads
// answer false.
#pragma once

#include <functional>
#include <memory>

#include "document/fmxRVRTFErr.h"
#include "document/fmxRVRTFProps.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"

class TCustomRVData;
class TCustomRVItemInfo;
class TRVGraphicFM;

// How the builder chooses styles: always the given style number; the most similar existing
// style (the style sheet never grows); an equal style, appended when there is none.
enum TRVReaderStyleMode : Byte { rvrsUseSpecified, rvrsUseClosest, rvrsAddIfNeeded };
// How RTF highlighting becomes a background colour.
enum TRVRTFHighlight : Byte { rtfhlIgnore, rtfhlFixedColors, rtfhlColorTable };

// An application's comparer that takes part in text-style matching.
class TRVRTFStyleComparer : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVRTFStyleComparer"; }
    // An extra condition of the exact search.
    virtual bool AreMatched(const TFontInfo* TextStyle, const TRVRTFCharProperties* RTFCharProps) = 0;
    // Added to the score of the closest search.
    virtual Integer SimilarityValue(const TCustomRVFontInfo* TextStyle, const TRVRTFCharProperties* RTFCharProps) = 0;
    // Called last when a new text style is filled.
    virtual void AssignFromRTF(TCustomRVFontInfo* TextStyle, const TRVRTFCharProperties* RTFCharProps) = 0;
};

using TRVAllowUseStyleEvent = std::function<void(Integer StyleNo, bool TextStyle, bool& Allow)>;
// Lets the application make the item of an imported picture (Item; none: nothing is inserted).
// Graphic is the decoded picture or null; the handler either keeps it (in its item) or sets
// FreeGraphic, and the builder frees it then.
using TRVCustomImageItemEvent = std::function<void(TCustomRVData* RVData, TRVGraphicFM* Graphic, bool Hypertext,
    TCustomRVItemInfo*& Item, bool& FreeGraphic, TRVRTFPicture* RTFPicture, const String& FileName, String& Name)>;

class TRVCustomRTFReaderProperties : public rtl::TPersistent {
public:
    TRVCustomRTFReaderProperties() = default;
    ~TRVCustomRTFReaderProperties() override = default;
    String ClassName() const override { return u"TRVCustomRTFReaderProperties"; }
    // From other import settings: the settings listed in the .cpp, without Changed.
    void Assign(const rtl::TPersistent* Source) override;

    // ---- entry points (virtual: the import builder reads; settings alone answer false with
    // rtf_ec_Assertion, as for a format without a reader)
    virtual bool ReadFromFile(const String& AFileName, TCustomRVData* ARVData, bool InsertMode, TRVLoadFormat DocFormat);
    virtual bool ReadFromStream(rtl::TStream* AStream, TCustomRVData* ARVData, bool InsertMode, TRVLoadFormat DocFormat);
    // Inserts at AIndex of an editor's document; on return AIndex is the first inserted item,
    // -1 when nothing reached the main document.
    virtual bool InsertFromStreamEd(rtl::TStream* AStream, TCustomRVData* ARVData, Integer& AIndex,
        TRVLoadFormat DocFormat);

    // ---- settings; each setter stores a different value and calls Changed
#define RVRTFBUILDER_SETTINGS(X)                                   \
    X(TRVReaderStyleMode, TextStyleMode, rvrsAddIfNeeded)          \
    X(TRVReaderStyleMode, ParaStyleMode, rvrsAddIfNeeded)          \
    X(bool, IgnorePictures, false)                                 \
    X(bool, IgnoreNotes, false)                                    \
    X(bool, IgnoreFields, false)                                   \
    X(bool, IgnoreSequences, false)                                \
    X(bool, IgnoreTables, false)                                   \
    X(bool, IgnoreBookmarks, false)                                \
    X(bool, UseHypertextStyles, false)                             \
    X(bool, SkipHiddenText, true)                                  \
    X(bool, AutoHideTableGridLines, false)                         \
    X(bool, LineBreaksAsParagraphs, false)                         \
    X(bool, CanReuseNumberedLists, true)                           \
    X(bool, ConvertSymbolFonts, true)                              \
    X(bool, ReadDocParameters, false)                              \
    X(bool, UseSingleCellPadding, false)                           \
    X(bool, ExtractMetafileBitmaps, true)                          \
    X(TRVRTFHighlight, ConvertHighlight, rtfhlColorTable)          \
    X(bool, BasePathLinks, true)                                   \
    X(bool, UseCharsetForUnicode, false)                           \
    X(TRVFontCharset, CharsetForUnicode, 1)                        \
    X(bool, ReadNoteNumberingType, false)                          \
    X(TRVCodePage, DefCharsetCodePage, 0)
#define RVRTFBUILDER_ACCESSORS(Type, Name, Def)                    \
    Type Name() const { return F##Name; }                          \
    void Set##Name(Type Value) {                                   \
        if (F##Name == Value) return;                              \
        F##Name = Value;                                           \
        Changed();                                                 \
    }
    RVRTFBUILDER_SETTINGS(RVRTFBUILDER_ACCESSORS)
#undef RVRTFBUILDER_ACCESSORS
    // The styles of rvrsUseSpecified; a negative value raises "Value must not be negative".
    Integer TextStyleNo() const { return FTextStyleNo; }
    void SetTextStyleNo(Integer Value);
    Integer ParaStyleNo() const { return FParaStyleNo; }
    void SetParaStyleNo(Integer Value);

    bool ExplicitTableWidth = false;
    String BasePath;
    // Owned: freed by the destructor and by the next assignment.
    TRVRTFStyleComparer* StyleComparer() const { return FStyleComparer.get(); }
    void SetStyleComparer(std::unique_ptr<TRVRTFStyleComparer> Value) { FStyleComparer = std::move(Value); }

    // ---- results of the last read
    TRVRTFErrorCode RTFErrorCode = rtf_ec_OK;
    // What the last read (RTF or DOCX) left out of the document and went on.
    TRVRTFWarnings RTFWarnings;
    bool FailedBecauseOfProtect = false;
    bool FullReformat = false;
    Integer NonFirstItemsAdded = 0;
    Integer Index = -1;

    // When false, every paragraph break is imported as a line break.
    bool AllowNewPara = true;
    TRVAllowUseStyleEvent OnAllowUseStyle;
    TRVCustomImageItemEvent OnCustomImageItem;
    // The DOCX reader's result of the last DOCX read (RTFErrorCode is that of RTF reads).
    TRVDocXErrorCode DocXErrorCode = rvdocxreOK;
    // With a DOCX read that failed on its main document: that part's path and the line of its
    // malformed XML (0: not known).
    String DocXErrorPart;
    Integer DocXErrorLine = 0;

    // ---- virtual operations
    virtual void Changed() {}

protected:
#define RVRTFBUILDER_FIELD(Type, Name, Def) Type F##Name = Def;
    RVRTFBUILDER_SETTINGS(RVRTFBUILDER_FIELD)
#undef RVRTFBUILDER_FIELD
    Integer FTextStyleNo = 0;
    Integer FParaStyleNo = 0;
    std::unique_ptr<TRVRTFStyleComparer> FStyleComparer;
};

// Gives the reader settings' base folder (the folder that names in a document read are relative
// to) for as long as it lives, then restores the one before. No settings, nothing to do.
class TBasePathGuard {
public:
    TBasePathGuard(TRVCustomRTFReaderProperties* Props, const String& Path) : FProps(Props) {
        if (FProps) {
            FSaved = FProps->BasePath;
            FProps->BasePath = Path;
        }
    }
    ~TBasePathGuard() {
        if (FProps) FProps->BasePath = FSaved;
    }
    TBasePathGuard(const TBasePathGuard&) = delete;
    TBasePathGuard& operator=(const TBasePathGuard&) = delete;

private:
    TRVCustomRTFReaderProperties* FProps;
    String FSaved;
};

// Makes the import builder of a control (what TCustomRodoVuda::GetRTFReadPropertiesClass answers):
// the installed factory's, or settings alone without one.
std::unique_ptr<TRVCustomRTFReaderProperties> RVCreateRTFReaderProperties(TCustomRVData* ARVData);
// The factory of the import builder; set by the RTF and DOCX unit at start-up (empty: none).
inline std::function<std::unique_ptr<TRVCustomRTFReaderProperties>(TCustomRVData* ARVData)>
    RVRTFReaderPropertiesFactory;
