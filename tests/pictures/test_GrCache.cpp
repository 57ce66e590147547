#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>

#include "PictureTestUtil.h"
#include "foundation/fmxRVGrCache.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVThumbMaker.h"

namespace {

class GrCache : public ::testing::Test {
protected:
    void SetUp() override {
        RVRegisterSvgGraphicClass();
        RVCreateThumbnailMaker();
        RVGraphicCacheMaxCount = 3;
        cache = std::make_unique<TRVGraphicCache>();
    }
    void TearDown() override {
        holders.clear();
        RVGraphicCacheMaxCount = 100;
        RVUnregisterSvgGraphicClass();
    }
    // A new holder in the cache with a w x h raster picture of type t.
    TRVGraphicHolder* Add(int w, int h, TRVGraphicType t = rvgtPNG) {
        holders.push_back(std::make_unique<TRVGraphicHolder>(cache.get()));
        auto r = TRVRasterGraphicFM::CreateFromBitmap(PatternBitmap(w, h));
        r->SetGraphicType(t);
        holders.back()->SetGraphic(r.release());
        return holders.back().get();
    }
    bool InCache(TRVGraphicHolder* x) const { return cache->IndexOf(x) >= 0; }
    bool Encoded(TRVGraphicHolder* x) const { return !x->GetGraphicAsIs() && x->EncodedStream(); }

    std::unique_ptr<TRVGraphicCache> cache;
    std::vector<std::unique_ptr<TRVGraphicHolder>> holders;
};

std::string HolderBytes(TRVGraphicHolder& h, bool includeSize) {
    rtl::TMemoryStream m;
    h.SaveToStream(&m, includeSize);
    return StreamBytes(m);
}

class FakeOwner : public IRVThumbnailOwner {
public:
    void FreeThumbnailForCache() override { ++freed; }
    int freed = 0;
};

}  // namespace

TEST_F(GrCache, MaxCountSetting) {
    EXPECT_EQ(cache->MaxCount, 3);
    RVGraphicCacheMaxCount = 0;
    EXPECT_EQ(TRVGraphicCache().MaxCount, 3);
    RVGraphicCacheMaxCount = 4;
    EXPECT_EQ(TRVGraphicCache().MaxCount, 4);
    RVThumbnailCacheMaxCount = 0;
    EXPECT_EQ(TRVThumbnailCache().MaxCount, 0);
    RVThumbnailCacheMaxCount = 50;
    EXPECT_EQ(TRVThumbnailCache().MaxCount, 50);
}

// The fourth decoded holder evicts the least recently used one, which then answers its size and
// type from what was recorded, without being decoded.
TEST_F(GrCache, EvictionEncodesTheLeastRecentlyUsedHolder) {
    TRVGraphicHolder* a = Add(5, 4, rvgtGIF);
    TRVGraphicHolder* b = Add(6, 4);
    TRVGraphicHolder* c = Add(7, 4);
    EXPECT_EQ(cache->Count(), 3);
    a->GetGraphic();  // a is now the most recently used
    TRVGraphicHolder* d = Add(8, 4);
    EXPECT_EQ(cache->Count(), 3);
    EXPECT_TRUE(Encoded(b));
    EXPECT_FALSE(InCache(b));
    EXPECT_FALSE(Encoded(a));
    EXPECT_TRUE(InCache(a) && InCache(c) && InCache(d));

    EXPECT_EQ(b->GetWidth(), 6);
    EXPECT_EQ(b->GetHeight(), 4);
    EXPECT_EQ(b->GetGraphicType(), rvgtPNG);
    EXPECT_FALSE(b->IsEmpty());
    EXPECT_TRUE(b->SupportsThumbnails());
    EXPECT_TRUE(Encoded(b));  // none of these decoded it

    // Decoding b evicts c, the least recently used now.
    TRVGraphicFM* g = b->GetGraphic();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Width(), 6);
    EXPECT_EQ(b->EncodedStream(), nullptr);
    EXPECT_TRUE(Encoded(c));
    EXPECT_TRUE(InCache(b));
}

