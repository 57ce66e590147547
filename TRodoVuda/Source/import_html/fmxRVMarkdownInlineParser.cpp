#include "import_html/fmxRVMarkdownInlineParser.h"

#include <algorithm>

#include "document/fmxRVMarkdownFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "import_word/fmxRVHtmlLoadFuncs.h"

namespace {

// Tab, U+000B, form feed, CR and space: the white space of destinations, titles and labels.
bool IsWS(Char Ch) { return Ch == 9 || Ch == 11 || Ch == 12 || Ch == 13 || Ch == 32; }
// The blanks between the parts of an HTML tag (a line end is not one).
bool IsTagBlank(Char Ch) { return Ch == 9 || Ch == 11 || Ch == 12 || Ch == 32; }
bool IsAsciiDigit(Char Ch) { return Ch >= u'0' && Ch <= u'9'; }
bool IsAsciiAlnum(Char Ch) { return RVIsAsciiLetter(Ch) || IsAsciiDigit(Ch); }

// The label of a reference: blanks at both ends removed, CRs as spaces (inner runs stay).
TRVUnicodeString NormalizeLabel(const TRVUnicodeString& S) {
    size_t b = 0, e = S.size();
    while (b < e && IsWS(S[b])) ++b;
    while (e > b && IsWS(S[e - 1])) --e;
    TRVUnicodeString r = S.substr(b, e - b);
    std::replace(r.begin(), r.end(), Char(13), Char(32));
    return r;
}

bool IsAbsoluteURI(const TRVUnicodeString& S) {
    if (S.size() < 4 || !RVIsAsciiLetter(S[0])) return false;
    size_t i = 1;
    while (i < S.size() && (IsAsciiAlnum(S[i]) || S[i] == u'+' || S[i] == u'-' || S[i] == u'.')) ++i;
    if (i < 2 || i > 32 || i >= S.size() || S[i] != u':') return false;
    for (size_t k = i + 1; k < S.size(); ++k)
        if (S[k] <= 0x20 || S[k] == u'<' || S[k] == u'>') return false;
    return true;
}

bool IsEmailAddress(const TRVUnicodeString& S) {
    static const char16_t* const localExtra = u".!#$%&'*+/=?^_`{|}~-";
    if (S.size() < 4 || S[0] == u'@' || S.back() == u'-' || S.back() == u'.') return false;
    size_t at = S.find(u'@');
    if (at == String::npos || at == 0) return false;
    for (size_t i = 0; i < at; ++i)
        if (!IsAsciiAlnum(S[i]) && !std::char_traits<char16_t>::find(localExtra, 20, S[i])) return false;
    size_t start = at + 1;
    if (start >= S.size()) return false;
    while (true) {
        size_t dot = S.find(u'.', start);
        size_t end = dot == String::npos ? S.size() : dot;
        size_t len = end - start;
        if (len == 0 || len > 63 || !IsAsciiAlnum(S[start]) || S[end - 1] == u'-') return false;
        for (size_t i = start; i < end; ++i)
            if (!IsAsciiAlnum(S[i]) && S[i] != u'-') return false;
        if (dot == String::npos) return true;
        start = dot + 1;
    }
}

}  // namespace

// ---------------------------------------------------------------- HTML tags

bool RVMarkdownParseHTMLTag(const TRVUnicodeString& S, TRVUnicodeString& TagName, TRVStringList* Attributes) {
    TagName.clear();
    Attributes->Clear();
    size_t n = S.size(), i = 0;
    if (i >= n || !RVIsAsciiLetter(S[i])) return false;
    while (i < n && (IsAsciiAlnum(S[i]) || S[i] == u'-')) ++i;
    TagName = S.substr(0, i);
    while (i < n) {
        size_t blanks = i;
        while (i < n && IsTagBlank(S[i])) ++i;
        if (i >= n) return true;
        if (S[i] == u'/') return i + 1 == n;
        if (i == blanks) return false;  // an attribute must follow blanks
        Char c = S[i];
        if (!RVIsAsciiLetter(c) && c != u'_' && c != u':') return false;
        size_t nameStart = i;
        while (i < n && (IsAsciiAlnum(S[i]) || S[i] == u'_' || S[i] == u'.' || S[i] == u':' || S[i] == u'-')) ++i;
        TRVUnicodeString name = S.substr(nameStart, i - nameStart), value;
        size_t j = i;
        while (j < n && IsTagBlank(S[j])) ++j;
        if (j < n && S[j] == u'=') {
            ++j;
            while (j < n && IsTagBlank(S[j])) ++j;
            if (j >= n) return false;
            if (S[j] == u'"' || S[j] == u'\'') {
                size_t close = S.find(S[j], j + 1);
                if (close == String::npos) return false;
                value = S.substr(j + 1, close - j - 1);
                i = close + 1;
            } else {
                size_t k = j;
                while (k < n && !IsTagBlank(S[k])) {
                    Char v = S[k];
                    if (v == 13 || v == u'"' || v == u'\'' || v == u'<' || v == u'=' || v == u'>' || v == u'`')
                        return false;
                    ++k;
                }
                if (k == j) return false;
                value = S.substr(j, k - j);
                i = k;
            }
        }
        Attributes->Add(name + u"=" + value);
    }
    return true;
}

