/*
 * Rectangle overlap and bounding boxes, written once as templates for the integer and float types,
 * and the arithmetic of 3 x 3 matrices. Both rectangle operations end by turning an empty result
 * into all zeros. The matrix product and the point transform share the row-vector layout, with the
 * offsets in m31 and m32.
 */
#include "fmx/Types.h"

#include <algorithm>
#include <cmath>

namespace fmx {

namespace {

// Rectangles that only touch do not intersect: Right 10 against Left 10 gives a zero width, so
// false.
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
    // Still needed when both operands are empty: B was copied as it stood, perhaps with nonzero
    // edges.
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

// ---------------------------------------------------------------- matrices


TMatrix operator*(const TMatrix& A, const TMatrix& B) {
    // Order matters: doubling, then moving by 5, takes x = 3 to 11; the reverse gives 16.
    TMatrix R;
    R.m11 = A.m11 * B.m11 + A.m12 * B.m21 + A.m13 * B.m31;
    R.m12 = A.m11 * B.m12 + A.m12 * B.m22 + A.m13 * B.m32;
    R.m13 = A.m11 * B.m13 + A.m12 * B.m23 + A.m13 * B.m33;
    R.m21 = A.m21 * B.m11 + A.m22 * B.m21 + A.m23 * B.m31;
    R.m22 = A.m21 * B.m12 + A.m22 * B.m22 + A.m23 * B.m32;
    R.m23 = A.m21 * B.m13 + A.m22 * B.m23 + A.m23 * B.m33;
    R.m31 = A.m31 * B.m11 + A.m32 * B.m21 + A.m33 * B.m31;
    R.m32 = A.m31 * B.m12 + A.m32 * B.m22 + A.m33 * B.m32;
    R.m33 = A.m31 * B.m13 + A.m32 * B.m23 + A.m33 * B.m33;
    return R;
}

TPointF TransformPoint(const TPointF& P, const TMatrix& M) {
    // The third column is ignored, with no perspective divide, so M must be affine.
    return {P.X * M.m11 + P.Y * M.m21 + M.m31, P.X * M.m12 + P.Y * M.m22 + M.m32};
}

bool IsTranslation(const TMatrix& M) {
    // A NaN element fails this comparison, so the answer is false.
    auto is = [](float v, float w) { return std::fabs(v - w) <= 1e-6f; };
    return is(M.m11, 1) && is(M.m22, 1) && is(M.m33, 1) && is(M.m12, 0) && is(M.m21, 0) && is(M.m13, 0) &&
           is(M.m23, 0);
}

}  // namespace fmx
