// The graphic handler: the picture registry and picture service of the engine. It knows which
// class holds each picture format, recognises formats by content, extension and MIME type,
// reads and writes "data:" URIs and builds the picture filter of open-file dialogs.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "foundation/fmxRVGraphicsFM.h"

// Legacy class names of the picture types, in member order (the "Data" property names them).
extern const std::array<const char16_t*, RVGraphicTypeCount> RVGraphicTypeClassNames;

// The type whose legacy class name equals Name ignoring case; rvgtBitmap when none does.
TRVGraphicType RVGetGraphicTypeByClassName(const String& Name);

class TRVGraphicHandler : public rtl::TObject {
public:
    TRVGraphicHandler();
    String ClassName() const override { return u"TRVGraphicHandler"; }

    virtual void RegisterStandardClasses() { FStandardClassesRegistered = true; }
    virtual String GetGraphicExt(const TRVGraphicFM* Graphic) const;
    virtual TRVGraphicType GetGraphicType(const TRVGraphicFM* Graphic) const;
    virtual TRVGraphicClass GetGraphicClassByType(TRVGraphicType GraphicType) const;
    virtual bool IsTransparent(const TRVGraphicFM*) const { return true; }
    virtual bool IsVectorGraphic(const TRVGraphicFM* Graphic) const;
    virtual bool IsVectorGraphic2(TRVGraphicClass GraphicClass) const;
    virtual bool IsResizeable(const TRVGraphicFM* Graphic) const;
    virtual bool IsResizeable2(TRVGraphicClass) const { return true; }
    virtual bool IsHTMLGraphic(const TRVGraphicFM* Graphic) const;
    virtual TRVGraphicClass GetGraphicClass(const String& AClassName) const;
    // A picture of the file's detected format, or null (empty name, unreadable file, data that
    // cannot be decoded here such as a damaged picture, any error).
    virtual std::unique_ptr<TRVGraphicFM> LoadFromFile(const String& FileName);
    // A picture of the stream's detected format (unrecognised data still goes to the raster
    // decoders; a legacy 8-byte header before a bitmap is skipped when its length matches), or
    // null for an empty result or any error, with the stream's position restored. Bytes of a
    // known format that no decoder reads give a picture that keeps them (Undecodable).
    virtual std::unique_ptr<TRVGraphicFM> LoadFromStream(rtl::TStream* Stream);
    virtual void PrepareGraphic(TRVGraphicFM*) {}
    virtual void AfterImportGraphic(TRVGraphicFM*) {}
    virtual void RegisterPngGraphic(TRVGraphicClass GraphicClass);
    virtual int64_t GetBitmapHandle(const TRVGraphicFM* Graphic) const;
    virtual Integer GetBitmapScanLineWidth(const TRVGraphicFM* Graphic) const;
    virtual bool IsJpegClassAssigned() const { return FDefaultGraphicClasses[rvgtJPEG] != nullptr; }
    virtual void RegisterJpegGraphic(TRVGraphicClass GraphicClass);
    virtual std::unique_ptr<TRVRasterGraphicFM> IconToPng(const TRVGraphicFM* Graphic);
    virtual std::unique_ptr<TRVRasterGraphicFM> BitmapToPng(const fmx::TBitmap* Bitmap);

    // Classification and registry.
    static String GetGraphicExtByType(TRVGraphicType GraphicType);
    // Ext with or without its leading dot, any case. False for an extension not in the table
    // (GraphicType becomes rvgtOther) and for an empty Ext (GraphicType unchanged).
    bool GetGraphicTypeByExt(const String& Ext, TRVGraphicType& GraphicType) const;
    static TRVGraphicType GetDataGraphicType(const Byte* Buffer, Int64 Size);
    // Detection from the stream's position; the position is unchanged afterwards.
    static TRVGraphicType GetStreamGraphicType(rtl::TStream* Stream);
    void SetDefaultGraphicClass(TRVGraphicType GraphicType, TRVGraphicClass GraphicClass);
    std::unique_ptr<TRVGraphicFM> CreateGraphicByType(TRVGraphicType GraphicType) const;
    std::unique_ptr<TRVGraphicFM> CreateGraphic(TRVGraphicClass GraphicClass) const;
    bool IsPngClassAssigned() const { return FDefaultGraphicClasses[rvgtPNG] != nullptr; }
    void RegisterHTMLGraphicFormat(TRVGraphicClass GraphicClass);
    void RegisterClass(TRVGraphicClass GraphicClass);
    bool CanBeCopiedToClipboard(const TRVGraphicFM*) const { return true; }
    // The picture's writable type; rvgtPNG for null.
    TRVGraphicType GetWritableGraphicType(const TRVGraphicFM* Graphic) const;
    bool CanWriteGraphicType(TRVGraphicType GraphicType) const;

    // Raster helpers (other pictures are ignored).
    fmx::TCanvas* GetBitmapCanvas(TRVGraphicFM* Graphic) const;
    std::unique_ptr<TRVRasterGraphicFM> CreateBitmap(Integer Width, Integer Height, bool Force32Bit, TRVColor Color) const;
    void FillBitmapGraphic(TRVGraphicFM* Bitmap, TRVColor Color) const;
    void FillBitmap(fmx::TBitmap* Bitmap, TRVColor Color) const;
    std::unique_ptr<TRVRasterGraphicFM> ToBitmap(TRVGraphicFM* Graphic, TRVColor BackColor, bool ForceDrawing);
    void AssignToBitmap(TRVGraphicFM* Graphic, TRVRasterGraphicFM* bmp, TRVColor BackColor, bool ForceDrawing);
    std::unique_ptr<TRVRasterGraphicFM> GraphicToPng(const TRVGraphicFM* Graphic);
    // A new instance of Graphic's own class assigned from it; null for null.
    std::unique_ptr<TRVGraphicFM> Clone(const TRVGraphicFM* Graphic) const;

    // Loading and saving that let the picture's exceptions pass.
    static void LoadGraphicFromFile(TRVGraphicFM* Graphic, const String& FileName);
    static void SaveToFile(TRVGraphicFM* Graphic, const String& FileName);

    // Text forms.
    String GetMimeByType(TRVGraphicType GraphicType) const;
    String GetMimeByType2(TRVGraphicType GraphicType) const;
    // A picture from a "data:" URI; null for every malformed input.
    std::unique_ptr<TRVGraphicFM> DecodeBase64Image(const String& S);
    // The "data:" URI of a picture; empty for a picture without MIME type.
    String EncodeBase64Image(TRVGraphicFM* Gr) const;
    void SetFileFilterCaption(TRVGraphicType GraphicType, const String& Filter);
    String GetFileDialogFilter() const;

private:
    bool FStandardClassesRegistered = false;
    std::vector<TRVGraphicClass> FHTMLGraphicFormats;
    std::array<TRVGraphicClass, RVGraphicTypeCount> FDefaultGraphicClasses{};
    std::array<String, RVGraphicTypeCount> FFilter{};
};

// The one global graphic handler, created on first use.
TRVGraphicHandler* RVGetGraphicHandler();
// Frees the global handler (engine shutdown).
void RVFreeGraphicHandler();
// Makes TRVSvgImageSkiaFM the class of rvgtSVG with its dialog caption, and takes both back.
void RVRegisterSvgGraphicClass();
void RVUnregisterSvgGraphicClass();