// The recorded type wins over what the bytes say: a GIF picture is written as PNG (no GIF
// encoder) and comes back as a GIF picture with the same pixels.
TEST_F(GrCache, DecodingRestoresTheRecordedType) {
    TRVGraphicHolder* a = Add(5, 4, rvgtGIF);
    auto original = RVGetGraphicHandler()->Clone(a->GetGraphicAsIs());
    Add(1, 1);
    Add(1, 2);
    Add(1, 3);
    ASSERT_TRUE(Encoded(a));
    EXPECT_EQ(a->GetGraphicType(), rvgtGIF);
    EXPECT_EQ(a->GetWritableGraphicType(), rvgtPNG);
    rtl::TMemoryStream bytes;
    bytes.WriteBuffer(a->EncodedStream()->Memory(), const_cast<rtl::TMemoryStream*>(a->EncodedStream())->Size());
    bytes.SetPosition(0);
    EXPECT_EQ(TRVGraphicHandler::GetStreamGraphicType(&bytes), rvgtPNG);
    TRVGraphicFM* g = a->GetGraphic();
    EXPECT_EQ(g->GraphicType(), rvgtGIF);
    EXPECT_TRUE(g->Equals(original.get()));
}

TEST_F(GrCache, TemporaryUseLeavesTheStateAsItWas) {
    TRVGraphicHolder* a = Add(5, 4);
    Add(1, 1);
    Add(1, 2);
    TRVGraphicHolder* d = Add(1, 3);
    ASSERT_TRUE(Encoded(a));
    bool wasActive = true;
    TRVGraphicFM* g = a->GetGraphicTemporary(wasActive);
    EXPECT_FALSE(wasActive);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Width(), 5);
    EXPECT_FALSE(InCache(a));
    EXPECT_EQ(cache->Count(), 3);
    a->FinalizeGetGraphicTemporary(wasActive);
    EXPECT_TRUE(Encoded(a));
    EXPECT_FALSE(InCache(a));
    EXPECT_EQ(a->GetWidth(), 5);

    g = d->GetGraphicTemporary(wasActive);
    EXPECT_TRUE(wasActive);
    d->FinalizeGetGraphicTemporary(wasActive);
    EXPECT_EQ(d->GetGraphicAsIs(), g);
    EXPECT_TRUE(InCache(d));
}

TEST_F(GrCache, SharedPictureSurvivesTheHolderAndStaysOutOfTheCache) {
    auto picture = TRVRasterGraphicFM::CreateFromBitmap(PatternBitmap(3, 3));
    {
        TRVGraphicHolder h(cache.get());
        h.SetShared(true);
        h.SetGraphic(picture.get());
        EXPECT_FALSE(InCache(&h));
        EXPECT_EQ(h.GetGraphic(), picture.get());
        EXPECT_FALSE(InCache(&h));
        for (int i = 0; i < 4; ++i) Add(1, i + 1);  // fills the cache past its size
        EXPECT_EQ(h.GetGraphicAsIs(), picture.get());
    }
    EXPECT_EQ(picture->Width(), 3);  // still alive: ASan would report a use after free
}

TEST_F(GrCache, SharingLeavesAndRejoinsTheCache) {
    TRVGraphicHolder* a = Add(2, 2);
    a->SetShared(true);
    EXPECT_FALSE(InCache(a));
    a->GetGraphic();
    EXPECT_FALSE(InCache(a));
    a->SetShared(false);
    EXPECT_TRUE(InCache(a));
}

TEST_F(GrCache, AssignFromHolders) {
    TRVGraphicHolder empty(cache.get());
    TRVGraphicHolder x(cache.get());
    x.Assign(&empty);
    EXPECT_TRUE(x.IsEmpty());
    EXPECT_EQ(x.GetGraphicAsIs(), nullptr);
    EXPECT_EQ(x.EncodedStream(), nullptr);

    TRVGraphicHolder* a = Add(4, 3);
    TRVGraphicHolder y(cache.get());
    y.Assign(a);
    ASSERT_NE(y.GetGraphicAsIs(), nullptr);
    EXPECT_NE(y.GetGraphicAsIs(), a->GetGraphicAsIs());
    EXPECT_TRUE(y.GetGraphicAsIs()->Equals(a->GetGraphicAsIs()));
    EXPECT_TRUE(InCache(&y));

    // From a shared holder: shared too, the same picture.
    auto picture = TRVRasterGraphicFM::CreateFromBitmap(PatternBitmap(2, 2));
    TRVGraphicHolder s(cache.get());
    s.SetShared(true);
    s.SetGraphic(picture.get());
    TRVGraphicHolder z(cache.get());
    z.Assign(&s);
    EXPECT_TRUE(z.GetShared());
    EXPECT_EQ(z.GetGraphicAsIs(), picture.get());
    EXPECT_FALSE(InCache(&z));
    y.Assign(&y);
    EXPECT_NE(y.GetGraphicAsIs(), nullptr);
}

