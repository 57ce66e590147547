#include "foundation/fmxRVBooleanRect.h"

const rtl::TPropList& TRVBooleanRect::PublishedProperties() const {
    static const rtl::TPropList props{
        rtl::BooleanProperty<TRVBooleanRect>(u"Left", &TRVBooleanRect::Left, &TRVBooleanRect::SetLeft, true),
        rtl::BooleanProperty<TRVBooleanRect>(u"Right", &TRVBooleanRect::Right, &TRVBooleanRect::SetRight, true),
        rtl::BooleanProperty<TRVBooleanRect>(u"Top", &TRVBooleanRect::Top, &TRVBooleanRect::SetTop, true),
        rtl::BooleanProperty<TRVBooleanRect>(u"Bottom", &TRVBooleanRect::Bottom, &TRVBooleanRect::SetBottom, true)};
    return props;
}

void TRVBooleanRect::Assign(const rtl::TPersistent* Source) {
    if (auto* R = dynamic_cast<const TRVBooleanRect*>(Source)) {
        FTop = R->FTop;
        FLeft = R->FLeft;
        FRight = R->FRight;
        FBottom = R->FBottom;
        return;
    }
    rtl::TPersistent::Assign(Source);
}

void TRVBooleanRect::SetAll(bool Value) {
    FTop = FLeft = FRight = FBottom = Value;
}

void TRVBooleanRect::SetValues(bool ALeft, bool ATop, bool ARight, bool ABottom) {
    FLeft = ALeft;
    FTop = ATop;
    FRight = ARight;
    FBottom = ABottom;
}

void TRVBooleanRect::GetValues(bool& ALeft, bool& ATop, bool& ARight, bool& ABottom) const {
    ALeft = FLeft;
    ATop = FTop;
    ARight = FRight;
    ABottom = FBottom;
}

void TRVBooleanRect::AssignValidProperties(const TRVBooleanRect& Source, bool ValL, bool ValT,
    bool ValR, bool ValB) {
    if (ValL) FLeft = Source.FLeft;
    if (ValT) FTop = Source.FTop;
    if (ValR) FRight = Source.FRight;
    if (ValB) FBottom = Source.FBottom;
}

bool TRVBooleanRect::IsEqual(const TRVBooleanRect& Value) const {
    return IsEqual2(Value.FLeft, Value.FTop, Value.FRight, Value.FBottom);
}

bool TRVBooleanRect::IsEqual2(bool ALeft, bool ATop, bool ARight, bool ABottom) const {
    return FLeft == ALeft && FTop == ATop && FRight == ARight && FBottom == ABottom;
}

bool TRVBooleanRect::IsAllEqual(bool Value) const {
    return IsEqual2(Value, Value, Value, Value);
}

bool TRVBooleanRect::IsEqualEx(const TRVBooleanRect& Value, bool IgnL, bool IgnT, bool IgnR,
    bool IgnB) const {
    return (IgnL || FLeft == Value.FLeft) && (IgnT || FTop == Value.FTop) &&
           (IgnR || FRight == Value.FRight) && (IgnB || FBottom == Value.FBottom);
}
