#include "foundation/fmxRVBooleanRect.h"

using namespace rtl;

const TPropList& TRVBooleanRect::PublishedProperties() const {
    static const TPropList props{
        BooleanProperty<TRVBooleanRect>(u"Left", &TRVBooleanRect::Left, &TRVBooleanRect::SetLeft, true),
        BooleanProperty<TRVBooleanRect>(u"Right", &TRVBooleanRect::Right, &TRVBooleanRect::SetRight, true),
        BooleanProperty<TRVBooleanRect>(u"Top", &TRVBooleanRect::Top, &TRVBooleanRect::SetTop, true),
        BooleanProperty<TRVBooleanRect>(u"Bottom", &TRVBooleanRect::Bottom, &TRVBooleanRect::SetBottom, true)};
    return props;
}

void TRVBooleanRect::Assign(const TPersistent* Source) {
    if (auto* R = dynamic_cast<const TRVBooleanRect*>(Source)) {
        FTop = R->FTop;
        FLeft = R->FLeft;
        FRight = R->FRight;
        FBottom = R->FBottom;
        return;
    }
    TPersistent::Assign(Source);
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
