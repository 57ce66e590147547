// PDF documents: pages of a given size in points (1/72 inch), each drawn through a canvas, with
// text kept as text and the fonts embedded; document information when it is given. A document
// is written either to a file, through a temporary file in the same folder that replaces the
// file only when the whole document was written, or into memory.
#pragma once

#include <memory>
#include <string>

#include "fmx/Types.h"

namespace fmx {

class TCanvas;

// Document information. Title and Creator go into the document's information dictionary; with
// any of Author, Subject, Keywords or the dates the document also carries XMP metadata with all
// of them. Dates are days since 1899-12-30 (0: not given).
// EncodingQuality above 100 keeps pictures lossless (compressed without loss); 100 or less lets
// the writer store opaque pictures as JPEG where that is smaller (at the writer's own quality,
// which cannot be chosen). A document made without metadata keeps pictures lossless.
// RasterDPI is kept with the rest: the writer draws shapes, text and pictures as they are and
// never turns a drawing into a raster picture, so it has nothing to apply it to.
struct TPdfMetadata {
    String Title, Author, Subject, Keywords, Creator, Producer;
    double Creation = 0, Modified = 0;
    float RasterDPI = 72;
    bool PDFA = false;
    Integer EncodingQuality = 101;
};

class TPdfDocument {
public:
    // A document for FileName (null when the temporary file cannot be made). FileName itself is
    // touched only by a successful Close.
    static std::unique_ptr<TPdfDocument> CreateOnFile(const String& FileName, const TPdfMetadata* Meta);
    // A document in memory (Bytes after Close).
    static std::unique_ptr<TPdfDocument> CreateInMemory(const TPdfMetadata* Meta);
    // A document that was not closed leaves nothing behind (the temporary file is removed).
    ~TPdfDocument();
    TPdfDocument(const TPdfDocument&) = delete;
    TPdfDocument& operator=(const TPdfDocument&) = delete;

    // Starts a page of Width x Height points and answers its canvas (one unit = one point),
    // valid until EndPage; null when the page cannot be started.
    TCanvas* BeginPage(float Width, float Height);
    void EndPage();
    // Finishes the document (and, for a file, moves it into place); false on any failure.
    bool Close();
    Integer PageCount() const;
    // The document's bytes (documents in memory, after Close).
    const std::string& Bytes() const;

private:
    TPdfDocument();
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// A PDF that Qt's writer made, with the text of its glyphs made the document's own characters:
// in each font's ToUnicode map, presentation forms (the contextual forms of Arabic letters,
// ligatures of Latin letters) become the letters they stand for, and the objects after a map
// that changed are given their new places in the cross-reference table. Anything else is
// given back unchanged, as is a PDF whose maps or table this cannot read. TPdfDocument::Close
// applies it.
std::string MendPdfTextMaps(std::string Pdf);

}  // namespace fmx