// ---------------------------------------------------------------- TRVMarkdownInlineParser

TRVMarkdownInlineParser::TRVMarkdownInlineParser() : FObjects(std::make_unique<TRVMDInlineObjectList>()) {}
TRVMarkdownInlineParser::~TRVMarkdownInlineParser() = default;

TRVUnicodeString TRVMarkdownInlineParser::Sub(Integer From, Integer To) const {
    From = std::max(From, 1);
    To = std::min(To, Len());
    if (To < From) return {};
    return FText.substr(size_t(From - 1), size_t(To - From + 1));
}

void TRVMarkdownInlineParser::Parse(const TRVUnicodeString& S) {
    FWorkSteps = 0;
    FObjects->Clear();
    FText = S;
    FBrackets.clear();
    FInactiveBelow = 0;
    FNextGT = 0;
    for (auto& t : FTerminators) t = TTerminatorCache();
    FBracketSums.clear();
    FBracketMin.clear();
    FNoClosingTagFrom.clear();
    FBacktickRuns.clear();
    const Integer n = Len();
    for (Integer i = 1; i <= n;) {
        if (C(i) != u'`') {
            ++i;
            continue;
        }
        Integer j = i;
        while (C(j) == u'`') ++j;
        FBacktickRuns[j - i].push_back(i);
        i = j;
    }
    bool escaped = false;
    Integer i = 1;
    while (i <= n) {
        Char c = C(i);
        if (c == u'\\') {
            escaped = !escaped;
            ++i;
            continue;
        }
        if (c == 13) {
            if (escaped)
                FObjects->Add(new TRVMDInlineObject(rvmdiotLineBreak, i - 1, i));
            else if (i >= 3 && C(i - 1) == u' ' && C(i - 2) == u' ') {
                Integer f = i - 1;
                while (f > 1 && C(f - 1) == u' ') --f;
                FObjects->Add(new TRVMDInlineObject(rvmdiotLineBreak, f, i));
            } else if (KeepLineBreaks)
                FObjects->Add(new TRVMDInlineObject(rvmdiotLineBreak, i, i));
            escaped = false;
            ++i;
            continue;
        }
        if (escaped) {
            escaped = false;
            ++i;
            continue;
        }
        switch (c) {
        case u'!':
            if (C(i + 1) == u'[') {
                auto* d = new TRVMDInlineDelimiter(u'!', i, i + 1);
                FBrackets.push_back({d, FObjects->Add(d)});
                i += 2;
            } else
                ++i;
            break;
        case u'*':
        case u'_': {
            Integer j = i;
            while (C(j + 1) == c) ++j;
            auto* d = new TRVMDInlineDelimiter(c, i, j);
            d->CanOpen = RVMarkdownCanOpenEmphasis(FText, i, j);
            d->CanClose = RVMarkdownCanCloseEmphasis(FText, i, j);
            FObjects->Add(d);
            i = j + 1;
            break;
        }
        case u'[': {
            auto* d = new TRVMDInlineDelimiter(u'[', i, i);
            FBrackets.push_back({d, FObjects->Add(d)});
            ++i;
            break;
        }
        case u']': i = ParseClosingBracket(i); break;
        case u'<': i = ParseAngle(i); break;
        case u'`': i = ParseCodeSpan(i); break;
        default: ++i;
        }
    }
    FBrackets.clear();
    // Drop the places of removed brackets.
    Integer w = 0;
    for (Integer k = 0; k < FObjects->Count(); ++k)
        if (TRVMDInlineObject* o = FObjects->Obj(k)) FObjects->Put(w++, o);
    while (FObjects->Count() > w) FObjects->DeleteAsPointer(FObjects->Count() - 1);
    ProcessEmphasis(FObjects.get(), MaxNesting);
}

Integer TRVMarkdownInlineParser::ParseCodeSpan(Integer P) {
    Integer q = P;
    while (C(q) == u'`') ++q;
    Integer L = q - P;
    // The closing run: the first maximal run of exactly L backticks after the opening run.
    auto runs = FBacktickRuns.find(L);
    Integer close = 0;
    if (runs != FBacktickRuns.end()) {
        auto it = std::upper_bound(runs->second.begin(), runs->second.end(), q - 1);
        if (it != runs->second.end()) close = *it;
    }
    if (!close) return q;  // the run is ordinary text
    Integer from = q, to = close - 1;  // the content
    Integer skip = L;
    auto isSp = [&](Integer k) { return C(k) == u' ' || C(k) == 13; };
    if (to - from + 1 > 2 && isSp(from) && isSp(to)) {
        bool onlySpaces = true;
        for (Integer k = from; k <= to && onlySpaces; ++k) onlySpaces = isSp(k);
        if (!onlySpaces) skip = L + 1;
    }
    FObjects->Add(new TRVMDInlineCodeSpan(P, close + L - 1, skip));
    return close + L;
}

