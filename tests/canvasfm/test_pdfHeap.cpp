// While a PDF is being written the heap keeps freed memory and serves large blocks itself
// (Qt's engine allocates and frees each page's buffers); when the last document in writing is
// closed or dropped the C library's default limits come back. Documents written at the same
// time count together, and each still comes out whole.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <string>

#include "fmx/Pdf.h"
#include "fmx/TextLayout.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPdfHeapOwnMalloc = false;  // the sanitizer's allocator ignores the limits
#else
constexpr bool kPdfHeapOwnMalloc = true;
#endif

// Whether a block of 1 MiB is mapped on its own (the default limit) rather than served from the
// heap (the limit kept while a PDF is written).
bool PdfHeapMapsLargeBlocks() {
    const std::size_t before = mallinfo2().hblkhd;
    void* p = std::malloc(1 << 20);
    static_cast<volatile char*>(p)[0] = 1;  // a block that is used, so it is really allocated
    const std::size_t during = mallinfo2().hblkhd;
    std::free(p);
    return during >= before + (1 << 20);
}

void PdfHeapDrawLine(fmx::TCanvas* C, const String& Text) {
    fmx::TTextLayout l;
    l.SetFont(fmx::TFont(u"DejaVu Sans", 12));
    l.SetText(Text);
    l.SetTopLeft({20, 20});
    l.SetMaxSize({360, 30});
    l.RenderLayout(C);
}

bool PdfHeapLooksWhole(const std::string& Bytes) {
    return Bytes.rfind("%PDF-", 0) == 0 && Bytes.find("%%EOF", Bytes.size() > 16 ? Bytes.size() - 16 : 0) != std::string::npos;
}

}  // namespace

TEST(PdfHeap, KeptWhileAnyDocumentIsWritten) {
    auto a = fmx::TPdfDocument::CreateInMemory(nullptr);
    auto b = fmx::TPdfDocument::CreateInMemory(nullptr);
    PdfHeapDrawLine(a->BeginPage(400, 300), u"first document");
    a->EndPage();
    if (kPdfHeapOwnMalloc) EXPECT_FALSE(PdfHeapMapsLargeBlocks()) << "kept while the first is written";
    PdfHeapDrawLine(b->BeginPage(400, 300), u"second document");
    b->EndPage();
    ASSERT_TRUE(a->Close());
    EXPECT_TRUE(PdfHeapLooksWhole(a->Bytes()));
    if (kPdfHeapOwnMalloc) EXPECT_FALSE(PdfHeapMapsLargeBlocks()) << "still kept while the second is written";
    PdfHeapDrawLine(b->BeginPage(400, 300), u"its second page");
    b->EndPage();
    b.reset();  // dropped without Close
    if (kPdfHeapOwnMalloc) EXPECT_TRUE(PdfHeapMapsLargeBlocks()) << "the default again after the last";
    // And again for a later export.
    auto c = fmx::TPdfDocument::CreateInMemory(nullptr);
    PdfHeapDrawLine(c->BeginPage(400, 300), u"later document");
    c->EndPage();
    if (kPdfHeapOwnMalloc) EXPECT_FALSE(PdfHeapMapsLargeBlocks());
    ASSERT_TRUE(c->Close());
    EXPECT_TRUE(PdfHeapLooksWhole(c->Bytes()));
    if (kPdfHeapOwnMalloc) EXPECT_TRUE(PdfHeapMapsLargeBlocks());
}
