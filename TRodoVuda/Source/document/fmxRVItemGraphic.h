// Picture items: TRVGraphicItemInfo (style number -3) places one picture inline or floating at a
// side; TRVHotGraphicItemInfo (-10) is the same picture acting as a hypertext link. The picture
// lives in a TRVGraphicHolder under the root document's graphic cache; sizes never decode it.
// Large pictures drawn smaller than their own size are painted from a thumbnail kept in the
// root's thumbnail cache.
#pragma once

#include <memory>

#include "document/fmxRVItemRects.h"
#include "foundation/fmxRVGrCache.h"
#include "foundation/fmxRVGraphicsFM.h"

class TRVItemAnimator;

class TRVGraphicItemInfo : public TRVRectItemInfo, public IRVThumbnailOwner {
public:
    explicit TRVGraphicItemInfo(TCustomRVData* ARVData);
    // As the plain constructor; then the holder takes AImage and VAlign = AVAlign.
    TRVGraphicItemInfo(TCustomRVData* ARVData, TRVGraphicFM* AImage, TRVVAlign AVAlign);
    ~TRVGraphicItemInfo() override;
    RV_ITEM_CLASS(TRVGraphicItemInfo)

    // ---- fields
    std::unique_ptr<TRVGraphicHolder> GraphicHolder;
    std::unique_ptr<TRVRasterGraphicFM> ImageCopy;  // reduced copy used for painting, or null
    TRVStyleLength ImageWidth = 0;
    TRVStyleLength ImageHeight = 0;
    Integer Interval = 0;
    bool NoHTMLImageSize = false;
    TRVUnicodeString Alt;
    TRVUnicodeString ImageFileName;
    // The location of a picture that could not be loaded (a file that is missing), shown as the
    // style sheet's placeholder; empty for a picture of its own. The HTML and Markdown writers
    // refer to this location again instead of writing the placeholder out as a picture, so the
    // reference outlives the save. RVF keeps it (a "missinglocation=" property line), so it
    // travels with the item through copy, paste, drag and drop and RVF files. A new picture given
    // to the item clears it.
    TRVUnicodeString MissingPictureLocation;

    // ---- properties
    TRVGraphicFM* Image() { return GraphicHolder->GetGraphic(); }
    // Nothing when AImage is already the picture; otherwise the holder takes it and the
    // thumbnail is freed.
    void SetImage(TRVGraphicFM* AImage, TCustomRVData* ARVData);
    bool Shared() const { return GraphicHolder->GetShared(); }
    void SetShared(bool Value) { GraphicHolder->SetShared(Value); }
    bool SmoothScaling() const { return FSmoothScaling; }
    void SetSmoothScaling(bool Value, TCustomRVData* ARVData);
    Integer MinHeightOnPage() const { return FMinHeightOnPage; }
    void SetMinHeightOnPage(Integer Value) { FMinHeightOnPage = Value; }
    bool HasThumbnailFlag() const { return FHasThumbnail; }
    // MissingPictureLocation as a file saved in the folder Path refers to it.
    TRVUnicodeString MissingLocationFrom(const TRVUnicodeString& Path) const;