bool TRVMarkdownInlineParser::FindLabel(const TRVUnicodeString& Label, TRVUnicodeString& Target,
                                        TRVUnicodeString& Title) const {
    Target.clear();
    Title.clear();
    return LinkDefinitions && LinkDefinitions->GetLink(Label, Target, Title);
}

bool TRVMarkdownInlineParser::IsBracketBalanced(Integer From, Integer To) {
    // Walking From..To, an unescaped "[" raises the depth and an unescaped "]" lowers it, never
    // below zero; the text is balanced when the walk ends at zero. With G the running sum of
    // those steps over the whole text, the walk ends at G[To] - min(G[From-1], min G[From..To]),
    // so one range minimum answers it. (A backslash run never crosses From: the character before
    // it is the "[" of the opener.)
    if (To < From) return true;
    const Integer n = Len();
    if (FBracketSums.empty()) {
        FBracketSums.assign(size_t(n) + 1, 0);
        bool esc = false;
        for (Integer k = 1; k <= n; ++k) {
            Char c = C(k);
            Integer step = 0;
            if (c == u'\\')
                esc = !esc;
            else {
                if (!esc) step = c == u'[' ? 1 : c == u']' ? -1 : 0;
                esc = false;
            }
            FBracketSums[size_t(k)] = FBracketSums[size_t(k - 1)] + step;
        }
        // A segment tree of minimums over G[1..n] (leaves at n..2n-1).
        FBracketMin.assign(2 * size_t(n), 0);
        for (Integer k = 0; k < n; ++k) FBracketMin[size_t(n + k)] = FBracketSums[size_t(k + 1)];
        for (Integer k = n - 1; k >= 1; --k)
            FBracketMin[size_t(k)] = std::min(FBracketMin[size_t(2 * k)], FBracketMin[size_t(2 * k + 1)]);
    }
    Integer lo = From - 1 + n, hi = To - 1 + n + 1;  // leaves [lo, hi)
    Integer m = FBracketSums[size_t(From - 1)];
    for (; lo < hi; lo /= 2, hi /= 2) {
        if (lo & 1) m = std::min(m, FBracketMin[size_t(lo++)]);
        if (hi & 1) m = std::min(m, FBracketMin[size_t(--hi)]);
    }
    return FBracketSums[size_t(To)] == m;
}

Integer TRVMarkdownInlineParser::FindTerminator(Char Kind, Integer From) {
    // The answer of the last search of this kind holds for any later start up to the position it
    // found: the backslash runs before each candidate lie wholly after either start (a start
    // follows a quote, a parenthesis or "<"), so each candidate is escaped the same way.
    TTerminatorCache& cache = FTerminators[Kind == u'"' ? 0 : Kind == u'\'' ? 1 : Kind == u')' ? 2 : 3];
    if (cache.From > 0 && From >= cache.From && From <= cache.Found) return cache.Found;
    const Integer n = Len();
    Integer i = From;
    bool esc = false;
    for (; i <= n; ++i) {
        Char c = C(i);
        if (Kind == u'>' && c == 13) break;
        if (c == u'\\') {
            esc = !esc;
            continue;
        }
        if (!esc) {
            if (c == Kind) break;
            if (Kind == u')' && c == u'(') break;
            if (Kind == u'>' && c == u'<') break;
        }
        esc = false;
    }
    cache.From = From;
    cache.Found = i;
    return i;
}

bool TRVMarkdownInlineParser::ParseInlineDestination(Integer P, Integer& End, TRVUnicodeString& Dest,
                                                     TRVUnicodeString& Title) {
    // P is the "("; the scan starts after it.
    const Integer n = Len();
    Integer i = P + 1;
    Dest.clear();
    Title.clear();
    auto skipWS = [&] {
        while (i <= n && IsWS(C(i))) ++i;
    };
    auto parseTitle = [&](Char closeCh) -> bool {
        // i is at the opening character
        Integer start = ++i;
        i = FindTerminator(closeCh, start);
        if (i > n || C(i) != closeCh) return false;  // the end, or "(" inside a "(" title
        Title = Sub(start, i - 1);
        ++i;
        skipWS();
        if (C(i) != u')') return false;
        End = i;
        return true;
    };
    skipWS();
    if (i > n) return false;
    Char c = C(i);
    if (c == u')') {
        End = i;
        return true;
    }
    if (c == u'(') return parseTitle(u')');
    if (c == u'<') {
        Integer start = ++i;
        i = FindTerminator(u'>', start);
        if (i > n || C(i) != u'>') return false;  // the end, a line end or "<"
        Dest = Sub(start, i - 1);
        ++i;
    } else {
        Integer start = i, depth = 0;
        bool esc = false;
        for (; i <= n; ++i) {
            Char d = C(i);
            if (IsWS(d)) {
                if (depth > 0) return false;
                break;
            }
            if (d == u'\\') {
                esc = !esc;
                continue;
            }
            if (!esc) {
                if (d == u'(') {
                    if (++depth > MaxDestinationParens) return false;
                }
                else if (d == u')') {
                    if (depth == 0) {
                        Dest = Sub(start, i - 1);
                        End = i;
                        return true;
                    }
                    --depth;
                }
            }
            esc = false;
        }
        if (i > n) return false;
        Dest = Sub(start, i - 1);
    }
    skipWS();
    if (i > n) return false;
    c = C(i);
    if (c == u')') {
        End = i;
        return true;
    }
    if (c == u'"' || c == u'\'') return parseTitle(c);
    if (c == u'(') return parseTitle(u')');
    return false;
}

