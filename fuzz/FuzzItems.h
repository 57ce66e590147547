// What the fuzz targets of item records share: a root document that owns its properties and
// events, the cutting of an input into at most 64 lines, and reading and saving one record.
#pragma once

#include <string>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "rtl/Classes.h"

namespace rvfuzz {

class TFuzzRoot : public TCustomRVData {
public:
    explicit TFuzzRoot(TRVStyle* AStyle) : FStyle(AStyle) {}
    ~TFuzzRoot() override { Clear(); }
    TRVFlags GetFlags() const override { return {rvflRoot}; }
    void SetFlags(TRVFlags) override {}
    TRVDataRootProperties* GetRootProperties() override { return &Props; }
    TRVDataRootEvents* GetRootEvents() override { return &Events; }
    TRVStyle* GetRVStyle() override { return FStyle; }
    TRVDataRootProperties Props;
    TRVDataRootEvents Events;

private:
    TRVStyle* FStyle;
};

inline std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> r;
    size_t pos = 0;
    while (pos <= s.size() && r.size() < 64) {
        size_t e = s.find('\n', pos);
        if (e == std::string::npos) e = s.size();
        r.push_back(s.substr(pos, e - pos));
        pos = e + 1;
    }
    return r;
}

// Reads the fixed fields of a saved record's header line as the document reader does (the tag,
// the sixth field, is quoted and may hold blanks): Fields gets the first five, Tag the tag, and
// the answer is the header tail after them.
inline std::string HeaderTail(const std::string& Header, std::vector<TRVRawByteString>* Fields = nullptr,
    TRVTag* Tag = nullptr) {
    const char* q = Header.c_str();
    for (int i = 0; i < 5; ++i) {
        TRVRawByteString tok;
        RVParseToken(q, tok);
        if (Fields) Fields->push_back(tok);
    }
    TRVTag tag;
    RVParseTagField(q, true, true, 0, tag);
    if (Tag) *Tag = tag;
    return q;
}

// Feeds the data lines L to Item as the document reader does; false when a line was refused.
inline bool ReadDataLines(TCustomRVItemInfo& Item, TCustomRVData* Doc, Integer ReadType,
    const std::vector<std::string>& L) {
    TRVRawByteString name;
    TRVFReadMode mode = rmText;
    TRVFReadState state = rstData;
    bool used = false;
    const int n = static_cast<int>(L.size());
    for (int i = 0; i < n; ++i)
        if (!Item.ReadRVFLine(L[i], Doc, static_cast<TRVFReadMode>(ReadType), i, n, name, mode, state, true, true,
                used, 96))
            return false;
    return true;
}

// The header tail, then the data lines; false when either was refused.
inline bool ReadRecord(TCustomRVItemInfo& Item, TCustomRVData* Doc, const std::string& Tail,
    const std::vector<std::string>& L, Integer ReadType = 0) {
    const char* p = Tail.c_str();
    bool used = false;
    return Item.ReadRVFHeaderTail(p, Doc, true, used) && ReadDataLines(Item, Doc, ReadType, L);
}

// The item's record as the writer saves it (first in its paragraph).
inline std::string SaveRecord(TCustomRVItemInfo& Item, TCustomRVData* Doc) {
    rtl::TBytesStream s;
    Item.SaveRVF(&s, Doc, 0, 0, "", false);
    return s.Bytes();
}

// The data lines of a saved text record (after the header line).
inline std::vector<std::string> DataLines(const std::string& Rec) {
    std::vector<std::string> r;
    size_t pos = Rec.find("\r\n") + 2;
    while (pos < Rec.size()) {
        size_t e = Rec.find("\r\n", pos);
        r.push_back(Rec.substr(pos, e - pos));
        pos = e + 2;
    }
    return r;
}

}  // namespace rvfuzz
