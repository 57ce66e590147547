// Document parameters: the page set-up (size, margins, header and footer positions,
// orientation), zoom, mirror margins, facing pages, a distinct title page and the document
// information (author, title, comments) of a root document. Stored in RVF as name=value lines;
// gives the fragments the RTF and DOCX writers put into their output. The unit also declares
// the document objects: objects of any registered class kept with a root document and stored
// in RVF with their class names.
#pragma once

#include <memory>

#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "rtl/Persistence.h"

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

// ---------------------------------------------------------------- document objects

// The base of objects kept with a document and stored in RVF (the RVF writer streams each with
// its class name through TRVCollectionBuilder, so a descendant must be registered with
// rtl::RegisterClass to be read back). It adds nothing of its own.
class TRVDocObject : public rtl::TCollectionItem {
public:
    String ClassName() const override { return u"TRVDocObject"; }
    // From another document object: nothing to copy here; descendants copy their own data and
    // call this.
    void Assign(const rtl::TPersistent* Source) override;
};

// The root document's collection of document objects (items of TRVDocObject or descendants).
class TRVDocObjectCollection : public rtl::TOwnedCollection {
public:
    explicit TRVDocObjectCollection(rtl::TPersistent* AOwner = nullptr);
    String ClassName() const override { return u"TRVDocObjectCollection"; }
    TRVDocObject* GetItem(Integer Index) const { return static_cast<TRVDocObject*>(Items(Index)); }
    // The first object that is a T (or of a class derived from T); when there is none and
    // AllowCreate, a new T added to the collection; otherwise none.
    template <class T>
    T* GetFirstObject(bool AllowCreate) {
        for (Integer i = 0; i < Count(); ++i)
            if (auto* obj = dynamic_cast<T*>(Items(i))) return obj;
        if (!AllowCreate) return nullptr;
        auto obj = std::make_unique<T>();
        obj->SetCollection(this);
        return obj.release();
    }
    // From another document-object collection: cleared, then, inside one update, a new object
    // of each source object's class (looked up among the registered classes: an unregistered
    // one raises rtl::EClassNotFound) assigned from it. Otherwise the inherited behaviour.
    void Assign(const rtl::TPersistent* Source) override;
};

// Makes document-object classes creatable by name while a collection is read back: registers
// TRVDocObject once per run (descendants register themselves with rtl::RegisterClass).
void RVRegisterDocObjectClassGroup();
