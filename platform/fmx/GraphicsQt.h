// The Qt objects behind the framework's canvases, paths, bitmaps and SVG documents. Private to
// the platform layer: its .cpp files (and tests) include this; headers of platform/ and every
// file of the engine do not, and a CTest check keeps Qt headers out of the engine.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "fmx/Svg.h"

class QPainter;

namespace fmx {

// Matrices: the framework's record (row vectors, float) and Qt's transform.
QTransform ToQTransform(const TMatrix& M);
TMatrix FromQTransform(const QTransform& T);

// The path a TPathData has collected.
const QPainterPath& QtPath(const TPathData& Path);

// The pixels of a bitmap: premultiplied ARGB32, null while the bitmap is empty. Call
// Bitmap.Changed() after drawing into them.
QImage& QtImage(TBitmap& Bitmap);
const QImage& QtImage(const TBitmap& Bitmap);
// Replaces the pixels (converted to premultiplied ARGB32); raises EBitmapSizeTooBig above the
// size limits.
void SetQtImage(TBitmap& Bitmap, const QImage& Image);

// Decodes Bytes (first frame) as TBitmapCodecManager does; a null image when no codec can or
// the picture is larger than MaxBitmapSize on a side or MaxBitmapArea in all.
QImage DecodeImage(const QByteArray& Bytes);
// Encodes with the codec of Ext; false when there is none or it fails.
bool EncodeImage(const QImage& Image, const String& Ext, Integer Quality, QByteArray& Out);

// An SVG document drawn by a painter, stretched into Dst.
void RenderSvg(const TSvgDocument& Svg, QPainter& Painter, const QRectF& Dst, double Opacity);
// The document rendered over transparency into a Width x Height image; sizes above
// MaxBitmapSize are fitted into it, keeping the proportions.
QImage RasterizeSvg(const TSvgDocument& Svg, Integer Width, Integer Height, double Opacity);

}  // namespace fmx
