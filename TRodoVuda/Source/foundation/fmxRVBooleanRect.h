// TRVBooleanRect: four Booleans, one per side of a rectangle. Border drawing (fmxRVDrawFuncs)
// reads from it which sides to draw; the style sheet's borders and tables keep one each and store
// it in style files and INI sections (style/fmxRVStyleRects.cpp).
#pragma once

#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "rtl/Persistence.h"

// Four Booleans, one per side of a rectangle (by default all True).
class TRVBooleanRect : public rtl::TPersistent, public rtl::IPublishedProperties {
public:
    explicit TRVBooleanRect(bool DefValue = true)
        : FTop(DefValue), FLeft(DefValue), FRight(DefValue), FBottom(DefValue) {}
    String ClassName() const override { return u"TRVBooleanRect"; }
    const rtl::TPropList& PublishedProperties() const override;

    bool Top() const { return FTop; }
    void SetTop(bool Value) { FTop = Value; }
    bool Left() const { return FLeft; }
    void SetLeft(bool Value) { FLeft = Value; }
    bool Right() const { return FRight; }
    void SetRight(bool Value) { FRight = Value; }
    bool Bottom() const { return FBottom; }
    void SetBottom(bool Value) { FBottom = Value; }

    // Copies the four sides from another TRVBooleanRect.
    void Assign(const rtl::TPersistent* Source) override;
    void SetAll(bool Value);
    void SetValues(bool ALeft, bool ATop, bool ARight, bool ABottom);
    void GetValues(bool& ALeft, bool& ATop, bool& ARight, bool& ABottom) const;
    // Copies each side of Source whose flag is True.
    void AssignValidProperties(const TRVBooleanRect& Source, bool ValL, bool ValT, bool ValR,
        bool ValB);
    bool IsEqual(const TRVBooleanRect& Value) const;
    bool IsEqual2(bool ALeft, bool ATop, bool ARight, bool ABottom) const;
    // True when all four sides equal Value.
    bool IsAllEqual(bool Value) const;
    // Equal on every side whose ignore flag is False.
    bool IsEqualEx(const TRVBooleanRect& Value, bool IgnL, bool IgnT, bool IgnR,
        bool IgnB) const;

private:
    bool FTop = true;
    bool FLeft = true;
    bool FRight = true;
    bool FBottom = true;
};
