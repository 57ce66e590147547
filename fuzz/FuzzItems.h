// What the fuzz targets of item records share: a root document that owns its properties and
// events, and the cutting of an input into at most 64 lines.
#pragma once

#include <string>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"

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

}  // namespace rvfuzz