Integer TRVMarkdownInlineParser::ParseClosingBracket(Integer P) {
    if (FBrackets.empty()) return P + 1;
    // The bracket's list index stays valid: objects are only appended after it, a removed
    // bracket leaves an empty place, and a link replaces its opener in place.
    TRVMDInlineDelimiter* opener = FBrackets.back().first;
    const Integer openerPos = FBrackets.back().second;
    const bool inactive = !opener->Active || (opener->Delimiter == u'[' && FBrackets.size() - 1 < FInactiveBelow);
    auto removeOpener = [&] {
        FBrackets.pop_back();
        FInactiveBelow = std::min(FInactiveBelow, FBrackets.size());
        delete opener;
        FObjects->Put(openerPos, nullptr);
    };
    if (inactive) {
        removeOpener();
        return P + 1;
    }
    const Integer textFrom = opener->ToIndex + 1;  // after "[" (or "![")
    if (!IsBracketBalanced(textFrom, P - 1)) {
        removeOpener();
        return P + 1;
    }
    // The link text is copied only when it can be a label or becomes a link's text.
    const bool shortText = P - textFrom <= MaxLabelLength;
    const TRVUnicodeString linkText = shortText ? Sub(textFrom, P - 1) : TRVUnicodeString();
    TRVUnicodeString target, title, ref;
    Integer end = 0;
    bool ok = false, tryShortcut = true;
    if (P + 2 <= Len()) {
        if (C(P + 1) == u'(') {
            ok = ParseInlineDestination(P + 1, end, target, title);
        } else if (C(P + 1) == u'[') {
            // A reference label; "[]" uses the link text.
            Integer k = P + 2;
            bool esc = false, malformed = false;
            for (; k <= Len() && k - (P + 2) <= MaxLabelLength; ++k) {
                Char c = C(k);
                if (c == u'\\') {
                    esc = !esc;
                    continue;
                }
                if (!esc) {
                    if (c == u']') break;
                    if (c == u'[') {
                        malformed = true;
                        break;
                    }
                }
                esc = false;
            }
            if (!malformed && k <= Len() && C(k) == u']') {
                if (k == P + 2 && !shortText) {
                    tryShortcut = false;  // a collapsed reference with an over-long label
                } else {
                TRVUnicodeString label = k == P + 2 ? linkText : Sub(P + 2, k - 1);
                bool hasText = false;
                for (Char c : label) hasText = hasText || !IsWS(c);
                if (k == P + 2 || (hasText && k - (P + 2) <= MaxLabelLength)) {
                    tryShortcut = false;
                    ref = NormalizeLabel(label);
                    ok = FindLabel(ref, target, title);
                    end = k;
                }
                }
            }
        }
    }
    // A label is at most 999 characters, so a longer link text is no shortcut reference.
    if (!ok && tryShortcut && shortText) {
        ref = NormalizeLabel(linkText);
        ok = FindLabel(ref, target, title);
        end = P;
    }
    if (!ok) {
        removeOpener();
        return P + 1;
    }
    const bool isImage = opener->Delimiter == u'!';
    auto* link = new TRVMDInlineLinkOrImage(isImage ? rvmdiotImage : rvmdiotLink, opener->FromIndex, end);
    link->ClosingBracketIndex = P;
    link->Text = shortText ? linkText : Sub(textFrom, P - 1);
    link->Target = Unescape(target);
    link->Title = Unescape(title);
    link->Ref = ref;
    Integer depth = 1;
    for (Integer k = openerPos + 1; k < FObjects->Count(); ++k) {
        ++FWorkSteps;
        if (auto* inner = dynamic_cast<TRVMDInlineContainer*>(FObjects->Obj(k))) depth = std::max(depth, inner->Depth + 1);
    }
    if (depth > MaxNesting) {
        delete link;
        // Every opener left lies before this one, so before the container nested too deeply:
        // none of them can make a link or image either, and each would end as ordinary text at
        // a later "]" (which stays text too). They become text now, so that no later "]" looks
        // over the objects after them again.
        for (auto& [d, at] : FBrackets) {
            delete d;
            FObjects->Put(at, nullptr);
        }
        FBrackets.clear();
        FInactiveBelow = 0;
        return P + 1;
    }
    link->Depth = depth;
    // The objects after the opener lie inside the link text: they move into the link.
    for (Integer k = openerPos + 1; k < FObjects->Count(); ++k) {
        ++FWorkSteps;
        TRVMDInlineObject* o = FObjects->Obj(k);
        if (!o) continue;
        if (o->FromIndex < link->FromIndex) RVMarkdownParsingError(u"item cannot be moved to a container");
        link->Items()->Add(o);
    }
    while (FObjects->Count() > openerPos + 1) FObjects->DeleteAsPointer(FObjects->Count() - 1);
    FBrackets.pop_back();
    // Brackets inside the link text moved with it and can no longer open.
    while (!FBrackets.empty() && FBrackets.back().second > openerPos) FBrackets.pop_back();
    delete opener;
    FObjects->Put(openerPos, link);
    if (!isImage) FInactiveBelow = FBrackets.size();  // links cannot contain links
    else FInactiveBelow = std::min(FInactiveBelow, FBrackets.size());
    return end + 1;
}