TEST_F(GrCache, SetGraphicCacheRules) {
    TRVGraphicHolder h(cache.get());
    h.SetGraphic(nullptr);
    EXPECT_FALSE(InCache(&h));
    h.SetGraphic(TRVRasterGraphicFM::CreateFromBitmap(PatternBitmap(2, 2)).release());
    EXPECT_TRUE(InCache(&h));
    h.SetGraphic(h.GetGraphicAsIs());  // the same picture: nothing happens
    EXPECT_NE(h.GetGraphicAsIs(), nullptr);
    h.SetGraphic(nullptr);
    EXPECT_FALSE(InCache(&h));
    EXPECT_TRUE(h.IsEmpty());

    auto keep = TRVRasterGraphicFM::CreateFromBitmap(PatternBitmap(2, 2));
    h.SetGraphic(TRVRasterGraphicFM::CreateFromBitmap(PatternBitmap(3, 3)).release());
    TRVGraphicFM* previous = h.GetGraphicAsIs();
    std::unique_ptr<TRVGraphicFM> prevOwned(previous);  // ReplaceGraphic does not free it
    h.ReplaceGraphic(keep.release());
    EXPECT_NE(h.GetGraphicAsIs(), previous);
    EXPECT_TRUE(InCache(&h));
    EXPECT_EQ(prevOwned->Width(), 3);
}

TEST_F(GrCache, DestroyedHoldersLeaveTheCache) {
    Add(1, 1);
    Add(1, 2);
    holders.clear();
    EXPECT_EQ(cache->Count(), 0);
}

TEST_F(GrCache, ChangeCacheMovesMembership) {
    TRVGraphicHolder* a = Add(2, 2);
    TRVGraphicCache other;
    a->ChangeCache(&other);
    EXPECT_FALSE(InCache(a));
    EXPECT_EQ(other.IndexOf(a), 0);
    a->ChangeCache(cache.get());
    EXPECT_EQ(other.Count(), 0);
}

TEST_F(GrCache, SavingDecodedEncodedAndEmptyHolders) {
    TRVGraphicHolder* a = Add(2, 2);
    std::string decoded = HolderBytes(*a, false);
    std::string sized = HolderBytes(*a, true);
    EXPECT_EQ(size_t(LE32(sized, 0)), decoded.size());
    EXPECT_EQ(sized.substr(4), decoded);
    Add(1, 1);
    Add(1, 2);
    Add(1, 3);
    ASSERT_TRUE(Encoded(a));
    EXPECT_EQ(HolderBytes(*a, false), decoded);
    EXPECT_EQ(HolderBytes(*a, true), sized);
    TRVGraphicHolder empty(cache.get());
    EXPECT_EQ(HolderBytes(empty, true), std::string(4, '\0'));
    EXPECT_EQ(HolderBytes(empty, false), "");

    String hex = a->SaveToString();
    ASSERT_EQ(hex.size(), decoded.size() * 2);
    EXPECT_EQ(hex.substr(0, 16), u"89504E470D0A1A0A");
    QTemporaryDir dir;
    String file = rtl::S(dir.filePath("h.png").toStdString());
    a->SaveToFile(file);
    rtl::TMemoryStream m;
    m.LoadFromFile(file);
    EXPECT_EQ(StreamBytes(m), decoded);
}

