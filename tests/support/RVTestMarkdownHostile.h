// Hostile Markdown texts: the pathological inputs that CommonMark's own test suite runs against
// its parsers (nested and mismatched emphasis, bracket and link-opener runs, backtick runs,
// unclosed links and comments, many references) and a few of our own, each made by a generator
// from a repetition count. The inline ones are one paragraph; the block ones need the block
// parser. Shared by the parser tests (tests/import_html, with small counts and the output they
// must give) and the benchmark (bench/bench_markdown_hostile.cpp, with the full counts).
#pragma once

#include <string>
#include <vector>

namespace rvtest {

struct TRVTestHostileMarkdown {
    const char* Name;
    int Count;                        // the repetitions the suite uses
    std::string (*Make)(int Count);   // the text, UTF-8, LF line ends
    bool Inline;                      // one paragraph of inline text (else: blocks)
};

inline std::string RVTestRepeat(const std::string& Unit, int Count) {
    std::string r;
    r.reserve(Unit.size() * size_t(Count > 0 ? Count : 0));
    for (int i = 0; i < Count; ++i) r += Unit;
    return r;
}

inline const std::vector<TRVTestHostileMarkdown>& RVTestHostileMarkdownTexts() {
    static const std::vector<TRVTestHostileMarkdown> texts = {
        {"nested strong emph", 65000,
            [](int N) { return RVTestRepeat("*a **a ", N) + "b" + RVTestRepeat(" a** a*", N); }, true},
        {"many emph closers with no openers", 65000, [](int N) { return RVTestRepeat("a_ ", N); }, true},
        {"many emph openers with no closers", 65000, [](int N) { return RVTestRepeat("_a ", N); }, true},
        {"many link closers with no openers", 65000, [](int N) { return RVTestRepeat("a]", N); }, true},
        {"many link openers with no closers", 65000, [](int N) { return RVTestRepeat("[a", N); }, true},
        {"mismatched openers and closers", 50000, [](int N) { return RVTestRepeat("*a_ ", N); }, true},
        {"openers and closers multiple of 3", 50000, [](int N) { return "a**b" + RVTestRepeat("c* ", N); }, true},
        {"link openers and emph closers", 50000, [](int N) { return RVTestRepeat("[ a_", N); }, true},
        {"pattern [ (]( repeated", 80000, [](int N) { return RVTestRepeat("[ (](", N); }, true},
        {"pattern ![[]() repeated", 160000, [](int N) { return RVTestRepeat("![[]()", N); }, true},
        {"hard link/emph case", 1, [](int) { return std::string("**x [a*b**c*](d)"); }, true},
        {"nested brackets", 50000,
            [](int N) { return RVTestRepeat("[", N) + "a" + RVTestRepeat("]", N); }, true},
        {"backticks", 5000,
            [](int N) {
                std::string r;
                for (int i = 1; i < N; ++i) r += "e" + std::string(size_t(i), '`');
                return r;
            },
            true},
        {"unclosed links A", 30000, [](int N) { return RVTestRepeat("[a](<b", N); }, true},
        {"unclosed links B", 30000, [](int N) { return RVTestRepeat("[a](b", N); }, true},
        {"unclosed <!--", 300000, [](int N) { return "</" + RVTestRepeat("<!--", N); }, true},
        {"many <", 300000, [](int N) { return RVTestRepeat("<", N); }, true},
        {"many <a", 100000, [](int N) { return RVTestRepeat("<a ", N); }, true},
        {"emphasis runs *a**a**a*", 50000, [](int N) { return RVTestRepeat("*a**a**a*", N); }, true},
        {"underscore runs _a__a__a_", 50000, [](int N) { return RVTestRepeat("_a__a__a_", N); }, true},
        // Closers after a container nested as deeply as the reader allows, each of which would
        // pair with an opener before it, and many objects between.
        {"emphasis closers past too deep emphasis", 20000,
            [](int N) {
                return RVTestRepeat("*x ", N) + std::string(400, '*') + "a" + std::string(400, '*') + " " +
                       RVTestRepeat("`c` ", N) + RVTestRepeat(" x*", N);
            },
            true},
        {"image closers past too deep images", 20000,
            [](int N) {
                return RVTestRepeat("![", N + 120) + "x" + RVTestRepeat("](u)", 120) + RVTestRepeat("`c` ", N) +
                       RVTestRepeat("](u)", N);
            },
            true},
        {"full reference chains", 50000, [](int N) { return RVTestRepeat("[a][a]", N) + "\n\n[a]: /u\n"; }, false},
        {"shortcut references", 50000, [](int N) { return RVTestRepeat("[a] ", N) + "\n\n[a]: /u\n"; }, false},
        {"many references", 80000,
            [](int N) {
                std::string r;
                for (int i = 1; i < N; ++i) r += "[" + std::to_string(i) + "]: u\n";
                return r + RVTestRepeat("[0] ", N / 16);
            },
            false},
        {"nested block quotes", 50000, [](int N) { return RVTestRepeat("> ", N) + "a\n"; }, false},
        {"deeply nested lists", 1000,
            [](int N) {
                std::string r;
                for (int i = 0; i < N; ++i) r += std::string(size_t(2 * i), ' ') + "* a\n";
                return r;
            },
            false},
    };
    return texts;
}

}  // namespace rvtest