Integer TRVMarkdownInlineParser::NextGT(Integer P) {
    if (FNextGT == 0 || (FNextGT <= Len() && FNextGT < P)) {
        Integer k = P;
        while (k <= Len() && C(k) != u'>') ++k;
        FNextGT = k;  // past the end when there is none
    }
    return FNextGT;
}

Integer TRVMarkdownInlineParser::ParseAngle(Integer P) {
    const Integer n = Len();
    if (C(P + 1) == u'!' && C(P + 2) == u'-' && C(P + 3) == u'-') {
        size_t dd = FText.find(u"--", size_t(P + 3));  // 0-based index P+3 is 1-based P+4
        if (dd == String::npos) return P + 1;
        Integer k = Integer(dd) + 1;  // 1-based first "-"
        if (C(k + 2) != u'>') return P + 1;
        FObjects->Add(new TRVMDInlineObject(rvmdiotComment, P, k + 2));
        return k + 3;
    }
    Integer gt = NextGT(P + 1);
    if (gt > n) return P + 1;
    TRVUnicodeString content = Sub(P + 1, gt - 1);
    bool hasWS = false;
    for (Char c : content) hasWS = hasWS || IsWS(c);
    if (!hasWS) {
        bool uri = IsAbsoluteURI(content);
        if (uri || IsEmailAddress(content)) {
            FObjects->Add(new TRVMDInlineAutolink(P, gt, !uri));
            return gt + 1;
        }
    }
    TRVUnicodeString tagName;
    auto tag = std::make_unique<TRVMDHTMLTag>(P, gt);
    if (!RVMarkdownParseHTMLTag(content, tagName, tag->Attributes())) return P + 1;
    if (RVCompareTextW(tagName, u"br") == 0) {
        FObjects->Add(new TRVMDInlineObject(rvmdiotLineBreak, P, gt));
        return gt + 1;
    }
    if (!OnCustomHTMLTagParse) return P + 1;
    TRVMDCustomHTMLTagType processing = rvmdchtNone;
    bool needCloseTag = false;
    OnCustomHTMLTagParse(this, tagName, tag->Attributes(), processing, needCloseTag);
    if (processing == rvmdchtNone) return P + 1;
    tag->TagName = tagName;
    tag->TagType = processing;
    if (needCloseTag && !(content.size() > 0 && content.back() == u'/')) {
        TRVUnicodeString closing = u"</" + tagName + u">";
        // A closing tag missing after one place is missing after every later place.
        auto missing = FNoClosingTagFrom.find(closing);
        if (missing != FNoClosingTagFrom.end() && gt >= missing->second) return P + 1;
        size_t at = FText.find(closing, size_t(gt));
        if (at == String::npos) {
            FNoClosingTagFrom[closing] = gt;
            return P + 1;
        }
        tag->Content = Sub(gt + 1, Integer(at));
        tag->ToIndex = Integer(at + closing.size());
    }
    for (Integer k = 0; k < tag->Attributes()->Count(); ++k)
        tag->Attributes()->Put(k, Unescape(tag->Attributes()->Strings(k), false));
    Integer next = tag->ToIndex + 1;
    FObjects->Add(tag.release());
    return next;
}

