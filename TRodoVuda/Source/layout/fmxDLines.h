// Draw items: the part of one item that lies on one line of a formatted document. Items write
// their size and vertical drawing offset into their draw item when the document is formatted
// and read it back when they paint. Only the item classes exist so far; the list of draw items,
// its batch replacement and its stored form come with the formatter.
#pragma once

#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"

// The base draw item: a box in document coordinates for item ItemNo.
class TRVDrawLineInfo : public rtl::TObject {
public:
    TRVDrawLineInfo() = default;
    TRVDrawLineInfo(TRVCoord ALeft, TRVCoord ATop, TRVCoord AWidth, TRVCoord AHeight, Integer AItemNo,
        bool AFromNewLine) {
        SetData(ALeft, ATop, AItemNo, AFromNewLine);
        SetSize(AWidth, AHeight);
    }
    String ClassName() const override { return u"TRVDrawLineInfo"; }

    TRVCoord Left = 0, Top = 0, Width = 0, Height = 0;
    Integer ItemNo = 0;
    // Text items: 1-based index of the first character and the number of characters here.
    Integer Offs = 0;
    Integer TextLength = 0;
    // Vertical offset of the text inside the box (subtracted from the top when text is drawn).
    TRVCoord DrawOffsY = 0;
    bool FromNewLine = false;
    bool FromNewPara = false;
    bool FloatingAboveUsed = false;

    virtual TRVCoord GetSpaceAtLeft() const { return 0; }
    virtual void SetSpaceAtLeft(TRVCoord) {}
    virtual TRVCoord GetExtraSpaceAbove() const { return 0; }
    virtual void SetExtraSpaceAbove(TRVCoord) {}
    virtual TRVCoord GetExtraSpaceBelow() const { return 0; }
    virtual void SetExtraSpaceBelow(TRVCoord) {}
    virtual TRVCoord GetObjectHeight() const { return Height; }
    virtual TRVCoord GetObjectLeft() const { return Left; }
    virtual TRVCoord GetObjectTop() const { return Top; }
    virtual TRVCoord GetObjectWidth() const { return Width; }
    // The natural width of the text before justification (the box width in the base).
    virtual TRVCoord GetTextWidth() const { return Width; }
    virtual Integer GetSpaceCount() const { return 0; }
    // 0 for this class; each descendant answers its own code.
    virtual Integer GetTypeCode() const { return 0; }
    virtual Integer GetLeftNoExpandIndex() const { return 0; }
    virtual Integer GetRightNoExpandIndex() const { return 0; }
    virtual void SetLeftNoExpandIndex(Integer) {}
    virtual void SetRightNoExpandIndex(Integer) {}
    virtual void SetSpaceCount(Integer) {}
    virtual void SetTextWidth(TRVCoord) {}
    virtual void SetData(TRVCoord ALeft, TRVCoord ATop, Integer AItemNo, bool AFromNewLine) {
        Left = ALeft;
        Top = ATop;
        ItemNo = AItemNo;
        FromNewLine = AFromNewLine;
    }
    virtual void SetSize(TRVCoord AWidth, TRVCoord AHeight) {
        Width = AWidth;
        Height = AHeight;
    }
};

// The draw item of a justified line and of a list marker. For a marker the text-width storage
// holds the marker's horizontal offset (MarkerOffset).
class TRVJustifyDrawLineInfo : public TRVDrawLineInfo {
public:
    using TRVDrawLineInfo::TRVDrawLineInfo;
    String ClassName() const override { return u"TRVJustifyDrawLineInfo"; }
    TRVCoord GetTextWidth() const override { return FTextWidth; }
    void SetTextWidth(TRVCoord V) override { FTextWidth = V; }
    Integer GetSpaceCount() const override { return FSpaceCount; }
    void SetSpaceCount(Integer V) override { FSpaceCount = V; }
    Integer GetLeftNoExpandIndex() const override { return FLeftNoExpandIndex; }
    Integer GetRightNoExpandIndex() const override { return FRightNoExpandIndex; }
    void SetLeftNoExpandIndex(Integer V) override { FLeftNoExpandIndex = V; }
    void SetRightNoExpandIndex(Integer V) override { FRightNoExpandIndex = V; }
    Integer GetTypeCode() const override { return 1; }
    TRVCoord GetMarkerOffset() const { return FTextWidth; }
    void SetMarkerOffset(TRVCoord V) { FTextWidth = V; }

private:
    TRVCoord FTextWidth = 0;
    Integer FSpaceCount = 0;
    Integer FLeftNoExpandIndex = 0;
    Integer FRightNoExpandIndex = 0;
};
