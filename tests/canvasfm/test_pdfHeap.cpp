// An export changes none of the C library's heap settings: while PDF documents are written and
// after them no limit is set and no memory is trimmed (the library keeps adjusting its limits
// itself; they cannot be read back, so a limit once set could not be given back). The calls are
// counted by taking mallopt and malloc_trim over in this program and handing them on.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "fmx/Pdf.h"
#include "fmx/TextLayout.h"

namespace {

std::atomic<int> PdfHeapSettingCalls{0};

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

extern "C" int mallopt(int Param, int Value) {
    ++PdfHeapSettingCalls;
    using TMallopt = int (*)(int, int);
    static const auto own = reinterpret_cast<TMallopt>(dlsym(RTLD_NEXT, "mallopt"));
    return own ? own(Param, Value) : 0;
}

extern "C" int malloc_trim(size_t Pad) {
    ++PdfHeapSettingCalls;
    using TMallocTrim = int (*)(size_t);
    static const auto own = reinterpret_cast<TMallocTrim>(dlsym(RTLD_NEXT, "malloc_trim"));
    return own ? own(Pad) : 0;
}

TEST(PdfHeap, ExportsLeaveTheHeapSettingsAlone) {
    const int before = PdfHeapSettingCalls;
    // Two documents written at the same time, one closed, one dropped, and a later one.
    auto a = fmx::TPdfDocument::CreateInMemory(nullptr);
    auto b = fmx::TPdfDocument::CreateInMemory(nullptr);
    PdfHeapDrawLine(a->BeginPage(400, 300), u"first document");
    a->EndPage();
    PdfHeapDrawLine(b->BeginPage(400, 300), u"second document");
    b->EndPage();
    ASSERT_TRUE(a->Close());
    EXPECT_TRUE(PdfHeapLooksWhole(a->Bytes()));
    PdfHeapDrawLine(b->BeginPage(400, 300), u"its second page");
    b->EndPage();
    b.reset();  // dropped without Close
    auto c = fmx::TPdfDocument::CreateInMemory(nullptr);
    for (int page = 0; page < 20; ++page) {
        PdfHeapDrawLine(c->BeginPage(400, 300), u"later document, page " + String(1, char16_t(u'a' + page)));
        c->EndPage();
    }
    ASSERT_TRUE(c->Close());
    EXPECT_TRUE(PdfHeapLooksWhole(c->Bytes()));
    EXPECT_EQ(PdfHeapSettingCalls - before, 0) << "calls of mallopt or malloc_trim";
}