void TRVMarkdownInlineParser::ProcessEmphasis(TRVMDInlineObjectList* List, Integer Cap) {
    // Links and images first: their emphasis stays inside them, one level below. A container's
    // depth then counts the emphasis inside it, so the bound holds for the nesting of links,
    // images and emphasis together (output and freeing recurse through all three alike).
    for (Integer k = 0; k < List->Count(); ++k) {
        TRVMDInlineObject* o = List->Obj(k);
        if (o->ObjectType == rvmdiotLink || o->ObjectType == rvmdiotImage) {
            auto* link = static_cast<TRVMDInlineContainer*>(o);
            ProcessEmphasis(link->Items(), Cap - 1);
            Integer depth = 1;
            for (Integer i = 0; i < link->Items()->Count(); ++i)
                if (auto* inner = dynamic_cast<TRVMDInlineContainer*>(link->Items()->Obj(i)))
                    depth = std::max(depth, inner->Depth + 1);
            link->Depth = depth;
        }
    }
    // The walk keeps the list in two parts: the objects before the current index (Done; its size
    // is the current index) and the objects from the current one on (Todo, in reverse, the current
    // object last). Every removal happens at the current index or in Done's tail, so each is cheap
    // and the indexes are exactly those of one list shrinking in place.
    std::vector<TRVMDInlineObject*> done, todo;
    todo.reserve(size_t(List->Count()));
    for (Integer k = List->Count() - 1; k >= 0; --k) {
        todo.push_back(List->Obj(k));
        List->DeleteAsPointer(k);
    }
    done.reserve(todo.size());
    struct Restore {  // the objects go back to the list whatever happens
        TRVMDInlineObjectList* List;
        std::vector<TRVMDInlineObject*>& Done;
        std::vector<TRVMDInlineObject*>& Todo;
        ~Restore() {
            for (TRVMDInlineObject* o : Done) List->Add(o);
            for (auto it = Todo.rbegin(); it != Todo.rend(); ++it) List->Add(*it);
        }
    } restore{List, done, todo};
    auto asDelim = [](TRVMDInlineObject* o) -> TRVMDInlineDelimiter* {
        return o->ObjectType == rvmdiotDelimiter ? static_cast<TRVMDInlineDelimiter*>(o) : nullptr;
    };
    auto removeCurrent = [&] {
        if (!asDelim(todo.back())) RVMarkdownParsingError(u"delimiter cannot be deleted");
        delete todo.back();
        todo.pop_back();
    };
    // The openers a closer may take lie in Done above two limits. Each kind of closer (its
    // character, whether it can also open, its run's length mod 3) has a lower bound: the text position
    // of the last closer of that kind that found no opener; whatever lies before it cannot open
    // for that kind either, and is not looked at again. Positions stay true while Done shrinks
    // (an emphasis object takes the place of what it covers), so each object is passed over at
    // most once per kind of closer, and the walk is linear in the text. Below Floor (a list
    // index) lies a container nested as deeply as allowed: no later closer can take an opener
    // before it, as the emphasis would hold that container too.
    Integer lowerBound[2][2][3] = {};
    Integer floor = 0;
    while (!todo.empty()) {
        const Integer cur = Integer(done.size());
        TRVMDInlineDelimiter* closer = asDelim(todo.back());
        if (!closer) {
            done.push_back(todo.back());
            todo.pop_back();
            continue;
        }
        if (closer->Delimiter == u'[' || closer->Delimiter == u'!') {
            removeCurrent();
            continue;
        }
        if (!closer->CanClose) {
            if (closer->CanOpen) {
                done.push_back(closer);
                todo.pop_back();
            } else
                removeCurrent();
            continue;
        }
        const int ci = closer->Delimiter == u'*' ? 0 : 1;
        const int co = closer->CanOpen ? 1 : 0;
        const int cm = closer->Length % 3;
        Integer openerIndex = -1;
        for (Integer k = cur - 1; k >= floor; --k) {
            if (done[size_t(k)]->FromIndex < lowerBound[ci][co][cm]) break;
            ++FWorkSteps;
            TRVMDInlineDelimiter* d = asDelim(done[size_t(k)]);
            if (!d || d->Delimiter != closer->Delimiter || !d->CanOpen) continue;
            // The rule of three, over the lengths of the two runs as written (not what is left
            // of them): the answer for an opener stays the same however many of its delimiters
            // earlier closers took, so a lower bound stays true.
            if ((d->CanClose || closer->CanOpen) && (d->Length + closer->Length) % 3 == 0 &&
                !(d->Length % 3 == 0 && closer->Length % 3 == 0))
                continue;
            openerIndex = k;
            break;
        }
        if (openerIndex < 0) {
            lowerBound[ci][co][cm] = closer->FromIndex;
            if (!closer->CanOpen)
                removeCurrent();
            else {
                done.push_back(closer);
                todo.pop_back();
            }
            continue;
        }
        TRVMDInlineDelimiter* opener = asDelim(done[size_t(openerIndex)]);
        bool tooDeep = false;
        while (opener->Count() > 0 && closer->Count() > 0) {
            Integer n = opener->Count() >= 2 && closer->Count() >= 2 ? 2 : 1;
            Integer depth = 1;
            for (size_t k = size_t(openerIndex) + 1; k < done.size(); ++k) {
                ++FWorkSteps;
                if (auto* inner = dynamic_cast<TRVMDInlineContainer*>(done[k])) {
                    depth = std::max(depth, inner->Depth + 1);
                    if (inner->Depth + 1 > Cap) floor = Integer(k) + 1;
                }
            }
            if (depth > Cap) {
                tooDeep = true;
                break;
            }
            auto* em = new TRVMDInlineEmphasis(n == 2 ? rvmdiotStrongEmphasis : rvmdiotEmphasis,
                                               opener->ToIndex - n + 1, closer->FromIndex + n - 1);
            em->ContentFromIndex = opener->ToIndex + 1;
            em->ContentToIndex = closer->FromIndex - 1;
            em->Depth = depth;
            // The objects between the pair move into the new object; delimiters among them
            // become text.
            for (size_t k = size_t(openerIndex) + 1; k < done.size(); ++k) {
                ++FWorkSteps;
                if (done[k]->ObjectType == rvmdiotDelimiter)
                    delete done[k];
                else
                    em->Items()->Add(done[k]);
            }
            done.resize(size_t(openerIndex) + 1);
            done.push_back(em);
            opener->ToIndex -= n;
            closer->FromIndex += n;
        }
        if (tooDeep) {
            // Too deeply nested: the rest of both runs stays text. The opener now lies below
            // Floor, where no closer looks: it is left in place (removing it would move all that
            // follows it) and goes with the other delimiters left at the end.
            removeCurrent();
            continue;
        }
        if (closer->Count() == 0) removeCurrent();  // the walk goes on at the object after it
        if (opener->Count() == 0) {
            delete opener;
            done.erase(done.begin() + openerIndex);  // only the new emphasis object follows it
        }
    }
    // Whatever delimiter is left is text.
    auto dropDelims = [&](std::vector<TRVMDInlineObject*>& v) {
        size_t w = 0;
        for (TRVMDInlineObject* o : v) {
            if (o->ObjectType == rvmdiotDelimiter)
                delete o;
            else
                v[w++] = o;
        }
        v.resize(w);
    };
    dropDelims(done);
    dropDelims(todo);
}

