// Document parameters: the page set-up (size, margins, header and footer positions,
// orientation), zoom, mirror margins, facing pages, a distinct title page and the document
// information (author, title, comments) of a root document. Stored in RVF as name=value lines;
// gives the fragments the RTF and DOCX writers put into their output.
#pragma once

#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"

class TRVStyle;

enum TRVPrinterOrientation { rvpoPortrait = 0, rvpoLandscape = 1 };
enum TRVZoomMode { rvzmFullPage = 0, rvzmPageWidth = 1, rvzmCustom = 2 };

class TRVDocParameters : public rtl::TPersistent {
public:
    // Remembers the style sheet (its UnitsPixelsPerInch gives the size of a pixel) and resets.
    explicit TRVDocParameters(TRVStyle* ARVStyle = nullptr);
    String ClassName() const override { return u"TRVDocParameters"; }

    // Every field to its default: A4 portrait in inches, zoom 100 % custom, no flags, no info.
    void Reset();
    // Portrait, the eight lengths to their defaults in the current Units, no mirror margins,
    // title page or facing pages; zoom and the document information stay.
    void ResetLayout();
    void ConvertToUnits(TRVUnits AUnits);
    TRVLength UnitsPerInch(TRVUnits AUnits) const;
    // Value in Units to twips (rounded to nearest, ties to even) and back.
    Integer ToTwips(TRVLength Value) const;
    TRVLength FromTwips(Integer Value) const;
    // Copies everything but the style sheet from another TRVDocParameters.
    void Assign(const rtl::TPersistent* Source) override;
    bool AreAllValuesDefault() const;

    // RVF lines (name=value); the count equals the number of lines SaveToRVF writes.
    Integer GetRVFLineCount() const;
    void SaveToRVF(rtl::TStream* Stream) const;
    // Applies one RVF line; unknown names are ignored; a bad number raises rtl::EConvertError.
    void ReadProperyFromString(const TRVRawByteString& s, bool UTF8, TRVCodePage CodePage);

    // Writer fragments.
    void SaveToRTF(rtl::TStream* Stream, bool SaveAnsi) const;
    void SaveOOXMLSectionProperties(rtl::TStream* Stream) const;
    void SaveOOXMLDocumentSettings(rtl::TStream* Stream) const;
    bool HasOOXMLCoreProperties() const;
    void SaveOOXMLCoreProperties(rtl::TStream* Stream) const;

    // The RVF key of index 1..18; 0 for a name not in the table.
    static Integer GetRVFKeyIndex(const TRVAnsiString& Name);

    TRVLength PageWidth, PageHeight;
    TRVLength LeftMargin, RightMargin, TopMargin, BottomMargin;
    TRVLength HeaderY, FooterY;
    TRVUnits Units = rvuInches;
    TRVPrinterOrientation Orientation = rvpoPortrait;
    Integer ZoomPercent = 100;
    TRVZoomMode ZoomMode = rvzmCustom;
    bool MirrorMargins = false, FacingPages = false, TitlePage = false;
    TRVUnicodeString Author, Title, Comments;

private:
    TRVStyle* FRVStyle;
    // The length of index 0..7 (PageWidth, PageHeight, margins L R T B, HeaderY, FooterY).
    TRVLength& Length(int I);
    const TRVLength& Length(int I) const { return const_cast<TRVDocParameters*>(this)->Length(I); }
    bool IsLengthStored(int I) const;
};