    // ---- item operations
    TRVCoord GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData) override;
    TRVGraphicFM* AsImage() override { return GraphicHolder->GetGraphic(); }
    void SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVHTMLSavingData* SavingData) override;
    void AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) override;
    bool GetBoolValue(TRVItemBoolProperty Prop) const override;
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
    bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType, Integer LineNo,
        Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState, bool UTF8Strings,
        bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) override;
    void SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
        const TRVRawByteString& Name, bool ForceSameAsPrev) override;
    void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) override;
    void FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList, TCustomRVData* ARVData) override;
    void SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, TRVDocXSavingData* SavingData,
        bool HiddenParent) override;
    TRVRawByteString GetAdditionalOOXMLRunProperties(TCustomRVData* ARVData, Integer ItemNo,
        TRVDocXSavingData* SavingData) override;
    void Paint(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, Integer State, TRVDrawLineInfo* dli,
        TCustomRVData* ARVData, bool ForMetafile, bool NoMetafiles) override;
    // Paints the picture into Bkgnd (printing without metafiles); PartIndex < 0 is the whole
    // picture.
    // The same for a page part of the item's printing draw item (nil: the whole picture).
    bool PrintToBitmap(fmx::TBitmap* Bkgnd, bool Preview, TCustomRVData* ARVData, Integer DItemNo,
        TRVMultiDrawItemPart* Part, TRVColorMode ColorMode, bool DarkMode) override;
    virtual bool PrintToBitmap(fmx::TBitmap* Bkgnd, bool Preview, Integer PartIndex, TCustomRVData* ARVData,
        Integer MetafilePixelsPerInch);
    // Draws the picture (no border or background) at X, Y in device pixels.
    virtual void Print(TRVFMXCanvas* RVCanvas, const TRVScreenAndDevice* PSaD, TRVCoord X, TRVCoord Y,
        TCustomRVData* ARVData);
    Integer GetImageWidth(TRVStyle* RVStyle, float PixelsPerInch) override;
    Integer GetImageHeight(TRVStyle* RVStyle, float PixelsPerInch) override;
    Integer GetImageWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch) override;
    Integer GetImageHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch) override;
    void Inserting(TCustomRVData* ARVData, TRVUnicodeString& AText, bool Safe) override;
    // Only in a formatted document (TCustomRVData::UpdateItemAnimator): where it allows
    // animation the animators manager gives, keeps or frees the animator; elsewhere in a
    // formatted document the animator is freed.
    void UpdateAnimator(TCustomRVData* ARVData) override;
    // Forgets the animator without freeing it (it is being freed by its owner).
    void RemoveLinkToAnimator() override { FAnimator = nullptr; }
    // The animator that plays the picture's frames (owned), nil when none.
    TRVItemAnimator* Animator() const { return FAnimator; }
    float GetHeight(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetWidth(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth, float PixelsPerInch) override;
    void DoFreeThumbnail() override;
    bool HasThumbnail() const override { return ImageCopy && FHasThumbnail; }
    void GetCSS(TCustomRVData* ARVData, bool NoPadding, TRVAnsiString& CSS, TRVHTMLSavingData* SavingData,
        bool NoVAlign, bool ANoHTMLImageSize, bool NoColor) override;

    void Assign(const rtl::TPersistent* Source) override;
    void TransferProperties(TCustomRVItemInfo* Source, TCustomRVData* ARVData) override;
    void MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) override;
    bool GetExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) override;
    bool SetExtraIntProperty(TRVExtraItemProperty Prop, Integer Value) override;
    bool GetExtraStrProperty(TRVExtraItemStrProperty Prop, TRVUnicodeString& Value) override;
    bool SetExtraStrProperty(TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value) override;
    void ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits, bool Recursive) override;
    Integer GetRVFExtraPropertyCount() const override;
    void SaveRVFExtraProperties(rtl::TStream* Stream) override;
    // The property line of MissingPictureLocation ("missinglocation=").
    bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) override;
    static constexpr const char* kMissingLocationProperty = "missinglocation";

    // The thumbnail cache dropped this item: the thumbnail goes.
    void FreeThumbnailForCache() override;

    // Export of an animation frame: an animator exists and exports its current frame (and that
    // frame's own size).
    bool AnimatorSavesFrame() const;
    bool AnimatorFrameIgnoresScale() const;

protected:
    TRVItemAnimator* FAnimator = nullptr;  // owned
    bool FResizable = true;
    bool FHasThumbnail = false;

private:
    void Init(TCustomRVData* ARVData);
    // The picture's own size in standard pixels, without decoding.
    void GetOwnSize(Integer& W0, Integer& H0) const;
    float PictureWidth(TRVStyle* RVStyle, float PixelsPerInch, float MinNonZero, bool Rounded);
    float PictureHeight(TRVStyle* RVStyle, float PixelsPerInch, float MinNonZero, bool Rounded);
    // The picture line of an RVF record; false fails the read.
    bool LoadRVFPicture(const TRVRawByteString& s, TCustomRVData* ARVData, bool Binary);
    void RegisterThumbnail(TCustomRVData* ARVData);
    void UnregisterThumbnail();

    bool FSmoothScaling = true;
    TRVThumbnailCache* FThumbnailCache = nullptr;  // the cache this item is listed in, if any
};

// A picture that is a hypertext link.
class TRVHotGraphicItemInfo : public TRVGraphicItemInfo {
public:
    explicit TRVHotGraphicItemInfo(TCustomRVData* ARVData);
    TRVHotGraphicItemInfo(TCustomRVData* ARVData, TRVGraphicFM* AImage, TRVVAlign AVAlign);
    RV_ITEM_CLASS(TRVHotGraphicItemInfo)
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
    void Execute(TCustomRVData* ARVData) override;
};

// Start-up: makes the two picture classes the factory's graphic and hot-graphic classes (also of
// a factory that already exists, where those classes are not set).
void fmxRVItemGraphicInitialization();
