// Helpers of the search tests: a document whose OnTextFound reports are recorded, options by
// name, and short dumps of positions ("item:offset").
#pragma once

#include <string>
#include <vector>

#include "FmtTestUtil.h"

namespace searchtest {

using fmttest::TDoc;
using rvtest::TRVTestStart;

struct TOpts {
    bool Down = true, MatchCase = false, WholeWord = false, FromStart = false, MultiItem = false,
         SmartStart = false, FromStored = false;
};
inline TOpts Up() { TOpts o; o.Down = false; return o; }

// "a:b-c:d", or "-" for item -1.
inline std::string Range(Integer S, Integer SO, Integer E, Integer EO) {
    if (S < 0 || E < 0) return "-";
    return std::to_string(S) + ":" + std::to_string(SO) + "-" + std::to_string(E) + ":" + std::to_string(EO);
}

// The selection of D as item positions, anchor first ("-" when there is none).
inline std::string Sel(TCustomRVFormattedData& D) {
    Integer s = -1, e = -1, so = 0, eo = 0;
    D.StoreSelBounds(s, e, so, eo, false);
    return Range(s, so, e, eo);
}

// Records what OnTextFound reports: the document's name (from Names), the range, "inv" for an
// inverted match; DoDefault is set to Accept.
struct TFoundLog {
    std::vector<std::pair<TCustomRVData*, std::string>> Names;
    std::vector<std::string> Reports;
    bool Accept = true;
    std::u16string LastText;
    void Attach(TDoc& Doc) {
        Doc.RootEvents.OnTextFound = [this](const TRVUnicodeString& AText, TCustomRVData* D, Integer S, Integer SO,
                                         Integer E, Integer EO, bool Inv, bool& DoDefault) {
            std::string name = "?";
            for (auto& n : Names)
                if (n.first == D) name = n.second;
            LastText = AText;
            Reports.push_back(name + " " + Range(S, SO, E, EO) + (Inv ? " inv" : ""));
            DoDefault = Accept;
        };
    }
    std::string Last() const { return Reports.empty() ? "none" : Reports.back(); }
};

inline bool Search(TCustomRVFormattedData& D, const std::u16string& Str, const TOpts& o, Integer AStartItemNo = -1) {
    return D.SearchText(o.Down, o.MatchCase, o.WholeWord, o.FromStart, o.MultiItem, o.SmartStart, o.FromStored, Str,
        AStartItemNo);
}

// Sets the selection from item positions (anchor, active end).
inline void Select(TCustomRVFormattedData& D, Integer S, Integer SO, Integer E, Integer EO) {
    D.RestoreSelBounds(S, E, SO, EO, false);
}

}  // namespace searchtest
