// Value types of the UI framework layer: points, sizes and rectangles in integer and
// floating-point form, with the framework's field names (X/Y, cx/cy, Left/Top/Right/Bottom),
// and the shift state of keyboard and mouse events.
// Rectangles are half-open: the left and top edges are inside, the right and bottom edges are not.
#pragma once

#include "rtl/Types.h"

namespace fmx {

// A colour as the framework stores it: 0xAARRGGBB; 0 is "no colour".
using TAlphaColor = uint32_t;


struct TPoint {
    Integer X = 0;
    Integer Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TPointF {
    float X = 0;
    float Y = 0;
    bool operator==(const TPointF&) const = default;
};

struct TSize {
    Integer cx = 0;
    Integer cy = 0;
    Integer Width() const { return cx; }
    Integer Height() const { return cy; }
    bool operator==(const TSize&) const = default;
};

struct TSizeF {
    float cx = 0;
    float cy = 0;
    float Width() const { return cx; }
    float Height() const { return cy; }
    bool operator==(const TSizeF&) const = default;
};

struct TRect {
    Integer Left = 0;
    Integer Top = 0;
    Integer Right = 0;
    Integer Bottom = 0;

    Integer Width() const { return Right - Left; }
    Integer Height() const { return Bottom - Top; }
    TPoint TopLeft() const { return {Left, Top}; }
    TPoint BottomRight() const { return {Right, Bottom}; }
    // Empty when it has no area (right not past left, or bottom not below top).
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(const TPoint& P) const { return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom; }
    void Offset(Integer DX, Integer DY) { Left += DX; Right += DX; Top += DY; Bottom += DY; }
    // Grows by DX on the left and on the right, by DY at the top and at the bottom.
    void Inflate(Integer DX, Integer DY) { Left -= DX; Right += DX; Top -= DY; Bottom += DY; }
    bool operator==(const TRect&) const = default;
};

struct TRectF {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;

    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
    TPointF TopLeft() const { return {Left, Top}; }
    TPointF BottomRight() const { return {Right, Bottom}; }
    TSizeF Size() const { return {Right - Left, Bottom - Top}; }
    // Empty when it has no area (right not past left, or bottom not below top).
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(const TPointF& P) const { return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom; }
    void Offset(float DX, float DY) { Left += DX; Right += DX; Top += DY; Bottom += DY; }
    // Grows by DX on the left and on the right, by DY at the top and at the bottom.
    void Inflate(float DX, float DY) { Left -= DX; Right += DX; Top -= DY; Bottom += DY; }
    bool operator==(const TRectF&) const = default;
};

// Keys and buttons held during a keyboard or mouse event.
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen, ssCommand, ssHorizontal };
using TShiftState = rtl::TSet<TShiftStateItem, 11>;
// The mouse button of a press or release.
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// The run-time's rectangle intersection: R is the common part of A and B; when that is empty,
// R becomes all zeros and the result is false.
bool IntersectRect(TRect& R, const TRect& A, const TRect& B);
bool IntersectRect(TRectF& R, const TRectF& A, const TRectF& B);
// The run-time's rectangle union: R is the smallest rectangle holding A and B, where an empty
// operand adds nothing; when the result is empty, R becomes all zeros and the result is false.
bool UnionRect(TRect& R, const TRect& A, const TRect& B);
bool UnionRect(TRectF& R, const TRectF& A, const TRectF& B);

// A 3 x 3 affine matrix in the framework's row-vector convention: a point (x, y) maps to
// (x*m11 + y*m21 + m31, x*m12 + y*m22 + m32). Starts as the identity.
struct TMatrix {
    float m11 = 1, m12 = 0, m13 = 0;
    float m21 = 0, m22 = 1, m23 = 0;
    float m31 = 0, m32 = 0, m33 = 1;
    bool operator==(const TMatrix&) const = default;
};

// The product A * B: first A, then B.
TMatrix operator*(const TMatrix& A, const TMatrix& B);
// The point P transformed by M.
TPointF TransformPoint(const TPointF& P, const TMatrix& M);
// True when M only moves (no scaling, rotation, shear or projection), up to float rounding.
bool IsTranslation(const TMatrix& M);

}  // namespace fmx
