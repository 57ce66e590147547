#include "fmx/Types.h"

#include <algorithm>

namespace fmx {

namespace {

template <class R>
bool Intersect(R& Result, const R& A, const R& B) {
    Result = {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
              std::min(A.Bottom, B.Bottom)};
    if (Result.IsEmpty()) {
        Result = R{};
        return false;
    }
    return true;
}

template <class R>
bool Union(R& Result, const R& A, const R& B) {
    if (A.IsEmpty())
        Result = B;
    else if (B.IsEmpty())
        Result = A;
    else
        Result = {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                  std::max(A.Bottom, B.Bottom)};
    if (Result.IsEmpty()) {
        Result = R{};
        return false;
    }
    return true;
}

}  // namespace

bool IntersectRect(TRect& R, const TRect& A, const TRect& B) { return Intersect(R, A, B); }
bool IntersectRect(TRectF& R, const TRectF& A, const TRectF& B) { return Intersect(R, A, B); }
bool UnionRect(TRect& R, const TRect& A, const TRect& B) { return Union(R, A, B); }
bool UnionRect(TRectF& R, const TRectF& A, const TRectF& B) { return Union(R, A, B); }

}  // namespace fmx