// Bytes no codec here reads survive any number of evictions unchanged.
TEST_F(GrCache, UndecodableBytesSurviveEviction) {
    std::string wmf("\xD7\xCD\xC6\x9A\0\0\0\0\0\0\x10\0\x10\0\x60\0\0\0\0\0\x55\x55", 22);
    wmf += std::string(40, '\x07');
    std::string garbage = "this is no picture at all, just text bytes";
    for (const auto& [name, bytes] : {std::pair{"TMetafile", wmf}, std::pair{"TPngImage", garbage}}) {
        SCOPED_TRACE(name);
        TRVPictureFM p;
        std::string d = char(strlen(name)) + std::string(name) + bytes;
        rtl::TBytesStream s(d);
        p.ReadDataProperty(&s);
        ASSERT_NE(p.Graphic(), nullptr);
        holders.push_back(std::make_unique<TRVGraphicHolder>(cache.get()));
        TRVGraphicHolder* h = holders.back().get();
        h->SetGraphic(RVGetGraphicHandler()->Clone(p.Graphic()).release());
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 3; ++i) Add(1, i + 1);
            EXPECT_EQ(h->GetGraphicAsIs(), nullptr);
            EXPECT_EQ(HolderBytes(*h, false), bytes);
            ASSERT_NE(h->GetGraphic(), nullptr);  // decodes (or tries to) and rejoins the cache
            EXPECT_EQ(HolderBytes(*h, false), bytes);
            h->SetGraphic(h->GetGraphicAsIs());  // setting the same picture again loses nothing
            EXPECT_EQ(HolderBytes(*h, false), bytes);
        }
        EXPECT_EQ(h->GetGraphicType(), RVGetGraphicTypeByClassName(rtl::S(name)));
    }
}

TEST_F(GrCache, SvgPicturesGoThroughEncodingUnchanged) {
    const std::string src = ReadFixture("tiny.svg");
    rtl::TBytesStream s(src);
    holders.push_back(std::make_unique<TRVGraphicHolder>(cache.get()));
    TRVGraphicHolder* h = holders.back().get();
    h->SetGraphic(RVGetGraphicHandler()->LoadFromStream(&s).release());
    for (int i = 0; i < 3; ++i) Add(1, i + 1);
    ASSERT_TRUE(Encoded(h));
    EXPECT_EQ(h->GetGraphicType(), rvgtSVG);
    EXPECT_EQ(h->GetWritableGraphicType(), rvgtSVG);
    EXPECT_EQ(h->GetWidth(), 100);
    EXPECT_EQ(HolderBytes(*h, false), src);
    TRVGraphicFM* g = h->GetGraphic();
    ASSERT_NE(dynamic_cast<TRVSvgImageSkiaFM*>(g), nullptr);
    EXPECT_EQ(g->Height(), 20);

    // Without a class for the recorded type the holder stays encoded and keeps its bytes.
    for (int i = 0; i < 3; ++i) Add(2, i + 1);
    ASSERT_TRUE(Encoded(h));
    RVUnregisterSvgGraphicClass();
    EXPECT_EQ(h->GetGraphic(), nullptr);
    EXPECT_TRUE(Encoded(h));
    EXPECT_EQ(HolderBytes(*h, false), src);
    EXPECT_FALSE(h->IsEmpty());
}

// A JPEG goes through any number of evictions without being encoded again.
TEST_F(GrCache, EvictionKeepsTheOriginalBytes) {
    const std::string jpg = ReadFixture("tiny.jpg");
    rtl::TBytesStream s(jpg);
    holders.push_back(std::make_unique<TRVGraphicHolder>(cache.get()));
    TRVGraphicHolder* h = holders.back().get();
    h->SetGraphic(RVGetGraphicHandler()->LoadFromStream(&s).release());
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 3; ++i) Add(1, i + 1);
        ASSERT_TRUE(Encoded(h));
        EXPECT_EQ(HolderBytes(*h, false), jpg);
        EXPECT_EQ(h->GetWritableGraphicType(), rvgtJPEG);
        ASSERT_NE(h->GetGraphic(), nullptr);
        EXPECT_EQ(HolderBytes(*h, false), jpg);
    }
}

TEST_F(GrCache, AssignFromAnEncodedHolderDecodesTheSource) {
    TRVGraphicHolder* a = Add(4, 3, rvgtBitmap);
    for (int i = 0; i < 3; ++i) Add(1, i + 1);
    ASSERT_TRUE(Encoded(a));
    TRVGraphicHolder y(cache.get());
    y.Assign(a);
    ASSERT_NE(y.GetGraphicAsIs(), nullptr);
    ASSERT_NE(a->GetGraphicAsIs(), nullptr);
    EXPECT_NE(y.GetGraphicAsIs(), a->GetGraphicAsIs());
    EXPECT_EQ(y.GetGraphicType(), rvgtBitmap);
    EXPECT_TRUE(y.GetGraphicAsIs()->Equals(a->GetGraphicAsIs()));
}