// ---------------------------------------------------------------- text

TRVUnicodeString TRVMarkdownInlineParser::Unescape(const TRVUnicodeString& S, bool BackslashEscapes) {
    return UnescapeChars(S.data(), S.size(), BackslashEscapes);
}

TRVUnicodeString TRVMarkdownInlineParser::UnescapeChars(const Char* S, size_t N, bool BackslashEscapes) {
    // The characters between the ones that change are copied in runs: Run is where the
    // characters not yet copied start.
    TRVUnicodeString r;
    r.reserve(N);
    size_t i = 0, run = 0;
    while (i < N) {
        const Char c = S[i];
        if (BackslashEscapes && c == u'\\' && i + 1 < N && RVIsASCIIPunctuation(S[i + 1])) {
            r.append(S + run, i - run);
            r += S[i + 1];  // "\\" leaves one backslash too
            i += 2;
            run = i;
            continue;
        }
        if (c == u'&') {
            size_t k = i + 1;
            while (k < N && (S[k] == u'#' || IsAsciiAlnum(S[k])) && k - i <= 64) ++k;
            if (k > i + 1 && k < N && S[k] == u';') {
                TRVUnicodeString decoded = RVDecodeHTMLEntity(TRVUnicodeString(S + i + 1, k - i - 1));
                if (!decoded.empty()) {
                    r.append(S + run, i - run);
                    r += decoded;
                    i = k + 1;
                    run = i;
                    continue;
                }
            }
        }
        if (c == 13) {
            r.append(S + run, i - run);
            r += Char(32);
            run = i + 1;
        }
        ++i;
    }
    r.append(S + run, N - run);
    return r;
}

TRVUnicodeString TRVMarkdownInlineParser::GetPlainText(Integer From, Integer To) const {
    From = std::max(From, 1);
    To = std::min(To, Len());
    if (To < From) return {};
    return UnescapeChars(FText.data() + (From - 1), size_t(To - From + 1), true);
}

TRVUnicodeString TRVMarkdownInlineParser::NormalizeSpaces(const TRVUnicodeString& S, bool Collapse) {
    auto isSpace = [](Char c) { return c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 32; };
    TRVUnicodeString r;
    r.reserve(S.size());
    if (!Collapse) {
        for (Char c : S) r += (c == 10 || c == 11 || c == 12 || c == 13) ? Char(32) : c;
        return r;
    }
    // Runs of two or more blanks become one space; everything else is copied in runs.
    const size_t n = S.size();
    size_t i = 0, run = 0;
    while (i < n) {
        if (!isSpace(S[i])) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < n && isSpace(S[j])) ++j;
        if (j - i >= 2) {
            r.append(S, run, i - run);
            r += Char(32);
            run = j;
        }
        i = j;
    }
    r.append(S, run, n - run);
    return r;
}

void TRVMarkdownInlineParser::DoText(const TRVUnicodeString& S, bool SplitAtTabs) {
    if (!OnText) return;
    if (!SplitAtTabs) {
        OnText(this, S, FPosition, &FTextInfo);
        FPosition = rvmdpContinuePara;
        return;
    }
    size_t start = 0;
    for (size_t i = 0; i < S.size(); ++i)
        if (S[i] == 9) {
            OnText(this, S.substr(start, i - start), FPosition, &FTextInfo);
            FPosition = rvmdpContinuePara;
            OnText(this, u"\t", FPosition, &FTextInfo);
            start = i + 1;
        }
    if (start < S.size()) {
        OnText(this, S.substr(start), FPosition, &FTextInfo);
        FPosition = rvmdpContinuePara;
    }
}

void TRVMarkdownInlineParser::OutputText(Integer From, Integer To) {
    if (To < From) return;
    DoText(NormalizeSpaces(GetPlainText(From, To), CollapseSpacesInText), !CollapseSpacesInText);
}

void TRVMarkdownInlineParser::Output() {
    FPosition = rvmdpNewPara;
    FTextInfo = TRVMDTextInfo();
    OutputRange(1, Len(), FObjects.get());
}

