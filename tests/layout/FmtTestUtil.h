// Helpers of the formatted-document tests: documents built from a compact item description.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/RVTestFormattedData.h"
#include "support/RVTestLayoutDump.h"

namespace fmttest {

using rvtest::TRVTestFormattedData;
using rvtest::TRVTestStart;

// A document with two extra text styles: Hidden (rvteoHidden; without HidingStyle a style
// that hides nothing, so that no text can be hidden) and Wide (EmptyWidth 12).
struct TDoc : TRVTestFormattedData {
    explicit TDoc(bool HidingStyle = true) {
        Hidden = AddTextStyle(HidingStyle ? TRVTextOptions{rvteoHidden} : TRVTextOptions{});
        Wide = AddTextStyle({}, 12);
    }
    // Items from a description, one character each:
    //   T shown text starting a paragraph, B shown text starting a line (line break),
    //   t shown text continuing the line, H/b/h the same three in the hidden style,
    //   x a hidden tab continuing the line, o a shown tab continuing the line,
    //   M a list marker (starts a paragraph), L a horizontal line (full width),
    //   e an empty text item in the wide style continuing the line.
    // Text items hold "ab"; an item's paragraph style is the digit after it when one follows.
    void Build(const std::string& Items) {
        for (size_t i = 0; i < Items.size(); ++i) {
            const char c = Items[i];
            Integer para = 0;
            if (i + 1 < Items.size() && Items[i + 1] >= '0' && Items[i + 1] <= '9') para = Items[i + 1] - '0';
            switch (c) {
                case 'T': AddText(u"ab", 0, TRVTestStart::Para, para); break;
                case 'B': AddText(u"ab", 0, TRVTestStart::Line, para); break;
                case 't': AddText(u"ab", 0, TRVTestStart::Same, para); break;
                case 'H': AddText(u"ab", Hidden, TRVTestStart::Para, para); break;
                case 'b': AddText(u"ab", Hidden, TRVTestStart::Line, para); break;
                case 'h': AddText(u"ab", Hidden, TRVTestStart::Same, para); break;
                case 'x': AddTab(true, TRVTestStart::Same, para); break;
                case 'o': AddTab(false, TRVTestStart::Same, para); break;
                case 'M': AddListMarker(para); break;
                case 'L': AddLine(para); break;
                case 'e': AddText(u"", Wide, TRVTestStart::Same, para); break;
                default: break;  // digits
            }
        }
    }
    Integer Hidden = 0, Wide = 0;
};

}  // namespace fmttest