TEST_F(GrCache, CreateGraphicMakesAnEmptyPictureOfTheRecordedType) {
    TRVGraphicHolder h(cache.get());
    h.SetGraphicType(rvgtJPEG);
    EXPECT_EQ(h.GetGraphicType(), rvgtJPEG);
    h.CreateGraphic(true);
    ASSERT_NE(h.GetGraphicAsIs(), nullptr);
    EXPECT_EQ(h.GetGraphicAsIs()->GraphicType(), rvgtJPEG);
    EXPECT_TRUE(h.IsEmpty());
}

// ---------------------------------------------------------------- thumbnails

TEST_F(GrCache, ThumbnailCacheDropsTheOldestOwner) {
    TRVThumbnailCache tc;
    tc.MaxCount = 2;
    FakeOwner a, b, c;
    tc.AddThumbnail(&a);
    tc.AddThumbnail(&b);
    tc.AddThumbnail(&a);  // a moves to the end
    tc.AddThumbnail(&c);
    EXPECT_EQ(b.freed, 1);
    EXPECT_EQ(a.freed, 0);
    EXPECT_EQ(tc.Count(), 2);
    tc.RemoveThumbnail(&a);
    tc.RemoveThumbnail(&a);
    EXPECT_EQ(tc.Count(), 1);
    tc.MaxCount = 0;
    tc.AddThumbnail(&b);
    EXPECT_EQ(tc.IndexOf(&b), -1);
    EXPECT_EQ(c.freed, 0);  // nothing is dropped while nothing may be added
    EXPECT_EQ(tc.Count(), 1);
    tc.RemoveThumbnail(&c);
    tc.MaxCount = -1;
    tc.AddThumbnail(&a);
    EXPECT_EQ(tc.Count(), 0);
}

TEST_F(GrCache, AdjustThumbnailSize) {
    TRVThumbnailMaker* m = RVThumbnailMaker();
    ASSERT_NE(m, nullptr);
    struct Case {
        int w, h, ew, eh;
    } cases[] = {{6000, 1500, 3000, 750}, {2000, 1000, 2000, 1000}, {3000, 3000, 3000, 3000}, {1500, 6000, 750, 3000},
                 {6001, 1, 3000, 0},     {4500, 3001, 3000, 2001}};  // 2000.67
    for (const auto& c : cases) {
        int w = c.w, h = c.h;
        m->AdjustThumbnailSize(w, h);
        EXPECT_EQ(w, c.ew);
        EXPECT_EQ(h, c.eh);
    }
    int w = 12000, h = 2;  // 0.5 rounds to even
    m->AdjustThumbnailSize(w, h);
    EXPECT_EQ(h, 0);
    w = 4000, h = 6;  // 4.5 rounds to even
    m->AdjustThumbnailSize(w, h);
    EXPECT_EQ(h, 4);
}

TEST_F(GrCache, MakeThumbnail) {
    TRVThumbnailMaker* m = RVThumbnailMaker();
    auto svg = RVGetGraphicHandler()->CreateGraphicByType(rvgtSVG);
    rtl::TBytesStream s("<svg xmlns='http://www.w3.org/2000/svg' width='4000' height='4000'><rect width='4000' height='4000' fill='red'/></svg>");
    svg->LoadFromStream(&s, false);
    EXPECT_EQ(m->MakeThumbnail(svg.get(), 5000, 5000), nullptr);
    EXPECT_EQ(m->MakeThumbnail(svg.get(), 4000, 4000), nullptr);
    EXPECT_EQ(m->MakeThumbnail(svg.get(), 0, 100), nullptr);
    EXPECT_EQ(m->MakeThumbnail(nullptr, 10, 10), nullptr);
    auto t = m->MakeThumbnail(svg.get(), 2000, 2000);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Width(), 2000);
    EXPECT_EQ(t->Height(), 2000);
    EXPECT_EQ(t->Pixel(1000, 1000), 0xFFFF0000u);
    // Larger than the maximum thumbnail size: reduced to it.
    auto big = m->MakeThumbnail(svg.get(), 6000, 3000);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Width(), 3000);
    EXPECT_EQ(big->Height(), 1500);

    TRVRasterGraphicFM empty;
    EXPECT_EQ(m->MakeThumbnail(&empty, 10, 10), nullptr);
    auto small = TRVRasterGraphicFM::CreateFromBitmap(PatternBitmap(4, 2));
    auto up = m->MakeThumbnail(small.get(), 8, 4);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->Width(), 8);
}