void TRVMarkdownInlineParser::OutputRange(Integer From, Integer To, TRVMDInlineObjectList* List) {
    Integer pos = From;
    for (Integer k = 0; k < List->Count(); ++k) {
        TRVMDInlineObject* o = List->Obj(k);
        OutputText(pos, o->FromIndex - 1);
        pos = o->ToIndex + 1;
        switch (o->ObjectType) {
        case rvmdiotImage: {
            auto* img = static_cast<TRVMDInlineLinkOrImage*>(o);
            TRVUnicodeString alt = GetItemsText(img->FromIndex + 2, img->ClosingBracketIndex - 1, img->Items());
            if (OnImage) OnImage(this, FPosition, img->Target, alt, img->Title, &FTextInfo);
            FPosition = rvmdpContinuePara;
            break;
        }
        case rvmdiotLink: {
            auto* link = static_cast<TRVMDInlineLinkOrImage*>(o);
            TRVMDTextInfo saved = FTextInfo;
            FTextInfo.IsHypertext = true;
            FTextInfo.Target = link->Target;
            FTextInfo.Hint = link->Title;
            OutputRange(link->FromIndex + 1, link->ClosingBracketIndex - 1, link->Items());
            FTextInfo.Target.clear();
            FTextInfo.Hint = saved.Hint;
            FTextInfo.IsHypertext = saved.IsHypertext;
            break;
        }
        case rvmdiotAutolink: {
            auto* a = static_cast<TRVMDInlineAutolink*>(o);
            TRVUnicodeString t = Sub(a->FromIndex + 1, a->ToIndex - 1);
            FTextInfo.IsHypertext = true;
            FTextInfo.Target = a->IsEmail ? u"mailto:" + t : t;
            FTextInfo.Hint.clear();
            DoText(t, false);
            FTextInfo.Target.clear();
            FTextInfo.IsHypertext = false;
            break;
        }
        case rvmdiotCode: {
            auto* cs = static_cast<TRVMDInlineCodeSpan*>(o);
            TRVUnicodeString t = Sub(cs->FromIndex + cs->DelimiterLength, cs->ToIndex - cs->DelimiterLength);
            std::replace(t.begin(), t.end(), Char(13), Char(32));
            FTextInfo.IsCode = true;
            DoText(NormalizeSpaces(t, CollapseSpacesInCode), !CollapseSpacesInCode);
            FTextInfo.IsCode = false;
            break;
        }
        case rvmdiotLineBreak:
            if (FPosition != rvmdpContinuePara) DoText(u"", false);
            FPosition = rvmdpNewLine;
            break;
        case rvmdiotEmphasis:
        case rvmdiotStrongEmphasis: {
            auto* em = static_cast<TRVMDInlineEmphasis*>(o);
            Integer& counter = o->ObjectType == rvmdiotEmphasis ? FTextInfo.EmphasisCounter : FTextInfo.StrongCounter;
            ++counter;
            OutputRange(em->ContentFromIndex, em->ContentToIndex, em->Items());
            --(o->ObjectType == rvmdiotEmphasis ? FTextInfo.EmphasisCounter : FTextInfo.StrongCounter);
            break;
        }
        case rvmdiotCustomHTMLTag: {
            auto* tag = static_cast<TRVMDHTMLTag*>(o);
            if (OnCustomHTMLTagOutput) {
                OnCustomHTMLTagOutput(this, tag->TagName, tag->Content, tag->Attributes(), tag->TagType, FPosition,
                                      &FTextInfo);
                FPosition = rvmdpContinuePara;
            }
            break;
        }
        default: break;
        }
    }
    OutputText(pos, To);
}

TRVUnicodeString TRVMarkdownInlineParser::GetItemsText(Integer From, Integer To, TRVMDInlineObjectList* List) const {
    TRVUnicodeString r;
    Integer pos = From;
    for (Integer k = 0; k < List->Count(); ++k) {
        TRVMDInlineObject* o = List->Obj(k);
        r += GetPlainText(pos, o->FromIndex - 1);
        pos = o->ToIndex + 1;
        switch (o->ObjectType) {
        case rvmdiotAutolink: r += Sub(o->FromIndex + 1, o->ToIndex - 1); break;
        case rvmdiotCode: {
            auto* cs = static_cast<TRVMDInlineCodeSpan*>(o);
            r += Sub(cs->FromIndex + cs->DelimiterLength, cs->ToIndex - cs->DelimiterLength);
            break;
        }
        case rvmdiotLineBreak: r += u" "; break;
        case rvmdiotLink:
        case rvmdiotImage: {
            auto* l = static_cast<TRVMDInlineLinkOrImage*>(o);
            Integer textFrom = o->ObjectType == rvmdiotImage ? l->FromIndex + 2 : l->FromIndex + 1;
            r += GetItemsText(textFrom, l->ClosingBracketIndex - 1, l->Items());
            break;
        }
        case rvmdiotEmphasis:
        case rvmdiotStrongEmphasis: {
            auto* em = static_cast<TRVMDInlineEmphasis*>(o);
            r += GetItemsText(em->ContentFromIndex, em->ContentToIndex, em->Items());
            break;
        }
        default: break;
        }
    }
    r += GetPlainText(pos, To);
    return NormalizeSpaces(r, CollapseSpacesInText);
}
