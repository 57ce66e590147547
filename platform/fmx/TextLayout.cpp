#include "fmx/TextLayout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cassert>
#include <new>
#include <cmath>
#include <bit>
#include <cstring>
#include <cstdlib>
#include <atomic>
#include <functional>
#include <limits>
#include <chrono>
#include <sched.h>
#include <thread>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <string_view>

#include "fmx/Canvas.h"
#include "fmx/FontQt.h"
#include "fmx/LruCache.h"
#include "fmx/PdfQt.h"
#include "fmx/ShapingQt.h"
#include "rtl/Threads.h"

namespace fmx {

namespace {

constexpr float Eps = 0.001f;

// Characters (or the high surrogates of the planes) whose strong direction is right-to-left,
// and the marks and embeddings that open right-to-left runs.
bool IsRTLUnit(Char c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           c == 0x200F || c == 0x202B || c == 0x202E || c == 0x2067 || c == 0x061C ||
           (c >= 0xD802 && c <= 0xD803) || (c >= 0xD83A && c <= 0xD83B);
}

// Qt starts a new line after a line separator (not after a paragraph separator, which only
// ends the bidirectional paragraph). A tab's width depends on where on the line it stands.
bool IsLineSeparator(Char c) { return c == 0x2028; }
bool IsTab(Char c) { return c == u'\t'; }

// The embeddings, overrides and isolates open at a point of a text, by the stack rules of the
// bidirectional algorithm (a terminator of an embedding closes nothing past an open isolate; a
// terminator of an isolate closes it and every embedding opened inside it; a paragraph
// separator closes everything): their opening controls, outermost first, as unit C moves the
// point past itself.
struct TOpenControls {
    String Stack;
    std::size_t Isolates = 0;
    void Step(Char C) {
        if ((C >= 0x202A && C <= 0x202B) || (C >= 0x202D && C <= 0x202E)) {
            Stack.push_back(C);
        } else if (C >= 0x2066 && C <= 0x2068) {
            Stack.push_back(C);
            ++Isolates;
        } else if (C == 0x202C) {
            if (!Stack.empty() && !IsIsolate(Stack.back())) Stack.pop_back();
        } else if (C == 0x2069) {
            if (Isolates > 0) {
                while (!IsIsolate(Stack.back())) Stack.pop_back();
                Stack.pop_back();
                --Isolates;
            }
        } else if (C == 0x2029) {
            Stack.clear();
            Isolates = 0;
        }
    }
    static bool IsIsolate(Char C) { return C >= 0x2066 && C <= 0x2068; }
};

// Embedding and override controls and boundary neutrals (joiners, ...): the bidirectional
// rules take them out before resolving levels, so they end no run of white space.
bool IsPassedOverByBidi(Char c) {
    switch (QChar(c).direction()) {
        case QChar::DirBN:
        case QChar::DirLRE:
        case QChar::DirRLE:
        case QChar::DirLRO:
        case QChar::DirRLO:
        case QChar::DirPDF: return true;
        default: return false;
    }
}

// Per unit (and one past the end): how many embeddings, overrides and isolates opened before
// the unit are still open there (up to 255; 0 where none is). Text is cut only where nothing
// is open, so that every piece holds whole embeddings.
std::vector<uint8_t> OpenEmbeddings(const String& S) {
    std::vector<uint8_t> open(S.size() + 1, 0);
    TOpenControls controls;
    for (std::size_t k = 0; k < S.size(); ++k) {
        open[k] = uint8_t(std::min<std::size_t>(controls.Stack.size(), 255));
        controls.Step(S[k]);
    }
    open[S.size()] = uint8_t(std::min<std::size_t>(controls.Stack.size(), 255));
    return open;
}

// The strong direction of a unit: 1 left-to-right, 2 right-to-left, 0 neither (surrogates
// included: a cut is never made next to them).
int StrongDirection(Char c) {
    if (c >= 0xD800 && c <= 0xDFFF) return 0;
    switch (QChar(c).direction()) {
        case QChar::DirL: return 1;
        case QChar::DirR:
        case QChar::DirAL: return 2;
        default: return 0;
    }
}

bool IsIdeograph(Char c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF);
}

// A unit that continues the grapheme of the space before it starts no clean cut: a combining
// mark, a joiner or a variation selector (the text from it on alone would start with a lone
// mark, which shapers draw on a placeholder).
bool ContinuesGrapheme(const String& S, std::size_t K) {
    char32_t c = S[K];
    if (c >= 0xD800 && c <= 0xDBFF && K + 1 < S.size() && S[K + 1] >= 0xDC00 && S[K + 1] <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (S[K + 1] - 0xDC00);
    if (c == 0x200C || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F)) return true;
    const QChar::Category cat = QChar::category(c);
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
}

// Whether the text from unit K on shapes exactly as it does inside the whole text: K follows
// a space that stands between two letters of the reading direction (so the space and
// everything around it keep that direction, and no shaping reaches across it except the pair
// adjustment of the space itself), or K lies between two ideographs.
// In text with no right-to-left unit read left to right, every unit has the one direction,
// and any unit after a space will do that starts a grapheme.
bool IsCleanCut(const String& S, std::size_t K, int Base, bool OneDirection) {
    if (K < 2 || K >= S.size()) return false;
    if (S[K - 1] == u' ')
        return !ContinuesGrapheme(S, K) &&
               (OneDirection || (StrongDirection(S[K - 2]) == Base && StrongDirection(S[K]) == Base));
    return Base == 1 && IsIdeograph(S[K - 1]) && IsIdeograph(S[K]);
}

// Whether a piece may end before unit K of a stretch that has no clean cut (a long word, text
// of a script written without spaces, right-to-left letters with nothing between them): K
// starts a grapheme (checked by the caller), it is a letter and the unit before it is no surrogate, joiner or
// other format character, nor a virama or lam (whose conjunct or ligature reaches into the
// next letter); where directions mix, both are letters of the reading direction. The cut is
// not clean (the text from K on alone would lose the joining and reordering of its first
// letter), but with one unit of context on either side the piece measures as in the whole
// text.
bool IsLetterCut(const String& S, std::size_t K, int Base, bool OneDirection) {
    if (K < 2 || K >= S.size()) return false;
    const Char a = S[K - 1], b = S[K];
    if ((a >= 0xD800 && a <= 0xDFFF) || (b >= 0xD800 && b <= 0xDFFF) || a == 0x0644 || IsTab(a)) return false;
    const QChar qa(a), qb(b);
    if (!qb.isLetter() || qa.category() == QChar::Other_Format || qa.combiningClass() == 9) return false;
    if (!OneDirection && (StrongDirection(a) != Base || StrongDirection(b) != Base)) return false;
    return true;
}

// The shaped text is made of pieces of at least this many units, cut at clean cuts: Qt answers
// the caret position of a unit in time proportional to the units before it on its line, so
// pieces keep the whole text linear. Text with right-to-left units asks Qt several questions
// per unit, each also proportional to the direction runs before it: its pieces are shorter.
constexpr std::size_t ChunkLength = 256;
constexpr std::size_t MixedChunkLength = 64;

QTextOption LayoutOption(bool RightToLeft) {
    QTextOption opt;
    opt.setWrapMode(QTextOption::NoWrap);
    opt.setUseDesignMetrics(true);
    opt.setTextDirection(RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    opt.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    return opt;
}

// A soft hyphen inside a line is invisible and takes no room; Qt would leave a gap of a
// hyphen's width where it stands (and not draw it), which would put the drawn glyphs out of
// step with the measured ones. A word joiner is its zero-width stand-in of one unit.
QString ToQString(const Char* S, std::size_t Length) {
    // Copied unit for unit: a conversion from UTF-16 would take a leading U+FEFF for a byte
    // order mark and drop it, shifting every index by one.
    QString s(reinterpret_cast<const QChar*>(S), qsizetype(Length));
    for (QChar& c : s)
        if (c.unicode() == 0x00AD) c = QChar(0x2060);
    return s;
}

// Lays S out as Qt's single line (further lines only after line separators).
void LayOut(QTextLayout& L, bool RightToLeft) {
    L.setTextOption(LayoutOption(RightToLeft));
    L.setCacheEnabled(true);
    L.beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = L.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(65535);
        line.setPosition(QPointF(0, y));
        y += line.ascent() + line.descent();
    }
    L.endLayout();
}

struct TExtent {
    float Left;
    float Right;
};

// The visual extent of the cluster that starts at the valid cursor position I, relative to
// the left edge of its line. Qt's cursor edges split ligatures fairly, but at the border of
// two direction runs both edges of a character can come back as the run's end; the glyph
// positions then tell where it was really put (a Hebrew letter that ends a left-to-right
// text: see the test of fitting mixed text).
TExtent UnitExtent(const QTextLayout& L, Integer I) {
    QTextLine line = L.lineForTextPosition(I);
    if (!line.isValid()) return {0, 0};
    int a = I, b = I;
    float lead = float(line.cursorToX(&a, QTextLine::Leading));
    float trail = float(line.cursorToX(&b, QTextLine::Trailing));
    TExtent e{std::min(lead, trail), std::max(lead, trail)};
    int next = L.nextCursorPosition(I);
    if (e.Right - e.Left > Eps) {
        // The trailing edge of a ligature's component is the end of the whole ligature; its
        // share ends where the next component begins ("ffi" in DejaVu Sans).
        if (next > I && next < L.text().size() && L.lineForTextPosition(next).lineNumber() == line.lineNumber()) {
            int c = next;
            const float x = float(line.cursorToX(&c, QTextLine::Leading));
            if (trail > lead && x > lead + Eps && x < trail - Eps) e.Right = x;
            if (trail < lead && x < lead - Eps && x > trail + Eps) e.Left = x;
        }
        return e;
    }
    const QList<QGlyphRun> runs = L.glyphRuns(I, std::max(1, next - I));
    float lo = 0, hi = 0;
    bool any = false;
    for (const QGlyphRun& run : runs) {
        const QList<QPointF> pos = run.positions();
        const QList<QPointF> adv = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        for (qsizetype k = 0; k < pos.size() && k < adv.size(); ++k) {
            float x1 = float(pos[k].x()), x2 = float(pos[k].x() + adv[k].x());
            lo = any ? std::min(lo, x1) : x1;
            hi = any ? std::max(hi, x2) : x2;
            any = true;
        }
    }
    // A character whose cursor edges coincide takes the room its glyph takes, unless it is
    // one the shaper gives no advance (marks, format characters such as joiners, controls),
    // whose glyph may still carry an advance in the font's own table.
    const QChar::Category cat = QChar(L.text().at(I)).category();
    const bool advances = cat != QChar::Mark_NonSpacing && cat != QChar::Mark_Enclosing && cat != QChar::Other_Format &&
                          cat != QChar::Other_Control && cat != QChar::Separator_Line && cat != QChar::Separator_Paragraph;
    if (any && ((advances && hi - lo > Eps) || std::fabs(lo - lead) > 0.01f)) return {lo, hi};
    return e;
}

// The caret positions of the units of a one-line layout, read from its glyphs in one go:
// possible when every unit is a cluster of its own that the shaper turned into exactly the
// glyph the font maps it to (no ligature, no decomposition, no fallback font), so that glyph k
// stands at the pen position of unit k. False otherwise (Qt is then asked unit by unit).
bool ReadPenPositions(const QTextLayout& L, std::vector<float>& X) {
    const QString& text = L.text();
    const int n = int(text.size());
    for (int i = 1; i < n; ++i)
        if (!L.isValidCursorPosition(i)) return false;
    const QList<QGlyphRun> runs = L.lineAt(0).glyphRuns();
    if (runs.size() != 1 || runs[0].isRightToLeft()) return false;
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    if (glyphs.size() != n) return false;
    const QList<quint32> mapped = runs[0].rawFont().glyphIndexesForString(text);
    if (mapped != glyphs) return false;
    const QList<QPointF> pos = runs[0].positions();
    X.resize(std::size_t(n) + 1);
    for (int i = 0; i < n; ++i) X[std::size_t(i)] = float(pos[i].x());
    X[std::size_t(n)] = float(L.lineAt(0).horizontalAdvance());
    for (int i = 0; i < n; ++i)
        if (X[std::size_t(i + 1)] < X[std::size_t(i)]) return false;
    return true;
}

// Fills the cluster starts and extents of the units [From, To) of D from the layout L of the
// units [Context, ...) of D's text, moving its x by Dx. Cluster widths are what the running
// sums add up; a simple (left-to-right only) piece takes them from consecutive caret
// positions, so they tile the piece exactly.
void ReadClusters(TShapeData& D, const QTextLayout& L, std::size_t Context, std::size_t From, std::size_t To,
                  bool Simple, float Dx) {
    QTextLine line = L.lineAt(0);
    std::vector<float> pen;
    const bool fromGlyphs = Simple && ReadPenPositions(L, pen);
    std::size_t prev = From;
    float prevX = 0;
    for (std::size_t i = From; i <= To; ++i) {
        const int local = int(i - Context);
        const bool start = i == From || i == To || L.isValidCursorPosition(local);
        if (!start) continue;
        if (i < To) D.Flags[i] |= TShapeData::ClusterStart;
        if (Simple) {
            int p = local;
            const float x = (fromGlyphs ? pen[std::size_t(local)] : float(line.cursorToX(&p))) + Dx;
            if (i > From) {
                // Controls can make Qt's caret positions step back; an extent never does.
                D.Left[prev] = std::min(prevX, x);
                D.Right[prev] = std::max(prevX, x);
            }
            prev = i;
            prevX = x;
        } else if (i < To) {
            const TExtent e = UnitExtent(L, local);
            D.Left[i] = e.Left + Dx;
            D.Right[i] = e.Right + Dx;
        }
    }
}

// Qt's two cursor edges of a tab coincide where directions mix: at the start of the room the
// tab takes in the reading direction. The room reaches from there to the nearest edge of
// another cluster (or tab) of its line in the reading direction, or to the line's end.
void WidenTabs(TShapeData& D, const QTextLayout& L) {
    const std::size_t n = D.Text.size();
    struct TEdge {
        int Line;
        float X;
        bool operator<(const TEdge& o) const { return Line != o.Line ? Line < o.Line : X < o.X; }
    };
    std::vector<TEdge> edges;
    std::vector<int> lineOf(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!(i == 0 || (D.Flags[i] & TShapeData::ClusterStart))) continue;
        const int line = D.MultiLine ? L.lineForTextPosition(int(i)).lineNumber() : 0;
        lineOf[i] = line;
        edges.push_back({line, D.Left[i]});
        if (D.Right[i] - D.Left[i] > Eps) edges.push_back({line, D.Right[i]});
    }
    for (int k = 0; k < L.lineCount(); ++k) {
        edges.push_back({k, 0});
        edges.push_back({k, float(L.lineAt(k).horizontalAdvance())});
    }
    std::sort(edges.begin(), edges.end());
    for (std::size_t i = 0; i < n; ++i) {
        if (!IsTab(D.Text[i]) || !(D.Flags[i] & TShapeData::ClusterStart) || D.Right[i] - D.Left[i] > Eps) continue;
        const float x = D.Left[i];
        const int line = lineOf[i];
        if (!D.RightToLeft) {
            auto it = std::upper_bound(edges.begin(), edges.end(), TEdge{line, x + Eps});
            if (it != edges.end() && it->Line == line) D.Right[i] = it->X;
        } else {
            auto it = std::lower_bound(edges.begin(), edges.end(), TEdge{line, x - Eps});
            if (it != edges.begin() && (it - 1)->Line == line) D.Left[i] = (it - 1)->X;
        }
    }
}

// Shapes Text in one piece, on as many lines as its line separators make; answers the advance
// of the (widest) line.
double ShapeWhole(TShapeData& D, const QFont& Font, const QString& Q) {
    const std::size_t n = D.Text.size();
    QTextLayout L(Q, Font);
    LayOut(L, D.RightToLeft);
    D.MultiLine = L.lineCount() > 1;
    float w = 0, h = 0;
    for (int i = 0; i < L.lineCount(); ++i) {
        QTextLine line = L.lineAt(i);
        w = std::max(w, float(line.horizontalAdvance()));
        h += float(line.ascent() + line.descent());
    }
    D.Width = w;
    if (L.lineCount() > 0) {
        D.Height = h;
        D.Ascent = float(L.lineAt(0).ascent());
    }
    const bool simple = !D.MultiLine && !D.HasRTL && !D.RightToLeft;
    ReadClusters(D, L, 0, 0, n, simple, 0);
    if (!simple && std::any_of(D.Text.begin(), D.Text.end(), IsTab)) WidenTabs(D, L);
    return w;
}

// Whether a glyph starts where unit K does when the two units on either side of it are shaped
// together (in direction Rtl): false where a ligature ("ffi") joins the letters on both sides
// of K into one glyph, which a cut at K would take apart.
bool GlyphStartsAt(const QFont& Font, const QString& Q, std::size_t K, bool Rtl) {
    const std::size_t a = K >= 2 ? K - 2 : 0;
    const std::size_t b = std::min(std::size_t(Q.size()), K + 2);
    QTextLayout L(Q.mid(qsizetype(a), qsizetype(b - a)), Font);
    LayOut(L, Rtl);
    if (L.lineCount() != 1) return false;
    int p = int(K - a);
    const qreal x = L.lineAt(0).cursorToX(&p);
    for (const QGlyphRun& run : L.lineAt(0).glyphRuns())
        for (const QPointF& pos : run.positions())
            if (std::fabs(pos.x() - x) <= 0.01) return true;
    return false;
}

// The first script at or after a position of a text, as the whole text itemises it. The last
// answer is remembered: it holds for every position from the one asked up to the character with
// that script, so walking the text forward searches each stretch of common characters once.
class TScriptAfter {
public:
    explicit TScriptAfter(std::u16string_view Text) : text_(Text) {}
    char32_t operator()(std::size_t To) {
        if (To < from_ || To > at_) {
            const std::u16string_view rest = text_.substr(To);
            std::size_t at = rest.size();
            script_ = FirstScriptOfText(rest, &at);
            from_ = To;
            at_ = To + at;
        }
        return script_;
    }

private:
    std::u16string_view text_;
    std::size_t from_ = 0, at_ = 0;
    char32_t script_ = 0;
};

// Shapes Text in pieces cut at clean cuts; false when a piece would not stay on one line.
// Each piece is shaped with one unit of the text on either side of it, so that the pair
// adjustment between its last unit and the next one, and anything that looks one unit back,
// come out as in the whole text. Pieces follow each other in the reading direction. Open
// tells where an embedding is open (no cut there; null where none is); Advance receives the
// text's advance.
bool ShapeInPieces(TShapeData& D, const QFont& Font, const QString& Q, const uint8_t* Open, double& Advance) {
    const std::size_t n = D.Text.size();
    const String& S = D.Text;
    const int base = D.RightToLeft ? 2 : 1;
    const int opposite = 3 - base;
    const bool oneDirection = !D.HasRTL && !D.RightToLeft;
    const std::size_t chunk = oneDirection ? ChunkLength : MixedChunkLength;
    // The first letter cut in [A, B) between letters of direction Base, or B. Graphemes are
    // found in that stretch only (with a few units before it, all a boundary depends on here):
    // Qt's finder runs the dictionary word breaking of some scripts over all the text it is
    // given, which costs more than linear time in one long stretch.
    auto letterCutIn = [&](std::size_t A, std::size_t B, int Base, bool OneDirection) {
        if (A >= B) return B;
        const std::size_t s0 = A >= 8 ? A - 8 : 0;
        const std::size_t e0 = std::min(n, B + 1);
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, Q.constData() + s0, qsizetype(e0 - s0));
        for (std::size_t k = A; k < B; ++k) {
            graphemes.setPosition(qsizetype(k - s0));
            if (!(Open && Open[k]) && graphemes.isAtBoundary() && IsLetterCut(S, k, Base, OneDirection) &&
                GlyphStartsAt(Font, Q, k, Base == 2))
                return k;
        }
        return B;
    };
    // Long stretches of letters of the other direction (with their marks and joiners) whose
    // ends border on the reading direction: a letter of it, or a space next to one, both of
    // which stay in the reading direction. Such a stretch is one direction run, read the
    // other way, and a piece of its own; inside it, pieces are cut between its letters, laid
    // out in its direction and placed the other way round.
    struct TStretch {
        std::size_t From, To;
    };
    std::vector<TStretch> stretches;
    if (!oneDirection) {
        auto inStretch = [&](std::size_t k) {
            const int d = StrongDirection(S[k]);
            if (d != 0) return d == opposite;
            const QChar::Category cat = QChar(S[k]).category();
            return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining ||
                   cat == QChar::Mark_Enclosing || S[k] == 0x200C || S[k] == 0x200D;
        };
        auto bordersBefore = [&](std::size_t p) {
            if (p == 0) return true;
            if (StrongDirection(S[p - 1]) == base) return true;
            return S[p - 1] == u' ' && (p == 1 || StrongDirection(S[p - 2]) == base);
        };
        auto bordersAfter = [&](std::size_t q) {
            if (q == n) return true;
            if (StrongDirection(S[q]) == base) return true;
            return S[q] == u' ' && (q + 1 == n || StrongDirection(S[q + 1]) == base);
        };
        for (std::size_t k = 0; k < n;) {
            if (StrongDirection(S[k]) != opposite) {
                ++k;
                continue;
            }
            std::size_t q = k + 1;
            while (q < n && inStretch(q)) ++q;
            if (q - k > 2 * chunk && !(Open && (Open[k] || Open[q])) && bordersBefore(k) && bordersAfter(q))
                stretches.push_back({k, q});
            k = q;
        }
    }
    struct TPiece {
        std::size_t From, To;
        float Width;
        int Stretch;  // the stretch it is a piece of, or -1
    };
    std::vector<TPiece> pieces;
    const bool simple = oneDirection;
    float ascent = 0, descent = 0;
    std::size_t from = 0;
    std::size_t nextStretch = 0;
    // The script the text before unit scriptAt continues in (its starting character), and the
    // first script after a position, as the whole text itemises them.
    char32_t scriptBefore = 0;
    std::size_t scriptAt = 0;
    TScriptAfter scriptAfter(S);
    while (from < n) {
        const bool inside = nextStretch < stretches.size() && from >= stretches[nextStretch].From;
        const std::size_t limit = nextStretch < stretches.size()
                                      ? (inside ? stretches[nextStretch].To : stretches[nextStretch].From)
                                      : n;
        std::size_t to;
        if (inside) {
            // Inside a stretch: a letter cut of its direction after ChunkLength units, or its end.
            // (Searched a window at a time: the grapheme finder reads all it is given.)
            to = limit;
            if (limit - from > 2 * chunk)
                for (std::size_t w = from + chunk; w < limit - chunk; w += chunk) {
                    const std::size_t e = std::min(limit - chunk, w + chunk);
                    to = letterCutIn(w, e, opposite, false);
                    if (to < e) break;
                    to = limit;
                }
        } else {
            // The first clean cut after ChunkLength units; failing one within as many units
            // again, the first letter cut there; failing that too, the next clean cut (or
            // where a stretch begins).
            to = std::min(limit, from + chunk);
            std::size_t reach = std::min(limit, from + 2 * chunk);
            while (to < reach && !(D.Flags[to] & TShapeData::CleanCut)) ++to;
            for (std::size_t w = from + chunk; to == reach && to < limit;) {
                to = letterCutIn(w, reach, base, oneDirection);
                if (to < reach) break;
                w = reach;
                reach = std::min(limit, w + chunk);
                to = w;
                while (to < reach && !(D.Flags[to] & TShapeData::CleanCut)) ++to;
                if (to < reach) break;
            }
        }
        // One unit of context on either side, except across the border of a stretch (where
        // the direction changes, Qt shapes nothing across).
        const bool startsRun = !inside && nextStretch > 0 && from == stretches[nextStretch - 1].To;
        const bool startsStretch = inside && from == stretches[nextStretch].From;
        const bool endsAtStretch = to == limit && nextStretch < stretches.size();
        const std::size_t ctxFrom = from > 0 && !startsRun && !startsStretch ? from - 1 : from;
        const std::size_t ctxTo = to < n && !endsAtStretch ? to + 1 : to;
        const bool rtl = inside ? !D.RightToLeft : D.RightToLeft;
        // Laid out alone, the piece takes no script from the text around it: where that would
        // give its own units other scripts than in the whole text (a mark after the space it
        // starts after, common characters whose script comes from a later piece), the text is
        // not measured in pieces.
        {
            const std::u16string_view view(S);
            scriptBefore = ScriptAfterText(view.substr(scriptAt, ctxFrom - scriptAt), scriptBefore);
            scriptAt = ctxFrom;
            const std::u16string_view piece = view.substr(ctxFrom, ctxTo - ctxFrom);
            TScriptContext context{scriptBefore, 0};
            if (!ScriptAfterText(piece, scriptBefore)) context.After = scriptAfter(ctxTo);
            if (ScriptsDependOnContext(piece, context, from - ctxFrom, to - ctxFrom)) return false;
        }
        QTextLayout L(Q.mid(qsizetype(ctxFrom), qsizetype(ctxTo - ctxFrom)), Font);
        LayOut(L, rtl);
        if (L.lineCount() != 1) return false;
        QTextLine line = L.lineAt(0);
        ascent = std::max(ascent, float(line.ascent()));
        descent = std::max(descent, float(line.descent()));
        auto xAt = [&line](std::size_t local) {
            int p = int(local);
            return float(line.cursorToX(&p));
        };
        const float advance = float(line.horizontalAdvance());
        float left, right;
        if (!rtl) {
            left = from > ctxFrom ? xAt(from - ctxFrom) : 0;
            right = to < ctxTo ? xAt(to - ctxFrom) : advance;
        } else {
            right = from > ctxFrom ? xAt(from - ctxFrom) : advance;
            left = to < ctxTo ? xAt(to - ctxFrom) : 0;
        }
        // Extents relative to the piece's own left edge; placed below.
        ReadClusters(D, L, ctxFrom, from, to, inside ? !rtl : simple, -left);
        pieces.push_back({from, to, right - left, inside ? int(nextStretch) : -1});
        from = to;
        if (inside && to == limit) ++nextStretch;
    }
    D.Ascent = ascent;
    D.Height = ascent + descent;
    double total = 0;
    for (const TPiece& p : pieces) total += p.Width;
    Advance = total;
    // Pieces follow each other in the reading direction; the pieces of a stretch take its
    // room together and follow each other the other way inside it.
    double x = D.RightToLeft ? total : 0;
    for (std::size_t k = 0; k < pieces.size();) {
        std::size_t e = k + 1;
        if (pieces[k].Stretch >= 0)
            while (e < pieces.size() && pieces[e].Stretch == pieces[k].Stretch) ++e;
        double room = 0;
        for (std::size_t j = k; j < e; ++j) room += pieces[j].Width;
        const double groupLeft = D.RightToLeft ? x - room : x;
        // Within the group, from the side its own direction starts on.
        const bool groupRtl = pieces[k].Stretch >= 0 ? !D.RightToLeft : D.RightToLeft;
        double g = groupRtl ? groupLeft + room : groupLeft;
        for (std::size_t j = k; j < e; ++j) {
            const TPiece& p = pieces[j];
            if (groupRtl) g -= p.Width;
            const float shift = float(g);
            for (std::size_t i = p.From; i < p.To; ++i)
                if (D.Flags[i] & TShapeData::ClusterStart) {
                    D.Left[i] += shift;
                    D.Right[i] += shift;
                }
            if (!groupRtl) g += p.Width;
        }
        x = D.RightToLeft ? x - room : x + room;
        k = e;
    }
    return true;
}

// D made ready to shape Text: everything as a new TShapeData has it (arrays sized to the text,
// zeroed), the arrays keeping their capacity.
void ResetShapeData(TShapeData& D, uint64_t FontId, std::u16string_view Text, bool RightToLeft) {
    const std::size_t n = Text.size();
    D.Text.assign(Text);
    D.FontId = FontId;
    D.RightToLeft = RightToLeft;
    D.HasRTL = std::any_of(D.Text.begin(), D.Text.end(), IsRTLUnit);
    D.MultiLine = false;
    D.Width = D.Height = D.Ascent = 0;
    D.Flags.assign(n, 0);
    D.Left.assign(n, 0);
    D.Right.assign(n, 0);
    D.Advance.assign(n + 1, 0);
    D.Drawable = false;
    D.Glyphs.clear();
}

std::shared_ptr<TShapeData> NewShapeData(uint64_t FontId, String Text, bool RightToLeft) {
    auto D = std::make_shared<TShapeData>();
    ResetShapeData(*D, FontId, Text, RightToLeft);
    return D;
}

// The thread's TShapeData for a text that is packed as soon as it is shaped: a formatting pass
// shapes thousands of texts, and the arrays of one serve the next. Held while in use (a second
// holder gets one of its own); a long text's arrays are given back afterwards.
class TSpareShapeData {
public:
    TSpareShapeData() {
        TSlot& s = Slot();
        if (s.Busy) {
            FOwn = std::make_unique<TShapeData>();
            FData = FOwn.get();
        } else {
            s.Busy = true;
            FData = &s.Data;
        }
    }
    ~TSpareShapeData() {
        if (FOwn) return;
        TSlot& s = Slot();
        if (s.Data.Text.size() > 4096) s.Data = TShapeData();
        s.Busy = false;
    }
    TSpareShapeData(const TSpareShapeData&) = delete;
    TSpareShapeData& operator=(const TSpareShapeData&) = delete;
    TShapeData& operator*() const { return *FData; }

private:
    struct TSlot {
        TShapeData Data;
        bool Busy = false;
    };
    static TSlot& Slot() {
        thread_local TSlot slot;
        return slot;
    }
    std::unique_ptr<TShapeData> FOwn;
    TShapeData* FData = nullptr;
};

// Marks the clean cuts of D's text in its flags, except before the units Open marks (null: none).
void MarkCleanCuts(TShapeData& D, const uint8_t* Open) {
    const String& text = D.Text;
    const int base = D.RightToLeft ? 2 : 1;
    const bool oneDirection = !D.HasRTL && !D.RightToLeft;
    for (std::size_t k = 2; k < text.size(); ++k)
        // (Only a space or an ideograph before a unit may make a clean cut: most units are
        // passed over without the whole test.)
        if ((text[k - 1] == u' ' || text[k - 1] >= 0x3040) && !(Open && Open[k]) &&
            IsCleanCut(text, k, base, oneDirection))
            D.Flags[k] |= TShapeData::CleanCut;
}

// Shapes text with no tab and no line separator (or text that must be shaped in one piece):
// long text in pieces where it can be cut, otherwise whole. Answers the advance of the text.
// QText: the text for Qt (made here when null and needed: most text is shaped without it).
double ShapeRun(TShapeData& D, const TResolvedFont& Resolved, const QString* QText, const uint8_t* Open,
                TScriptContext Context = {}) {
    const QFont& Font = Resolved.Font;
    const String& text = D.Text;
    const std::size_t n = text.size();
    const bool cuttable = std::none_of(text.begin(), text.end(), [](Char c) { return IsTab(c) || IsLineSeparator(c); });
    if (cuttable) MarkCleanCuts(D, Open);
    // Text without tabs, separators and direction controls: shaped whole by HarfBuzz, linear
    // in its length.
    if (CanShapeWithHarfBuzz(text) && ShapeWithHarfBuzz(D, Resolved, rtl::IsMainThread(), Context)) return D.Width;
    // Laid out by Qt alone, the text takes no script from the text around it: where that would
    // change its scripts, it is not measured here (NaN) but as part of the whole.
    if (ScriptsDependOnContext(text, Context)) return std::numeric_limits<double>::quiet_NaN();
    QString own;
    if (!QText) own = ToQString(text.data(), n);
    const QString& Q = QText ? *QText : own;
    if (cuttable && n > ChunkLength) {
        double advance = 0;
        if (ShapeInPieces(D, Font, Q, Open, advance)) return advance;
        std::fill(D.Flags.begin(), D.Flags.end(), uint8_t(0));
        std::fill(D.Left.begin(), D.Left.end(), 0.0f);
        std::fill(D.Right.begin(), D.Right.end(), 0.0f);
    }
    return ShapeWhole(D, Font, Q);
}

// The strong direction of the code point at K for the bidirectional rules: 1 left-to-right,
// 2 right-to-left, 3 a number, 4 an explicit direction control, 0 neutral or weak otherwise.
int BidiKind(const String& S, std::size_t K) {
    char32_t c = S[K];
    if (c >= 0xD800 && c <= 0xDBFF && K + 1 < S.size() && S[K + 1] >= 0xDC00 && S[K + 1] <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (S[K + 1] - 0xDC00);
    else if (c >= 0xDC00 && c <= 0xDFFF)
        return 0;  // the second half of a pair: its first half speaks for it
    switch (QChar::direction(c)) {
        case QChar::DirL: return 1;
        case QChar::DirR:
        case QChar::DirAL: return 2;
        case QChar::DirEN:
        case QChar::DirAN: return 3;
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI: return 4;
        default: return 0;
    }
}

// The width of the tab stops of a font: Qt puts a tab's end on the next multiple of it,
// counted from the line's start along the logical order of the text before the tab.
double TabStopDistance(const TResolvedFont& Font) {
    if (Font.TabStop <= 0) {
        QTextLayout L(QStringLiteral("\t"), Font.Font);
        LayOut(L, false);
        Font.TabStop = L.lineCount() > 0 ? L.lineAt(0).horizontalAdvance() : 0;
        if (!(Font.TabStop > 0)) Font.TabStop = 80;
    }
    return Font.TabStop;
}

// The room of a tab that stands at the logical advance X of its line: up to the next stop, as
// Qt counts in its fixed point of 1/64 px, where the number of stops passed is X / Stop rounded
// to 1/64 and then truncated (a tab less than 1/128 of a stop before a stop goes on to the one
// after it).
double TabWidth(double X, double Stop) {
    const int64_t x = std::llround(X * 64), stop = std::max<int64_t>(1, std::llround(Stop * 64));
    const int64_t passed = ((x * 64 + stop / 2) / stop) >> 6;
    return double((passed + 1) * stop - x) / 64;
}

// Shapes text that holds tabs or line separators line by line, each line in segments between
// its tabs. Qt shapes no glyph across a tab or a line separator, a tab takes the room up to
// the next tab stop after the text logically before it on its line, and a tab (a segment
// separator of the bidirectional algorithm) returns to the reading direction, so the
// segments of a line follow each other in the reading direction with the tabs between them;
// each segment is shaped as text of its own (in pieces if it is long), and each question on
// the whole text stays linear. Where the direction of the letters around a tab or line
// separator could reach across it (text of both directions, or an open embedding), the text
// on the line before it stays in one segment; false when a line separator cannot be cut, and
// the text is then shaped whole.
bool ShapeInSegments(TShapeData& D, const TResolvedFont& Font, const QString& Q, const uint8_t* Open) {
    const String& text = D.Text;
    const std::size_t n = text.size();
    if (std::find(text.begin(), text.end(), Char(0x2029)) != text.end()) return false;
    const bool oneDirection = !D.HasRTL && !D.RightToLeft;
    const int base = D.RightToLeft ? 2 : 1;
    // Where directions mix, a tab or line separator at K separates freely when nothing is open
    // there, when the text after it looks back to nothing of another direction (it starts
    // with a strong letter, or the nearest strong letter before K, with no number or direction
    // control between, is of the reading direction or there is none), and when the text
    // before it looks ahead to nothing of another direction (it ends with a strong letter or a
    // number and spaces, which go back to the reading direction, or the nearest strong letter
    // after K is of the reading direction or there is none).
    std::vector<uint8_t> before, after;
    if (!oneDirection) {
        before.assign(n, base);
        after.assign(n, base);
        int last = base;
        for (std::size_t k = 0; k < n; ++k) {
            before[k] = uint8_t(last);
            if (IsLineSeparator(text[k])) last = base;
            else if (const int d = BidiKind(text, k)) last = d;
        }
        last = base;
        for (std::size_t k = n; k-- > 0;) {
            after[k] = uint8_t(last);
            if (IsLineSeparator(text[k])) last = base;
            else if (const int d = BidiKind(text, k)) last = d;
        }
    }
    // A mark right after a tab or line separator is shaped on its own (on a dotted circle)
    // when it starts a text, but not after them: the tab or separator stays with what follows.
    auto markAfter = [&](std::size_t K) {
        if (K + 1 >= n) return false;
        char32_t c = text[K + 1];
        if (c >= 0xD800 && c <= 0xDBFF && K + 2 < n && text[K + 2] >= 0xDC00 && text[K + 2] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[K + 2] - 0xDC00);
        const QChar::Category cat = QChar::category(c);
        return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
    };
    // In text of one direction, a tab or line separator inside an open embedding, override or
    // isolate separates too: the embedding goes on past it, so the segment after it is shaped
    // after the controls still open there (see addSegment), where Qt shapes nothing across
    // the embedding's ends as in the whole text (no kerning from an isolate's last letter to
    // the letter after it). Deeper nestings stay in one segment, and so does a line separator
    // inside an open embedding after white space or an isolate's control: laid out alone, the
    // line would end there and its trailing white space go back to the paragraph's level,
    // where in the whole text it stays inside the embedding (kerned with the letter before).
    constexpr uint8_t MaxOpenControls = 16;
    auto separates = [&](std::size_t K) {
        if (markAfter(K)) return false;
        if (oneDirection) {
            if (!Open || !Open[K]) return true;
            if (Open[K] > MaxOpenControls) return false;
            if (!IsLineSeparator(text[K])) return true;
            // (Embedding controls and joiners, which the bidirectional rules pass over, do not
            // end the white space.)
            std::size_t j = K;
            while (j > 0 && IsPassedOverByBidi(text[j - 1])) --j;
            const Char before = j > 0 ? text[j - 1] : 0;
            return !(j > 0 && !IsLineSeparator(before) &&
                     (QChar(before).direction() == QChar::DirWS || (before >= 0x2066 && before <= 0x2069)));
        }
        if (Open && Open[K]) return false;
        std::size_t j = K + 1;
        while (j < n && IsTab(text[j])) ++j;
        const int next = j < n && !IsLineSeparator(text[j]) ? BidiKind(text, j) : base;
        if (before[K] != base && next != 1 && next != 2) return false;
        j = K;
        while (j > 0 && (IsTab(text[j - 1]) || QChar(text[j - 1]).direction() == QChar::DirWS)) --j;
        const int prev = j > 0 && !IsLineSeparator(text[j - 1]) ? BidiKind(text, j - 1) : base;
        return after[K] == base || prev == 1 || prev == 2 || prev == 3;
    };
    // Lines: each ends after its line separator.
    std::vector<std::size_t> lineStarts{0};
    for (std::size_t k = 0; k < n; ++k)
        if (IsLineSeparator(text[k])) {
            if (!separates(k)) return false;
            lineStarts.push_back(k + 1);
        }
    const std::size_t lineCount = lineStarts.size();
    std::unique_ptr<QTextLayout> whole;
    if (lineCount > 1) {
        // The lines' metrics and the line separators' places come from the whole text laid
        // out: its lines and their widths are read once, and each separator's position costs
        // the length of its own line.
        whole = std::make_unique<QTextLayout>(Q, Font.Font);
        LayOut(*whole, D.RightToLeft);
        if (std::size_t(whole->lineCount()) != lineCount) return false;
        D.MultiLine = true;
        float w = 0, h = 0;
        for (std::size_t i = 0; i < lineCount; ++i) {
            QTextLine line = whole->lineAt(int(i));
            if (std::size_t(line.textStart()) != lineStarts[i]) return false;
            w = std::max(w, float(line.horizontalAdvance()));
            h += float(line.ascent() + line.descent());
        }
        D.Width = w;
        D.Height = h;
        D.Ascent = float(whole->lineAt(0).ascent());
    }
    const double stop = TabStopDistance(Font);
    float ascent = Font.Ascent, descent = Font.Descent;
    struct TElement {
        std::size_t From, To;  // a segment, or a tab when To == From + 1 and the unit is a tab
        bool Tab;
        double Width;
        std::shared_ptr<TShapeData> Data;
        std::size_t Skip = 0;  // the open controls shaped before a segment: its units in Data follow them
        float Shift = 0;       // where its first unit starts in Data
    };
    // The controls open before a unit, walked forward over the text once (segments come in
    // the order of the text).
    TOpenControls openControls;
    std::size_t openControlsAt = 0;
    auto openBefore = [&](std::size_t K) -> const String& {
        for (; openControlsAt < K; ++openControlsAt) openControls.Step(text[openControlsAt]);
        return openControls.Stack;
    };
    std::vector<TElement> elements;
    // False once a segment cannot be measured alone (the text is then shaped whole).
    bool alone = true;
    bool drawable = lineCount == 1;  // one line: the segments' glyphs draw it
    // Each segment continues the script of the text before it, and one of common characters
    // only takes the first script after it, as in the whole text.
    char32_t scriptBefore = 0;
    TScriptAfter scriptAfter(text);
    for (std::size_t li = 0; li < lineCount; ++li) {
        const std::size_t a = lineStarts[li];
        const std::size_t b = li + 1 < lineCount ? lineStarts[li + 1] - 1 : n;  // before the separator
        // The text up to the segment after the last tab that cannot separate stays together:
        // its tabs are then measured by Qt from the line's start, as in the whole text.
        std::size_t from = a;
        for (std::size_t k = a; k < b; ++k)
            if (IsTab(text[k]) && !separates(k)) {
                from = k + 1;
                while (from < b && !IsTab(text[from])) ++from;
                k = from - 1;
            }
        elements.clear();
        double x = 0;  // the logical advance so far on the line
        auto addSegment = [&](std::size_t From, std::size_t To) {
            if (To <= From || !alone) return;
            // A segment inside an open embedding (text of one direction only) is shaped after
            // the controls that are open there; they take no room.
            const String prefix = oneDirection && Open && Open[From] ? openBefore(From) : String();
            const std::size_t skip = prefix.size();
            auto sub = NewShapeData(D.FontId, skip > 0 ? prefix + text.substr(From, To - From) : text.substr(From, To - From),
                                    D.RightToLeft);
            sub->Height = Font.Ascent + Font.Descent;
            sub->Ascent = Font.Ascent;
            const std::u16string_view segment = std::u16string_view(text).substr(From, To - From);
            TScriptContext context{scriptBefore, 0};
            scriptBefore = ScriptAfterText(segment, scriptBefore);
            if (!scriptBefore) context.After = scriptAfter(To);
            const QString q = skip > 0 ? ToQString(prefix.data(), skip) + Q.mid(qsizetype(From), qsizetype(To - From))
                                       : Q.mid(qsizetype(From), qsizetype(To - From));
            std::vector<uint8_t> ownOpen;
            if (skip > 0) ownOpen = OpenEmbeddings(sub->Text);
            const double w = ShapeRun(*sub, Font, &q, skip > 0 ? ownOpen.data() : Open ? Open + From : nullptr, context);
            if (std::isnan(w) || (skip > 0 && !(sub->Flags[skip] & TShapeData::ClusterStart))) {
                alone = false;
                return;
            }
            const float shift = skip > 0 ? sub->Left[skip] : 0;
            ascent = std::max(ascent, sub->Ascent);
            descent = std::max(descent, sub->Height - sub->Ascent);
            elements.push_back({From, To, false, w - shift, std::move(sub), skip, shift});
            x += w - shift;
        };
        addSegment(a, from);
        for (std::size_t k = from; k < b;) {
            if (IsTab(text[k])) {
                const double w = TabWidth(x, stop);
                elements.push_back({k, k + 1, true, w, nullptr});
                x += w;
                ++k;
                continue;
            }
            std::size_t e = k;
            while (e < b && !IsTab(text[e])) ++e;
            addSegment(k, e);
            k = e;
        }
        if (!alone) return false;
        // Place the elements in the reading direction from the line's left edge.
        double pos = D.RightToLeft ? x : 0;
        for (const TElement& el : elements) {
            if (D.RightToLeft) pos -= el.Width;
            const float left = float(pos);
            if (el.Tab) {
                D.Flags[el.From] |= TShapeData::ClusterStart;
                D.Left[el.From] = left;
                D.Right[el.From] = float(pos + el.Width);
            } else {
                const TShapeData& sub = *el.Data;
                drawable = drawable && sub.Drawable;
                if (drawable)
                    for (TShapedGlyphs g : sub.Glyphs) {
                        for (float& gx : g.X) gx += left - el.Shift;
                        D.Glyphs.push_back(std::move(g));
                    }
                for (std::size_t i = el.From; i < el.To; ++i) {
                    const std::size_t j = i - el.From + el.Skip;
                    if (!(i == el.From || (sub.Flags[j] & TShapeData::ClusterStart))) continue;
                    D.Flags[i] |= TShapeData::ClusterStart;
                    D.Left[i] = sub.Left[j] - el.Shift + left;
                    D.Right[i] = sub.Right[j] - el.Shift + left;
                }
            }
            if (!D.RightToLeft) pos += el.Width;
        }
        if (b < n) {
            // The line separator: where the whole text's cursor stands before it.
            D.Flags[b] |= TShapeData::ClusterStart;
            QTextLine line = whole->lineAt(int(li));
            int p = int(b);
            const float xs = float(line.cursorToX(&p));
            D.Left[b] = D.Right[b] = xs;
        }
    }
    if (!D.MultiLine) {
        D.Ascent = ascent;
        D.Height = ascent + descent;
    }
    D.Drawable = drawable;
    if (!drawable) D.Glyphs.clear();
    return true;
}

void FinishShape(TShapeData& D);

// Shapes Text into D.
void Shape(TShapeData& Data, const TResolvedFont& Font, std::u16string_view TextView, bool RightToLeft) {
    TShapeData* D = &Data;
    ResetShapeData(Data, Font.Id, TextView, RightToLeft);
    const String& Text = Data.Text;
    const std::size_t n = Text.size();
    D->Height = Font.Ascent + Font.Descent;
    D->Ascent = Font.Ascent;
    if (n == 0) return;
    // Where embeddings are open (none in most text).
    std::vector<uint8_t> open;
    if (std::any_of(Text.begin(), Text.end(), [](Char c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }))
        open = OpenEmbeddings(Text);
    const uint8_t* openAt = open.empty() ? nullptr : open.data();
    const bool segmented = std::any_of(Text.begin(), Text.end(), [](Char c) { return IsTab(c) || IsLineSeparator(c); });
    if (!segmented) {
        ShapeRun(*D, Font, nullptr, openAt);
    } else {
        const QString q = ToQString(Text.data(), n);
        if (!ShapeInSegments(*D, Font, q, openAt)) {
            std::fill(D->Flags.begin(), D->Flags.end(), uint8_t(0));
            D->MultiLine = false;
            D->Drawable = false;
            D->Glyphs.clear();
            ShapeRun(*D, Font, &q, openAt);
        }
    }
    FinishShape(*D);
}

// Units inside a cluster share its extent; the running sums add each cluster once.
void FinishShape(TShapeData& Data) {
    TShapeData* D = &Data;
    const std::size_t n = D->Text.size();
    if (n == 0) return;
    std::size_t cluster = 0;
    D->Flags[0] |= TShapeData::ClusterStart;
    for (std::size_t i = 0; i < n; ++i) {
        if (D->Flags[i] & TShapeData::ClusterStart) {
            cluster = i;
            D->Advance[i + 1] = D->Advance[i] + std::max(0.0f, D->Right[i] - D->Left[i]);
        } else {
            D->Left[i] = D->Left[cluster];
            D->Right[i] = D->Right[cluster];
            D->Advance[i + 1] = D->Advance[i];
        }
    }
    // The advances add up to the width of the text (of a line, the widest of several).
    if (!D->MultiLine) D->Width = float(D->Advance[n]);
}

// ---------------------------------------------------------------- the shaped-text cache

struct TShapeKeyView {
    uint64_t FontId;
    bool RightToLeft;
    std::u16string_view Text;
    // The texts compared as bytes (a look-up compares a whole paragraph's text, and the
    // character-wise comparison of the standard library takes a few steps a unit).
    bool operator==(const TShapeKeyView& o) const {
        return FontId == o.FontId && RightToLeft == o.RightToLeft && Text.size() == o.Text.size() &&
               std::memcmp(Text.data(), o.Text.data(), Text.size() * sizeof(char16_t)) == 0;
    }
};
struct TShapeKeyHash {
    std::size_t operator()(const TShapeKeyView& k) const {
        return std::hash<std::u16string_view>()(k.Text) ^ (std::size_t(k.FontId) * 0x9E3779B97F4A7C15ull) ^
               std::size_t(k.RightToLeft);
    }
};
// An entry is keyed by the font, direction and text of its own packed shaped text (the text is
// kept once, in the packed block).
struct TShapeKey {
    TPackedShapeRef Data;
};
TShapeKeyView ViewOfShapeKey(const TShapeKey& k) { return {k.Data->FontId(), k.Data->RightToLeft(), k.Data->Text()}; }
using TShapeValue = TPackedShapeRef;

using TShapeCache = TLruCache<TShapeKey, TShapeKeyView, TShapeValue, TShapeKeyHash, std::equal_to<TShapeKeyView>,
                              &ViewOfShapeKey>;

// A full formatting pass of a document of some 300 pages asks for about 35,000 different runs
// (every paragraph's text, its words and line pieces, in each of its fonts). Outside a pass over
// a whole document (TShapingPass) they all stay; such a pass keeps only the short ones, as the
// rest made some 35 % of the heap's peak when a document was opened. Most runs are words; the
// units bound holds the memory
// (a packed entry takes about 7 bytes a unit of Latin text in the compact form, 18 in the
// full one, and some 130 a run with its header and the cache's entry, counted as EntryCost
// units).
constexpr std::size_t MaxShapedRuns = 65536;
constexpr std::size_t MaxShapedUnits = 2000000;
constexpr std::size_t EntryCost = 8;
// Only texts this long are remembered as paragraphs whose tails may be asked for.
constexpr std::size_t MinParagraphLength = 32;

class TAheadBatch;

struct TShapeCacheState {
    TShapeCache Cache{MaxShapedRuns, MaxShapedUnits};
    std::array<TPackedShapeRef, 8> Paragraphs;
    std::size_t NextParagraph = 0;
    TShapeCacheStats Stats;
    // The texts being shaped ahead on the worker pool, while a formatting pass runs.
    std::unique_ptr<TAheadBatch> Ahead;
    // The passes over many texts that run (TShapingPass), and the longest text they keep.
    unsigned Passes = 0;
    std::size_t PassKeptUnits = ShapingPassKeptUnitsDefault;
    // The long texts a print job keeps for its drawing (TShapeKeeping), keyed by their own
    // packed text, and the whole text ShapedPiece answered last (the pieces of one paragraph
    // are drawn one after another).
    unsigned Keeping = 0;
    std::unordered_map<TShapeKeyView, TPackedShapeRef, TShapeKeyHash> Kept;
    std::size_t KeptUnits = 0;
    TPackedShapeRef LastWhole;
    std::size_t LastOffset = 0;  // where in the text asked for it LastWhole starts
    bool PiecesEnabled = true;
    // The long texts (at least MinRefusedSourceUnits) whose pieces ShapedPiece refused for the
    // whole text's sake (neither the text nor its rest from a piece's place held, or held but
    // not drawable piece by piece), named by where their owner keeps them; they are refused
    // again without looking them up while no text that long was stored since
    // (RefusedGeneration). Looking a text up hashes or compares all of it, and a paragraph is
    // asked for once a line: looking it up each time would cost its lines times its length. A
    // text refused wrongly is only shaped piece by piece, which gives the same glyphs.
    struct TRefusedSource {
        const char16_t* Data = nullptr;
        std::size_t Size = 0;
        uint64_t FontId = 0;
        bool RightToLeft = false;
        uint64_t Generation = 0;
    };
    std::array<TRefusedSource, 8> Refused;
    std::size_t NextRefused = 0;
    uint64_t RefusedGeneration = 1;
};

// Texts shorter than this are looked up for each piece (a look-up costs little next to the
// line it answers); longer ones are remembered when refused. A line piece is far shorter, so
// the pieces a drawing shapes on their own never forget a refusal.
constexpr std::size_t MinRefusedSourceUnits = 4096;

// A text of N units was stored where ShapedPiece looks: refusals of long texts are forgotten.
void NoteStoredForPieces(TShapeCacheState& S, std::size_t N) {
    if (N >= MinRefusedSourceUnits) ++S.RefusedGeneration;
}

// Whether S keeps a text of N units: outside a pass every text, in a pass only short ones.
bool KeepsShapedText(const TShapeCacheState& S, std::size_t N) { return S.Passes == 0 || N <= S.PassKeptUnits; }

// Takes the text of Key (Hash its hash) from the batch being shaped ahead: its shaped form
// when a worker made it (after waiting for a worker that is shaping it), else null (the caller
// shapes it).
TPackedShapeRef TakeShapedAhead(TShapeCacheState& S, const TShapeKeyView& Key, std::size_t Hash);

TShapeCacheState& State() {
    rtl::CheckMainThread("the shaped-text cache");
    static TShapeCacheState state;
    return state;
}

// Holds Data (a text of N units) for the print job's drawing while a TShapeKeeping lives: the
// texts a pass does not keep (outside a pass the cache keeps every text).
void KeepForDrawing(TShapeCacheState& S, const TPackedShapeRef& Data, std::size_t N) {
    if (S.Keeping == 0 || KeepsShapedText(S, N)) return;
    if (S.Kept.try_emplace(ViewOfShapeKey(TShapeKey{Data}), Data).second) {
        S.KeptUnits += N;
        NoteStoredForPieces(S, N);
    }
}

}  // namespace

void ClearShapedTextCache() {
    TShapeCacheState& s = State();
    s.Ahead.reset();
    s.Cache.Clear();
    s.Paragraphs.fill(TPackedShapeRef());
    s.Kept.clear();
    s.KeptUnits = 0;
    s.LastWhole = TPackedShapeRef();
    ++s.RefusedGeneration;
}

TShapeKeeping::TShapeKeeping() {
    ++State().Keeping;
    ++State().RefusedGeneration;
}

TShapeKeeping::~TShapeKeeping() {
    TShapeCacheState& s = State();
    if (--s.Keeping > 0) return;
    s.Kept.clear();
    s.KeptUnits = 0;
    s.LastWhole = TPackedShapeRef();
    ++s.RefusedGeneration;
}

std::size_t TShapeKeeping::Count() { return State().Kept.size(); }

std::size_t TShapeKeeping::Units() { return State().KeptUnits; }

TShapedTextCacheBounds ShapedTextCacheBounds() { return {MaxShapedRuns, MaxShapedUnits}; }

void SetShapedTextCacheBounds(TShapedTextCacheBounds Bounds) {
    State().Cache.SetBounds(Bounds.MaxRuns, Bounds.MaxUnits);
}

TShapeCacheStats ShapeCacheStats() {
    TShapeCacheStats r = State().Stats;
    r.Count = State().Cache.Count();
    r.Units = State().Cache.Cost();
    return r;
}

namespace {
TShapedText ShapeTextCached(const TFont& Font, std::u16string_view Text, bool RightToLeft, bool Tails);
}

TShapedText ShapeText(const TFont& Font, std::u16string_view Text, bool RightToLeft) {
    return ShapeTextCached(Font, Text, RightToLeft, true);
}

namespace {
// A piece read from its whole text's glyphs is drawn from positions that are differences of
// the whole text's running sums; below this width every sum, and every difference of two, is a
// float exactly (whole 1/64 px), so the piece's glyphs stand exactly where shaping the piece
// alone puts them.
constexpr double MaxPieceSourceWidth = 131072;

// Whether the pieces of Data may be drawn from its glyphs: text of one line, left to right,
// whose glyphs stand one at each cluster in order, in the compact form, narrow enough.
bool PiecesDrawableFrom(const TPackedShape& Data) {
    return Data.Drawable() && !Data.MultiLine() && !Data.HasRTL() && !Data.RightToLeft() && Data.GlyphsFromClusters() &&
           Data.Advance(Data.Length()) < MaxPieceSourceWidth;
}
}  // namespace

namespace {
// The whole texts (or rests) ShapedPiece looked up by their contents.
uint64_t PieceSourceLookupCount = 0;
}  // namespace

// For tests (declared where they use it): the look-ups counted so far.
uint64_t ShapedPieceSourceLookups() { return PieceSourceLookupCount; }

TShapedText ShapedPiece(const TFont& Font, std::u16string_view Whole, std::size_t Begin, std::size_t Length,
                        bool RightToLeft) {
    TShapeCacheState& s = State();
    if (!s.PiecesEnabled || Length == 0 || Begin > Whole.size() || Length > Whole.size() - Begin) return {};
    const TResolvedFont& font = Font.Resolved();
    // A long text refused before is refused again while nothing that long was stored since.
    const bool remembered = Whole.size() >= MinRefusedSourceUnits;
    const auto isSource = [&](const TShapeCacheState::TRefusedSource& r) {
        return r.Data == Whole.data() && r.Size == Whole.size() && r.FontId == font.Id && r.RightToLeft == RightToLeft;
    };
    if (remembered) {
        for (const TShapeCacheState::TRefusedSource& r : s.Refused) {
            if (r.Generation == s.RefusedGeneration && isSource(r)) {
                ++s.Stats.PiecesRefused;
                return {};
            }
        }
    }
    const auto refuseSource = [&]() -> TShapedText {
        ++s.Stats.PiecesRefused;
        if (remembered) {
            s.Refused[s.NextRefused] = {Whole.data(), Whole.size(), font.Id, RightToLeft, s.RefusedGeneration};
            s.NextRefused = (s.NextRefused + 1) % s.Refused.size();
        }
        return {};
    };
    // The shaped text of Key where it is held: the last paragraphs, the cache, the texts kept
    // for drawing.
    const auto held = [&](const TShapeKeyView& Key) {
        ++PieceSourceLookupCount;
        for (const TPackedShapeRef& p : s.Paragraphs)
            if (p && ViewOfShapeKey(TShapeKey{p}) == Key) return p;
        if (const TShapeValue* found = s.Cache.Find(Key, TShapeKeyHash()(Key))) return *found;
        if (!s.Kept.empty()) {
            const auto it = s.Kept.find(Key);
            if (it != s.Kept.end()) return it->second;
        }
        return TPackedShapeRef();
    };
    // The text answered last, where it is Whole or its rest from a place at or before Begin (the
    // pieces of a paragraph are drawn one after another).
    TPackedShapeRef data;
    std::size_t offset = 0;
    const TPackedShapeRef& last = s.LastWhole;
    if (last && s.LastOffset <= Begin && s.LastOffset + last->Length() == Whole.size()) {
        ++PieceSourceLookupCount;
        if (ViewOfShapeKey(TShapeKey{last}) == TShapeKeyView{font.Id, RightToLeft, Whole.substr(s.LastOffset)}) {
            data = last;
            offset = s.LastOffset;
        }
    }
    if (!data) data = held(TShapeKeyView{font.Id, RightToLeft, Whole});
    if (!data && Begin > 0) {
        // Line formatting measures the rest of a text from a line's start where the text's
        // first lines were not shaped with it (a run that continues a line): that rest.
        data = held(TShapeKeyView{font.Id, RightToLeft, Whole.substr(Begin)});
        offset = Begin;
    }
    if (!data) {
        // Only a piece after the text's start also tried the rest from there: a text whose start
        // is not held may still have its rest held (a run that continues a line).
        if (Begin == 0) {
            ++s.Stats.PiecesRefused;
            return {};
        }
        return refuseSource();
    }
    const std::u16string_view source = Whole;
    Whole = Whole.substr(offset);
    Begin -= offset;
    const std::size_t n = Whole.size();
    s.LastWhole = data;
    s.LastOffset = offset;
    const std::size_t e = Begin + Length;
    if (Begin == 0 && e == n) {
        ++s.Stats.PiecesFromWhole;
        return TShapedText(data, 0, Integer(n), 0);
    }
    const TPackedShape& P = *data;
    const auto starts = [&](std::size_t K, uint8_t Kinds) {
        return (P.Flags(K) & TShapeData::ClusterStart) && (P.Flags(K) & Kinds);
    };
    // A text that a fallback font made taller says nothing of a piece's height.
    const bool plainHeight =
        std::fabs(P.Height() - (font.Ascent + font.Descent)) <= Eps && std::fabs(P.Ascent() - font.Ascent) <= Eps;
    if (!PiecesDrawableFrom(P) || !plainHeight) {
        // No piece of this text is drawn from it.
        Whole = source;
        return refuseSource();
    }
    if ((Begin > 0 && !starts(Begin, TShapeData::CleanCut | TShapeData::SafeBreak)) ||
        (e < n && !starts(e, TShapeData::SafeBreak | TShapeData::SafeEnd)) ||
        !CanShapeWithHarfBuzz(Whole.substr(Begin, Length))) {
        ++s.Stats.PiecesRefused;
        return {};
    }
    ++s.Stats.PiecesFromWhole;
    return TShapedText(data, Integer(Begin), Integer(Length), -float(P.Advance(Begin)));
}

void SetShapedPiecesEnabled(bool Enabled) { State().PiecesEnabled = Enabled; }

bool IsTextShaped(const TFont& Font, std::u16string_view Text, bool RightToLeft) {
    return State().Cache.Find(TShapeKeyView{Font.Resolved().Id, RightToLeft, Text}) != nullptr;
}

namespace {
TShapedText ShapeTextCached(const TFont& Font, std::u16string_view Text, bool RightToLeft, bool Tails) {
    TShapeCacheState& s = State();
    const TResolvedFont& font = Font.Resolved();
    const std::size_t n = Text.size();
    // Line formatting asks for the rest of a paragraph after each line it takes: the tail
    // from a clean cut on is a piece of the paragraph's shaped text (left-to-right text moves
    // left by the width before the cut; right-to-left text keeps its place at the left end).
    // Asked before the cache, whose key would hash the whole tail each time.
    for (const TPackedShapeRef& p : s.Paragraphs) {
        if (!Tails || !p || p->FontId() != font.Id || p->RightToLeft() != RightToLeft || p->Length() < n || n == 0)
            continue;
        // The paragraph itself again (a pass keeps long texts only here).
        if (p->Length() == n) {
            if (p->Text() != Text) continue;
            ++s.Stats.Hits;
            return TShapedText(p, 0, Integer(n), 0);
        }
        // A paragraph that a fallback font made taller says nothing of its tail's height.
        if (std::fabs(p->Height() - (font.Ascent + font.Descent)) > Eps || std::fabs(p->Ascent() - font.Ascent) > Eps)
            continue;
        const std::size_t k = p->Length() - n;
        if (!(p->Flags(k) & TShapeData::CleanCut) || p->Text().substr(k) != Text) continue;
        ++s.Stats.TailHits;
        return TShapedText(p, Integer(k), Integer(n), RightToLeft ? 0.0f : -float(p->Advance(k)));
    }
    // The key hashed once: for the look-up, the batch shaped ahead and the store.
    const TShapeKeyView key{font.Id, RightToLeft, Text};
    const std::size_t hash = TShapeKeyHash()(key);
    if (const TShapeValue* found = s.Cache.Find(key, hash)) {
        ++s.Stats.Hits;
        KeepForDrawing(s, *found, n);
        // A paragraph found here (shaped ahead, or before) answers its tails as one just shaped.
        if (Tails && n >= MinParagraphLength &&
            std::find(s.Paragraphs.begin(), s.Paragraphs.end(), *found) == s.Paragraphs.end()) {
            s.Paragraphs[s.NextParagraph] = *found;
            s.NextParagraph = (s.NextParagraph + 1) % s.Paragraphs.size();
        }
        return TShapedText(*found, 0, Integer(n), 0);
    }
    TPackedShapeRef data;
    if (s.Ahead) data = TakeShapedAhead(s, key, hash);
    if (data) {
        ++s.Stats.AheadShaped;
    } else {
        ++s.Stats.Misses;
        const TSpareShapeData spare;
        Shape(*spare, font, Text, RightToLeft);
        data = TPackedShapeRef(TPackedShape::Make(*spare));
    }
    if (KeepsShapedText(s, n)) {
        s.Cache.Insert(TShapeKey{data}, data, n + EntryCost, hash);  // data's key is key
        NoteStoredForPieces(s, n);
    }
    KeepForDrawing(s, data, n);
    if (n >= MinParagraphLength) {
        NoteStoredForPieces(s, n);
        s.Paragraphs[s.NextParagraph] = data;
        s.NextParagraph = (s.NextParagraph + 1) % s.Paragraphs.size();
    }
    return TShapedText(data, 0, Integer(n), 0);
}
}  // namespace

namespace {

// The shaped form of Text as Shape gives it, made into Data without the UI thread (false where
// it needs it). Shape makes the same steps for such text: clean cuts, then HarfBuzz.
bool ShapeOffUIThread(TShapeData& Data, const TResolvedFont& Font, std::u16string_view Text, bool RightToLeft,
                      std::vector<TMissingFace>& Missing) {
    if (Text.empty() || !CanShapeWithHarfBuzz(Text)) return false;
    TShapeData* D = &Data;
    ResetShapeData(Data, Font.Id, Text, RightToLeft);
    D->Height = Font.Ascent + Font.Descent;
    D->Ascent = Font.Ascent;
    MarkCleanCuts(*D, nullptr);
    if (!ShapeWithHarfBuzz(*D, Font, false, {}, &Missing)) return false;
    FinishShape(*D);
    return true;
}

// The pool's setting (ShapingThreadsAuto by default). On a generated 300-page document shaping
// ahead covers four fifths of the texts the pass asks for (12.0k shaped ahead, 3.0k pieces of
// lines by the pass itself), which takes a third off the UI thread's time; a small document's
// batch is shaped faster by the pass alone than threads start, and one core gains nothing.
// The pass takes over any text whose worker the machine does not run, so a busy machine costs
// the pass little more than shaping alone.
unsigned ShapingThreadsFromEnvironment() {
    const char* v = std::getenv("RV_SHAPING_THREADS");
    if (!v || !*v) return ShapingThreadsAuto;
    char* end = nullptr;
    const unsigned long n = std::strtoul(v, &end, 10);
    if (end == v || *end || n > 64) return ShapingThreadsAuto;  // "auto", or anything else
    return unsigned(n);
}
std::atomic<unsigned> ShapingThreadCount{ShapingThreadsFromEnvironment()};

// The pool's failures made to happen by tests (SetShapingPoolFaults): the worker threads still to
// fail to start, and the text at which each worker of a batch started later throws (0: never).
std::atomic<unsigned> PoolStartFailures{0}, PoolThrowAt{0};

// The cores this process may run on, at most 8 (a process confined to a few cores would
// otherwise run more threads than it has cores, and the UI thread would wait for the processor).
// Asked of the system once: every formatting pass asks (a document's table cells each run
// one), and the C library reads a file of the system for the count each time.
unsigned UsableCores() {
    static const unsigned counted = [] {
        unsigned cores = std::thread::hardware_concurrency();
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0) cores = unsigned(CPU_COUNT(&set));
        return std::clamp(cores, 1u, 8u);
    }();
    return counted;
}

// The threads a batch of Units units of text is shaped on.
unsigned ShapingThreadsFor(std::size_t Units) {
    const unsigned n = ShapingThreadCount;
    if (n == ShapingThreadsAuto) return Units >= ShapingAheadMinUnits ? UsableCores() : 1;
    return n ? n : UsableCores();
}

// Texts shaped ahead by worker threads while the formatting pass runs on the UI thread. The
// workers take the texts in the order the pass will ask for them; the pass takes each from the
// batch when it asks for it: shaped, or being shaped (it waits), or not started yet (the pass
// takes it over and shapes it itself, so the pass never waits for texts behind it).
//
// A text that needs a face not asked of Qt yet (the face of a script the font does not serve,
// a fallback font) is refused by its worker, which names the faces; the UI thread asks Qt for
// them at its next question to the batch and hands the text back to the workers (or shapes it
// itself when it comes to it first).
//
// A worker thread that cannot start (the system has no threads left) or that throws while it
// shapes (out of memory) costs the pool that worker only: its texts stay with the other workers
// or the pass, which shapes any text no worker finished itself, as it does with one thread.
class TAheadBatch {
public:
    // AwaitRetries: a pass asks for texts meanwhile, and hands the texts refused for a face back
    // to the workers, who wait for them (else the workers end when the texts run out).
    TAheadBatch(TShapeRequests Requests, TShapeCache& Cache, unsigned Workers, bool AwaitRetries)
        : FRequests(std::move(Requests)),
          FWorkers(std::max(1u, Workers)),
          FThrowAt(PoolThrowAt.load(std::memory_order_relaxed)),
          FAwaitRetries(AwaitRetries) {
        // The fonts made ready for shaping here (null: one that cannot be shaped; a job names
        // its font by its number here, so fonts past the first 65,536 are not shaped ahead).
        FFonts.reserve(std::min<std::size_t>(FRequests.Fonts.size(), MaxFonts));
        for (std::size_t f = 0; f < FRequests.Fonts.size() && f < MaxFonts; ++f) {
            const TResolvedFont& font = FRequests.Fonts[f].Resolved();
            FFonts.push_back(PrepareHarfBuzzFont(font) ? &font : nullptr);
        }
        // The texts the cache lacks, once each. A text found in the cache costs one look-up
        // (and a batch whose texts are all there no jobs at all).
        for (const TShapeRequests::TText& r : FRequests.Items) {
            const TResolvedFont* font = r.Font < FFonts.size() ? FFonts[r.Font] : nullptr;
            if (!r.Length || !font || r.Length > UINT32_MAX) continue;
            const TShapeKeyView key{font->Id, r.RightToLeft, FRequests.Text(r)};
            const std::size_t hash = TShapeKeyHash()(key);
            if (Cache.Find(key, hash)) continue;
            if (!FJobs) {
                FJobs = std::make_unique<TJob[]>(FRequests.Items.size());
                FSlots.assign(std::bit_ceil(2 * FRequests.Items.size()), 0);
            }
            uint32_t& slot = FSlots[SlotOf(key, hash)];
            if (slot) continue;  // asked for before
            slot = uint32_t(FCount + 1);
            TJob& j = FJobs[FCount++];
            j.Font = uint16_t(r.Font);
            j.Text = key.Text.data();
            j.Length = uint32_t(key.Text.size());
            j.RightToLeft = r.RightToLeft;
            j.Hash = uint32_t(hash);
        }
        // The jobs view the texts; the list of requests is not read again, and goes before the
        // pass builds its lines (a document's list is some 32 bytes a text, held to the pass's
        // end otherwise).
        FRequests.Items = std::vector<TShapeRequests::TText>();
        StartWorkers(FCount);
    }
    TAheadBatch(const TAheadBatch&) = delete;
    TAheadBatch& operator=(const TAheadBatch&) = delete;
    // Stops the workers after the texts they are shaping and waits for them.
    ~TAheadBatch() { Join(); }

    void Join() {
        FEnding.store(true);
        FNext.store(FCount);
        {
            std::lock_guard lock(FLock);
            FRetry.clear();
            FRetryCount.store(0);
            FStopped = true;
        }
        FWake.notify_all();
        WaitForWorkers();
    }

    // See TakeShapedAhead. Waited: whether the UI thread waited for a worker; TakenOver:
    // whether the text is the batch's but the caller is to shape it (no worker has, or will).
    TPackedShapeRef Take(const TShapeKeyView& Key, std::size_t Hash, bool& Waited, bool& TakenOver) {
        if (FRefusedCount.load(std::memory_order_acquire)) AskForFaces();
        if (!FCount) return {};
        const uint32_t slot = FSlots[SlotOf(Key, Hash)];
        if (!slot) return {};
        const std::size_t k = slot - 1;
        // Where the pass is: workers stay ahead of it. The pass asks for the texts in order,
        // but also for a short piece of a line that happens to be the text of a later item: a
        // text far ahead does not move the pass there (the workers would leave everything up to
        // it to the pass).
        const std::size_t at = FPassAt.load(std::memory_order_relaxed);
        if (k > at && k <= at + PassStep) FPassAt.store(k, std::memory_order_relaxed);
        TJob& j = FJobs[k];
        for (;;) {
            uint8_t state = j.State.load(std::memory_order_acquire);
            if (state == jsDone) return std::move(j.Result);
            if (state == jsTaken) {
                Waited = true;
                state = AwaitWorker(j);
                if (state != jsTaken) continue;
            }
            // Not started, refused, or its worker is not running: the caller shapes it (with
            // the faces it may ask for); a worker that still finishes it drops its result.
            if (j.State.compare_exchange_strong(state, jsGone, std::memory_order_acq_rel)) {
                TakenOver = true;
                return {};
            }
        }
    }

    // The number of texts the batch shapes whose length in units Accepts(Length) accepts.
    template <class F>
    std::size_t JobsWhere(F Accepts) const {
        std::size_t n = 0;
        for (std::size_t k = 0; k < FCount; ++k) n += Accepts(std::size_t(FJobs[k].Length));
        return n;
    }
    // Every text the workers shaped that the pass did not take, in the order asked.
    template <class F>
    void ForEachLeft(F Put) {
        for (std::size_t k = 0; k < FCount; ++k)
            if (FJobs[k].State.load(std::memory_order_acquire) == jsDone && FJobs[k].Result)
                Put(std::move(FJobs[k].Result));
    }

    // Asks Qt for the faces that refused texts named and hands those texts back to the workers.
    void AskForFaces() {
        std::vector<std::size_t> refused;
        {
            std::lock_guard lock(FLock);
            refused.swap(FRefused);
            FRefusedCount.store(0, std::memory_order_relaxed);
            ++FAsking;
        }
        for (std::size_t k : refused) {
            TJob& j = FJobs[k];
            if (j.Missing)
                for (const TMissingFace& f : *j.Missing) PrepareMissingFace(*FFonts[j.Font], f);
        }
        std::lock_guard lock(FLock);
        for (std::size_t k : refused) {
            uint8_t state = jsRefused;
            // Taken over by the pass meanwhile, or given up after a few rounds: left to the pass.
            if (FJobs[k].Rounds >= 6 || FStopped) continue;
            if (FJobs[k].State.compare_exchange_strong(state, jsPending, std::memory_order_acq_rel))
                FRetry.push_back(k);
        }
        // Taken from the back: the text the pass comes to first is there.
        std::sort(FRetry.begin(), FRetry.end(), std::greater<>());
        FRetryCount.store(FRetry.size(), std::memory_order_release);
        --FAsking;
        FWake.notify_all();
    }

    // Shapes everything: the texts of a batch that no pass takes from (the UI thread asks for
    // the faces between rounds).
    void RunToEnd() {
        WaitForWorkers();
        while (FRefusedCount.load()) {
            AskForFaces();
            if (FRetry.empty()) break;
            StartWorkers(FRetry.size());
            WaitForWorkers();
        }
    }

private:
    enum : uint8_t { jsPending, jsTaken, jsDone, jsRefused, jsGone };
    static constexpr std::size_t MaxFonts = 65536;
    // One a text of the document for the whole pass: 40 bytes (the text viewed where the
    // requests keep it, the font by its number, half the key's hash; the faces a refused text
    // named are held apart, only by the few texts refused).
    struct TJob {
        const char16_t* Text = nullptr;
        TPackedShapeRef Result;
        std::unique_ptr<std::vector<TMissingFace>> Missing;  // set by the worker that refused it
        uint32_t Length = 0;
        uint32_t Hash = 0;  // the low half of its key's hash
        uint16_t Font = 0;  // in FFonts
        std::atomic<uint8_t> State{jsPending};
        uint8_t Rounds = 0;
        bool RightToLeft = false;
        std::u16string_view View() const { return {Text, Length}; }
    };

    // The slot of FSlots that holds the job of Key (Hash its hash), or the empty slot where it
    // would go.
    std::size_t SlotOf(const TShapeKeyView& Key, std::size_t Hash) const {
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t i = Hash & mask;; i = (i + 1) & mask) {
            const uint32_t s = FSlots[i];
            if (!s) return i;
            const TJob& j = FJobs[s - 1];
            if (j.Hash == uint32_t(Hash) && TShapeKeyView{FFonts[j.Font]->Id, j.RightToLeft, j.View()} == Key) return i;
        }
    }

    // Waits while a worker shapes J, about as long as shaping it takes (the worker's state then:
    // still jsTaken when it did not finish). A worker that the machine does not run meanwhile
    // (its cores busy with other work) may not run again for milliseconds: the pass does not
    // wait for it but shapes the text itself.
    static uint8_t AwaitWorker(const TJob& J) {
        using TClock = std::chrono::steady_clock;
        const TClock::time_point until =
            TClock::now() + std::chrono::microseconds(AwaitBase + J.Length / AwaitUnitsPerMicrosecond);
        for (;;) {
            for (int k = 0; k < 64; ++k) {
                const uint8_t state = J.State.load(std::memory_order_acquire);
                if (state != jsTaken) return state;
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            }
            if (TClock::now() >= until) return J.State.load(std::memory_order_acquire);
        }
    }

    // Enough workers for Texts texts (at least 16 each). A thread that does not start leaves its
    // share to the others and to the pass (with none started, the pass shapes every text).
    void StartWorkers(std::size_t Texts) {
        const unsigned count = unsigned(std::min<std::size_t>(FWorkers, (Texts + 15) / 16));
        {
            std::lock_guard lock(FLock);
            FBusy += count;
        }
        int failed = 0;
        for (unsigned t = 0; t < count; ++t) {
            try {
                if (PoolStartFailures.load(std::memory_order_relaxed)) FailStartIfInjected();
                FThreads.emplace_back([this] { Work(); });
            } catch (const std::exception&) {  // std::system_error from the thread, or no memory
                ++failed;
            }
        }
        if (failed) {
            // The workers waiting for texts handed back count those that run.
            std::lock_guard lock(FLock);
            FBusy -= failed;
            FWake.notify_all();
        }
    }

    // Throws as starting a thread does when the system has none left, while tests make starts fail.
    static void FailStartIfInjected() {
        unsigned n = PoolStartFailures.load(std::memory_order_relaxed);
        while (n && !PoolStartFailures.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) {
        }
        if (n)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                    "shaping worker start failure (test)");
    }

    // A worker whose texts in order ran out: the next text handed back (true), after waiting
    // while texts refused for a face may still come back; false when none can.
    bool AwaitRetry(std::size_t& K) {
        std::unique_lock lock(FLock);
        --FBusy;
        for (;;) {
            if (!FRetry.empty()) {
                K = FRetry.back();
                FRetry.pop_back();
                FRetryCount.store(FRetry.size(), std::memory_order_release);
                ++FBusy;
                return true;
            }
            // Nothing refused waits for the UI thread, it holds none, and no other worker may
            // still refuse one: none can come back.
            if (!FAwaitRetries || FStopped || (FRefused.empty() && FAsking == 0 && FBusy == 0)) {
                FWake.notify_all();
                return false;
            }
            FWake.wait(lock);
        }
    }
    void WaitForWorkers() {
        for (std::thread& t : FThreads) t.join();
        FThreads.clear();
    }

    // A worker. One that throws (out of memory while shaping) ends; the text it held is left to
    // the pass, which takes it over as a text no worker has started.
    void Work() {
        std::size_t current = FCount;  // the text it holds (FCount: none)
        try {
            WorkThrough(current);
        } catch (...) {
            GiveUp(current);
        }
    }

    // Leaves text K (FCount: none) to the pass, and the worker no longer counts as busy.
    void GiveUp(std::size_t K) {
        if (K < FCount) {
            TJob& j = FJobs[K];
            uint8_t state = jsTaken;
            // Gone (also when the pass took it over meanwhile): nobody reads its result.
            if (j.State.compare_exchange_strong(state, jsGone, std::memory_order_acq_rel) || state == jsGone)
                j.Result = {};
        }
        std::lock_guard lock(FLock);
        --FBusy;
        FWake.notify_all();
    }

    // The work of a worker: the next text to hand back first, else the next in order. Current:
    // the text it holds while it shapes it.
    void WorkThrough(std::size_t& Current) {
        std::vector<TMissingFace> missing;  // the faces the text being shaped lacks
        unsigned started = 0;               // the texts it took (for FThrowAt)
        for (;;) {
            std::size_t k = FCount;
            if (FRetryCount.load(std::memory_order_acquire)) {
                std::lock_guard lock(FLock);
                if (!FRetry.empty()) {
                    k = FRetry.back();
                    FRetry.pop_back();
                }
                FRetryCount.store(FRetry.size(), std::memory_order_release);
            }
            if (k == FCount) {
                k = FNext.fetch_add(1, std::memory_order_relaxed);
                if (k >= FCount) {
                    // The texts in order ran out: the next text handed back, when one comes.
                    if (!AwaitRetry(k)) return;
                } else {
                    // Texts the pass is about to ask for are left to it (it would otherwise
                    // wait for a worker that the machine may not be running): the workers go
                    // on a few texts further.
                    const std::size_t pass = FPassAt.load(std::memory_order_relaxed);
                    if (pass && k <= pass + PassLead) {
                        std::size_t next = k + 1;
                        FNext.compare_exchange_strong(next, pass + PassLead + 1, std::memory_order_relaxed);
                        continue;
                    }
                    // Nor do they run far ahead of it: what they shaped waits for the pass in
                    // memory (a pass that keeps long texts only while it needs them would
                    // otherwise still hold most of a document's shaped text at once).
                    while (FAwaitRetries && k > FPassAt.load(std::memory_order_relaxed) + PassMaxLead &&
                           !FEnding.load(std::memory_order_relaxed))
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            }
            TJob& j = FJobs[k];
            uint8_t state = jsPending;
            if (!j.State.compare_exchange_strong(state, jsTaken, std::memory_order_acq_rel)) continue;
            Current = k;
            if (FThrowAt && ++started == FThrowAt) throw std::bad_alloc();
            j.Missing.reset();
            missing.clear();
            ++j.Rounds;
            {
                const TSpareShapeData d;
                if (ShapeOffUIThread(*d, *FFonts[j.Font], j.View(), j.RightToLeft, missing))
                    j.Result = TPackedShapeRef(TPackedShape::Make(*d));
            }
            // The pass may have taken the text over meanwhile (jsGone): then nobody reads the
            // job's result, and it goes.
            uint8_t taken = jsTaken;
            if (!j.Result && !missing.empty()) {
                // What fontconfig tells about the faces is found here, off the UI thread, which
                // then only makes the faces.
                WarmMissingFaces(*FFonts[j.Font], missing);
                // Read by the UI thread once it finds the text among the refused (under FLock).
                j.Missing = std::make_unique<std::vector<TMissingFace>>(std::move(missing));
                missing = {};
                std::lock_guard lock(FLock);
                if (j.State.compare_exchange_strong(taken, jsRefused, std::memory_order_acq_rel)) {
                    // Not listed (no memory for the list): the pass takes it over when it asks.
                    Current = FCount;
                    FRefused.push_back(k);
                    FRefusedCount.store(FRefused.size(), std::memory_order_release);
                }
            } else {
                Current = FCount;
                if (!j.State.compare_exchange_strong(taken, jsDone, std::memory_order_acq_rel)) j.Result = {};
            }
            Current = FCount;
        }
    }

    TShapeRequests FRequests;  // the texts the jobs view
    std::vector<const TResolvedFont*> FFonts;  // the requests' fonts as made ready (null: not shaped)
    unsigned FWorkers;
    unsigned FThrowAt;  // the text at which each worker throws, for tests (0: never)
    std::unique_ptr<TJob[]> FJobs;
    std::size_t FCount = 0;
    // The jobs by text: open addressing over the job numbers plus one (0: an empty slot), in a
    // power of two at least twice the requests.
    std::vector<uint32_t> FSlots;
    std::atomic<std::size_t> FNext{0};
    std::atomic<std::size_t> FPassAt{0};  // the last text the pass asked for
    static constexpr std::size_t PassLead = 4;
    static constexpr std::size_t PassStep = 64;  // the farthest step the pass is taken to make
    // How far the workers go ahead of the pass at most: what they shaped waits for the pass in
    // memory (a paragraph's text each, some 600 bytes: 512 texts hold some 300 KB). A shorter
    // lead left the pass more texts that no worker had reached (256: a tenth more of the UI
    // thread's time in a cold pass).
    static constexpr std::size_t PassMaxLead = 512;
    std::atomic<bool> FEnding{false};  // Join: the workers stop waiting for the pass
    // How long the pass waits for a text a worker shapes: a base and a share per unit, some
    // times what shaping takes on a running core.
    static constexpr std::size_t AwaitBase = 20;                 // microseconds
    static constexpr std::size_t AwaitUnitsPerMicrosecond = 10;
    std::mutex FLock;
    std::vector<std::size_t> FRefused, FRetry;  // under FLock
    bool FStopped = false;                       // under FLock
    bool FAwaitRetries;
    int FBusy = 0;                               // workers not waiting, under FLock
    int FAsking = 0;                             // AskForFaces holding refused texts, under FLock
    std::condition_variable FWake;               // a text handed back, or none can come
    std::atomic<std::size_t> FRefusedCount{0}, FRetryCount{0};
    std::vector<std::thread> FThreads;
};

}  // namespace

void SetShapingThreads(unsigned Count) { ShapingThreadCount = Count; }

unsigned ShapingThreadsSetting() { return ShapingThreadCount; }

unsigned ShapingThreads() { return ShapingThreadsFor(std::numeric_limits<std::size_t>::max()); }

void SetShapingPoolFaults(const TShapingPoolFaults& Faults) {
    PoolStartFailures.store(Faults.StartFailures);
    PoolThrowAt.store(Faults.ThrowAt);
}

namespace {

TPackedShapeRef TakeShapedAhead(TShapeCacheState& S, const TShapeKeyView& Key, std::size_t Hash) {
    bool waited = false, takenOver = false;
    TPackedShapeRef r = S.Ahead->Take(Key, Hash, waited, takenOver);
    if (waited) ++S.Stats.AheadWaits;
    if (takenOver) ++S.Stats.AheadTakenOver;
    return r;
}

}  // namespace

namespace {

// Makes room in the cache for the texts of S's batch that it will keep (in a pass, the short
// ones): the cache's entries and table then grow once at the pass's start instead of doubling
// step by step. In the first pass of a process each step takes fresh memory from the system,
// and writing the entries into it (its page faults) cost a tenth of the pass's time.
void ReserveForBatch(TShapeCacheState& S) {
    if (!S.Ahead) return;
    const std::size_t kept = S.Ahead->JobsWhere([&S](std::size_t N) { return KeepsShapedText(S, N); });
    S.Cache.Reserve(S.Cache.Count() + kept);
}

}  // namespace

void StartShapingAhead(TShapeRequests Requests) {
    TShapeCacheState& s = State();
    EndShapingAhead();
    const unsigned threads = ShapingThreadsFor(Requests.Units);
    if (threads <= 1) return;
    // The UI thread formats meanwhile: one worker fewer than the threads.
    s.Ahead = std::make_unique<TAheadBatch>(std::move(Requests), s.Cache, threads - 1, true);
    ReserveForBatch(s);
}

void EndShapingAhead() {
    TShapeCacheState& s = State();
    if (!s.Ahead) return;
    std::unique_ptr<TAheadBatch> batch = std::move(s.Ahead);
    batch->Join();
    // What the pass did not ask for goes into the cache too (the contents are what a pass that
    // asked for every text would leave).
    batch->ForEachLeft([&](TPackedShapeRef Data) {
        const std::size_t n = Data->Length();
        ++s.Stats.AheadShaped;
        if (KeepsShapedText(s, n)) {
            s.Cache.Insert(TShapeKey{Data}, Data, n + EntryCost);
            NoteStoredForPieces(s, n);
        }
    });
}

TShapingPass::TShapingPass() { ++State().Passes; }

TShapingPass::~TShapingPass() { --State().Passes; }

std::size_t ShapingPassKeptUnits() { return State().PassKeptUnits; }

void SetShapingPassKeptUnits(std::size_t Units) { State().PassKeptUnits = Units; }

void ShapeTextsAhead(const TShapeRequests& Requests) {
    TShapeCacheState& s = State();
    EndShapingAhead();
    const unsigned threads = ShapingThreadsFor(Requests.Units);
    if (threads <= 1) return;
    // Nobody formats meanwhile: the UI thread waits, and asks for faces between rounds.
    s.Ahead = std::make_unique<TAheadBatch>(Requests, s.Cache, threads, false);
    ReserveForBatch(s);
    s.Ahead->RunToEnd();
    EndShapingAhead();
}

TShapedText ShapeTextInOnePiece(const TFont& Font, std::u16string_view Text, bool RightToLeft) {
    const TResolvedFont& font = Font.Resolved();
    auto D = NewShapeData(font.Id, String(Text), RightToLeft);
    D->Height = font.Ascent + font.Descent;
    D->Ascent = font.Ascent;
    if (!Text.empty()) ShapeWhole(*D, font.Font, ToQString(Text.data(), Text.size()));
    FinishShape(*D);
    return TShapedText(TPackedShapeRef(TPackedShape::Make(*D)), 0, Integer(Text.size()), 0);
}

// ---------------------------------------------------------------- TPackedShape

struct TPackedShape::TRunHead {
    std::shared_ptr<const TGlyphFace> Face;
    uint32_t First;  // its first glyph
    uint32_t Count;
};

namespace {
constexpr std::size_t AlignUp(std::size_t N, std::size_t A) { return (N + A - 1) / A * A; }
}  // namespace

// Whether the Glyphs glyphs of D, in order (visual order: left to right), stand one at the left
// edge of each cluster. Without direction runs the clusters stand in their own order, and so
// must the glyphs; with them (ByPlace) the glyphs' positions, in order, must be the clusters'
// left edges sorted (a word of the other direction stands reversed).
bool TPackedShape::GlyphsAtClusters(const TShapeData& D, std::size_t Glyphs, bool ByPlace) {
    const std::size_t n = D.Text.size();
    if (Glyphs == 0) return false;
    if (!ByPlace) {
        std::size_t i = 0;
        for (const TShapedGlyphs& run : D.Glyphs)
            for (float x : run.X) {
                while (i < n && !(D.Flags[i] & TShapeData::ClusterStart)) ++i;
                if (i == n || x != D.Left[i]) return false;
                ++i;
            }
        while (i < n && !(D.Flags[i] & TShapeData::ClusterStart)) ++i;
        return i == n;
    }
    thread_local std::vector<float> lefts;
    lefts.clear();
    for (std::size_t k = 0; k < n; ++k)
        if (D.Flags[k] & TShapeData::ClusterStart) lefts.push_back(D.Left[k]);
    if (lefts.size() != Glyphs) return false;
    std::sort(lefts.begin(), lefts.end());
    std::size_t k = 0;
    for (const TShapedGlyphs& run : D.Glyphs)
        for (float x : run.X)
            if (x != lefts[k++]) return false;
    return true;
}

// Whether every glyph of D stands for one character and is the glyph its run's face maps that
// character to (no substitution, ligature, mirroring or mark), in text whose glyphs follow its
// clusters in order, one per cluster (GlyphsAtClusters without direction runs): then glyph k is
// the nominal glyph of the character that starts cluster k. Ids above 16 bits are kept (the
// kept ids are 16-bit).
bool TPackedShape::GlyphsAreNominal(const TShapeData& D) {
    const std::size_t n = D.Text.size();
    std::size_t i = 0;
    for (const TShapedGlyphs& run : D.Glyphs) {
        if (!run.Face) return false;
        for (uint32_t id : run.Glyphs) {
            while (i < n && !(D.Flags[i] & TShapeData::ClusterStart)) ++i;
            if (i == n) return false;
            char32_t c = D.Text[i];
            std::size_t units = 1;
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && D.Text[i + 1] >= 0xDC00 && D.Text[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (D.Text[i + 1] - 0xDC00);
                units = 2;
            }
            // The cluster is that one character.
            if (i + units < n && !(D.Flags[i + units] & TShapeData::ClusterStart)) return false;
            if (id == 0 || id > 0xFFFF || NominalGlyph(*run.Face, c) != id) return false;
            i += units;
        }
    }
    return true;
}

// Whether the compact form answers every extent and running sum of D exactly as the full form
// does: each cluster at most MaxCompactCluster units, its width a whole number of 1/64 px
// below 1,024 px, the units inside it with its extent; and either every cluster starts at the
// running sum before it (as a float), its right edge its left edge plus its width (Runs left
// empty), or the clusters make at most MaxDirectionRuns runs of one direction each (Runs).
bool TPackedShape::CanPackCompactly(const TShapeData& D, std::vector<TDirectionRun>& Runs) {
    Runs.clear();
    const std::size_t n = D.Text.size();
    if (n == 0 || D.MultiLine || D.Left.size() != n || D.Right.size() != n || D.Advance.size() != n + 1 ||
        !(D.Flags[0] & TShapeData::ClusterStart))
        return false;
    std::size_t start = 0;
    bool fromSums = true;
    for (std::size_t i = 0; i < n; ++i) {
        const float l = D.Left[i], r = D.Right[i];
        if (D.Flags[i] & TShapeData::ClusterStart) {
            start = i;
            const float d = r - l;
            if (!(d >= 0 && d < 1024)) return false;
            const float w = d * 64;  // exact: below 65,536
            if (w != float(int32_t(w))) return false;
            fromSums = fromSums && l == float(D.Advance[i]) && r == float(D.Advance[i]) + w * (1.0f / 64);
        } else if (i - start >= MaxCompactCluster || l != D.Left[start] || r != D.Right[start]) {
            return false;
        }
    }
    if (fromSums) return true;
    // Runs of one direction, each as long as its clusters follow each other; a run starts in
    // the direction that its second cluster follows.
    auto width = [&](std::size_t i) { return uint16_t(int32_t((D.Right[i] - D.Left[i]) * 64)); };
    auto fits = [&](const TDirectionRun& R, std::size_t i) {
        return RunEdge(R, D.Advance[i], width(i), false) == D.Left[i] &&
               RunEdge(R, D.Advance[i], width(i), true) == D.Right[i];
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (!(D.Flags[i] & TShapeData::ClusterStart) || (!Runs.empty() && fits(Runs.back(), i))) continue;
        if (Runs.size() == MaxDirectionRuns) return false;
        const TDirectionRun ltr{uint32_t(i), 0, double(D.Left[i]), D.Advance[i]};
        const TDirectionRun rtl{uint32_t(i), 1, double(D.Right[i]), D.Advance[i]};
        std::size_t next = i + 1;
        while (next < n && !(D.Flags[next] & TShapeData::ClusterStart)) ++next;
        const bool rightToLeft = next < n && !fits(ltr, next) && fits(rtl, next);
        const TDirectionRun& run = rightToLeft ? rtl : ltr;
        if (!fits(run, i)) return false;
        Runs.push_back(run);
    }
    return true;
}

TPackedShape* TPackedShape::Make(const TShapeData& D) {
    static_assert(sizeof(TPackedShape) % alignof(double) == 0);
    const std::size_t n = D.Text.size();
    std::size_t glyphs = 0;
    bool hasY = false;
    for (const TShapedGlyphs& g : D.Glyphs) {
        glyphs += g.Glyphs.size();
        hasY = hasY || std::any_of(g.Y.begin(), g.Y.end(), [](float y) { return y != 0; });
    }
    const bool drawable = D.Drawable && !D.Glyphs.empty();
    const std::size_t runs = drawable ? D.Glyphs.size() : 0;
    if (!drawable) glyphs = 0;
    // The thread's list, kept from text to text (most texts need none).
    thread_local std::vector<TDirectionRun> directionRuns;
    const bool compact = CanPackCompactly(D, directionRuns);
    if (!compact) directionRuns.clear();  // a list begun before the form was refused
    // In compact text whose glyphs stand one at each cluster's left edge, in order, with no
    // offsets (most words and lines), the glyph positions are the clusters' and are not kept.
    const bool xFromClusters = compact && drawable && !hasY && GlyphsAtClusters(D, glyphs, !directionRuns.empty());
    // And where each of those glyphs is the one its character maps to, no glyph id is kept.
    const bool idsFromText = xFromClusters && directionRuns.empty() && GlyphsAreNominal(D);
    // Doubles, extents (floats, or the compact form's widths), run heads, glyph positions,
    // glyph ids, units, flags: each array starts where the one before it ends, aligned for its
    // type.
    std::size_t at = sizeof(TPackedShape) + (n / AdvanceStep + 1) * sizeof(double) +
                     (compact ? n * sizeof(uint16_t) : 2 * n * sizeof(float));
    const std::size_t directionRunsAt = AlignUp(at, alignof(TDirectionRun));
    if (!directionRuns.empty()) at = directionRunsAt + directionRuns.size() * sizeof(TDirectionRun);
    const std::size_t runsAt = AlignUp(at, alignof(TRunHead));
    at = runsAt + runs * sizeof(TRunHead);
    const std::size_t xAt = AlignUp(at, alignof(float));
    at = xAt + (xFromClusters ? 0 : glyphs * sizeof(float) * (hasY ? 2 : 1));
    const std::size_t glyphsAt = at;
    if (!idsFromText) at += glyphs * sizeof(uint16_t);
    const std::size_t textAt = AlignUp(at, alignof(Char));
    at = textAt + n * sizeof(Char);
    const std::size_t flagsAt = at;
    at = AlignUp(flagsAt + n, alignof(TPackedShape));
    char* block = static_cast<char*>(::operator new(at, std::align_val_t(alignof(TPackedShape))));
    auto* p = new (block) TPackedShape();
    p->FLength = uint32_t(n);
    p->FFontId = D.FontId;
    p->FWidth = D.Width;
    p->FHeight = D.Height;
    p->FAscent = D.Ascent;
    p->FBytes = uint32_t(at);
    p->FTextAt = uint32_t(textAt);
    p->FFlagsAt = uint32_t(flagsAt);
    p->FRunsAt = uint32_t(runsAt);
    p->FGlyphsAt = uint32_t(glyphsAt);
    p->FGlyphCount = uint32_t(glyphs);
    p->FRunCount = uint32_t(runs);
    p->FBits = uint16_t((D.RightToLeft ? bRightToLeft : 0) | (D.HasRTL ? bHasRTL : 0) | (D.MultiLine ? bMultiLine : 0) |
                        (drawable ? bDrawable : 0) | (hasY ? bHasY : 0) | (compact ? bCompact : 0) |
                        (xFromClusters ? bXFromClusters : 0) | (directionRuns.empty() ? 0 : bDirectionRuns) |
                        (idsFromText ? bIdsFromText : 0));
    p->FDirectionRunCount = uint8_t(directionRuns.size());
    std::copy(directionRuns.begin(), directionRuns.end(), reinterpret_cast<TDirectionRun*>(block + directionRunsAt));
    auto* sums = reinterpret_cast<double*>(block + sizeof(TPackedShape));
    for (std::size_t c = 0; c <= n / AdvanceStep; ++c) sums[c] = D.Advance[c * AdvanceStep];
    char* extents = block + sizeof(TPackedShape) + (n / AdvanceStep + 1) * sizeof(double);
    if (compact) {
        auto* w = reinterpret_cast<uint16_t*>(extents);
        // Whole numbers of 1/64 px below 65,536 (CanPackCompactly): the product is exact.
        for (std::size_t i = 0; i < n; ++i) w[i] = uint16_t(int32_t((D.Right[i] - D.Left[i]) * 64));
    } else {
        auto* left = reinterpret_cast<float*>(extents);
        std::copy(D.Left.begin(), D.Left.end(), left);
        std::copy(D.Right.begin(), D.Right.end(), left + n);
    }
    auto* heads = reinterpret_cast<TRunHead*>(block + runsAt);
    auto* x = reinterpret_cast<float*>(block + xAt);
    auto* y = x + glyphs;
    auto* ids = reinterpret_cast<uint16_t*>(block + glyphsAt);
    std::size_t g = 0;
    for (std::size_t r = 0; r < runs; ++r) {
        const TShapedGlyphs& run = D.Glyphs[r];
        new (&heads[r]) TRunHead{run.Face, uint32_t(g), uint32_t(run.Glyphs.size())};
        for (std::size_t k = 0; k < run.Glyphs.size(); ++k, ++g) {
            // Glyph ids of OpenType fonts are 16-bit; one beyond draws the missing glyph.
            if (!idsFromText) ids[g] = run.Glyphs[k] <= 0xFFFF ? uint16_t(run.Glyphs[k]) : uint16_t(0);
            if (!xFromClusters) x[g] = run.X[k];
            if (hasY) y[g] = run.Y[k];
        }
    }
    std::copy(D.Text.begin(), D.Text.end(), reinterpret_cast<Char*>(block + textAt));
    std::copy(D.Flags.begin(), D.Flags.end(), reinterpret_cast<uint8_t*>(block + flagsAt));
#ifndef NDEBUG
    // The sums read back are the sums made.
    for (std::size_t i = 0; i <= n; ++i) assert(p->Advance(i) == D.Advance[i]);
    for (std::size_t i = 0; i < n; ++i) assert(p->Left(i) == D.Left[i] && p->Right(i) == D.Right[i]);
    if (drawable) {
        const std::vector<TShapedGlyphs> back = p->UnpackGlyphs();
        assert(back.size() == D.Glyphs.size());
        for (std::size_t r = 0; r < back.size(); ++r) {
            assert(back[r].X == D.Glyphs[r].X);
            for (std::size_t k = 0; k < back[r].Glyphs.size(); ++k)
                assert(back[r].Glyphs[k] == (D.Glyphs[r].Glyphs[k] <= 0xFFFF ? D.Glyphs[r].Glyphs[k] : 0));
        }
    }
#endif
    return p;
}

void TPackedShape::Destroy(const TPackedShape* P) {
    auto* heads = reinterpret_cast<TRunHead*>(const_cast<char*>(P->Base()) + P->FRunsAt);
    for (std::size_t r = 0; r < P->FRunCount; ++r) heads[r].~TRunHead();
    P->~TPackedShape();
    ::operator delete(const_cast<TPackedShape*>(P), std::align_val_t(alignof(TPackedShape)));
}

std::size_t TPackedShape::LastWithin(std::size_t From, double Limit) const {
    const double base = Advance(From);
    const double* sums = Sums();
    // The last kept sum within the limit at or after From, then unit by unit from there.
    std::size_t lo = From / AdvanceStep, hi = FLength / AdvanceStep;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        if (sums[mid] - base <= Limit)
            lo = mid;
        else
            hi = mid - 1;
    }
    std::size_t i = std::max(From, lo * AdvanceStep);
    double s = Advance(i);
    const uint8_t* f = FlagUnits();
    for (; i < FLength; ++i) {
        const double next = (f[i] & TShapeData::ClusterStart) ? s + ClusterAdvance(i) : s;
        if (!(next - base <= Limit)) break;
        s = next;
    }
    return i;
}

std::vector<TShapedGlyphs> TPackedShape::UnpackGlyphs() const {
    std::vector<TShapedGlyphs> result;
    const auto* heads = reinterpret_cast<const TRunHead*>(Base() + FRunsAt);
    const auto* x = reinterpret_cast<const float*>(Base() + AlignUp(FRunsAt + FRunCount * sizeof(TRunHead), alignof(float)));
    const float* y = (FBits & bHasY) ? x + FGlyphCount : nullptr;
    const auto* ids = reinterpret_cast<const uint16_t*>(Base() + FGlyphsAt);
    // Glyphs standing at the clusters' left edges: those of the cluster starts (the running
    // sums added up as Advance adds them, placed in their direction runs as Left places them),
    // from left to right.
    std::vector<float> atClusters;
    if (FBits & bXFromClusters) {
        atClusters.reserve(FGlyphCount);
        const TDirectionRun* runs = (FBits & bDirectionRuns) ? DirectionRuns() : nullptr;
        std::size_t run = 0;
        double s = 0;
        for (std::size_t i = 0; i < FLength; ++i)
            if (Flags(i) & TShapeData::ClusterStart) {
                if (runs) {
                    while (run + 1 < FDirectionRunCount && runs[run + 1].First <= i) ++run;
                    atClusters.push_back(RunEdge(runs[run], s, Widths()[i], false));
                } else {
                    atClusters.push_back(float(s));
                }
                s += ClusterAdvance(i);
            }
        if (runs) std::sort(atClusters.begin(), atClusters.end());
        atClusters.resize(FGlyphCount, 0.0f);
        x = atClusters.data();
    }
    // Glyph ids read back from the text: the character of each cluster, in order, in its
    // run's face.
    std::size_t unit = 0;
    result.reserve(FRunCount);
    for (std::size_t r = 0; r < FRunCount; ++r) {
        TShapedGlyphs g;
        g.Face = heads[r].Face;
        const std::size_t a = heads[r].First, b = a + heads[r].Count;
        if (FBits & bIdsFromText) {
            const Char* text = TextUnits();
            g.Glyphs.reserve(b - a);
            for (std::size_t k = a; k < b; ++k) {
                while (unit < FLength && !(Flags(unit) & TShapeData::ClusterStart)) ++unit;
                char32_t c = unit < FLength ? text[unit] : 0;
                if (c >= 0xD800 && c <= 0xDBFF && unit + 1 < FLength && text[unit + 1] >= 0xDC00 && text[unit + 1] <= 0xDFFF)
                    c = 0x10000 + ((c - 0xD800) << 10) + (text[unit + 1] - 0xDC00);
                g.Glyphs.push_back(NominalGlyph(*g.Face, c));
                ++unit;
            }
        } else {
            g.Glyphs.assign(ids + a, ids + b);
        }
        g.X.assign(x + a, x + b);
        if (y)
            g.Y.assign(y + a, y + b);
        else
            g.Y.assign(b - a, 0.0f);
        result.push_back(std::move(g));
    }
    return result;
}

TShapeData TPackedShape::Unpack() const {
    TShapeData D;
    const std::size_t n = FLength;
    D.Text = String(Text());
    D.FontId = FFontId;
    D.RightToLeft = RightToLeft();
    D.HasRTL = HasRTL();
    D.MultiLine = MultiLine();
    D.Width = FWidth;
    D.Height = FHeight;
    D.Ascent = FAscent;
    D.Flags.assign(FlagUnits(), FlagUnits() + n);
    D.Left.resize(n);
    D.Right.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        D.Left[i] = Left(i);
        D.Right[i] = Right(i);
    }
    D.Advance.resize(n + 1);
    for (std::size_t i = 0; i <= n; ++i) D.Advance[i] = Advance(i);
    D.Drawable = Drawable();
    if (D.Drawable) D.Glyphs = UnpackGlyphs();
    return D;
}

// ---------------------------------------------------------------- TShapedText

float TShapedText::Width() const {
    if (FBegin == 0 && std::size_t(FLength) == FData->Length()) return FData->Width();
    return float(AdvanceBefore(FLength));
}

Integer TShapedText::NextClusterStart(Integer I) const {
    I = std::clamp(I, 0, FLength);
    while (I < FLength && !IsClusterStart(I)) ++I;
    return I;
}

Integer TShapedText::PrevClusterStart(Integer I) const {
    I = std::clamp(I, 0, FLength);
    while (I > 0 && !IsClusterStart(I)) --I;
    return I;
}

Integer TShapedText::FitCount(float Width) const {
    // Whole clusters from the start fit while the sum of their widths stays within the width;
    // right-to-left runs put the leading characters anywhere on the line, so their room, not
    // their position, is what counts.
    if (FLength == 0 || !(double(Width) + Eps >= 0)) return 0;
    // The largest p with AdvanceBefore(p) <= Width + Eps.
    const Integer lo = Integer(FData->LastWithin(std::size_t(FBegin), double(Width) + Eps)) - FBegin;
    return PrevClusterStart(std::min(lo, FLength));
}

// ---------------------------------------------------------------- TTextLayout

struct TTextLayout::TDrawLayout {
    std::unique_ptr<QTextLayout> Layout;
};

TTextLayout::TTextLayout() = default;
TTextLayout::~TTextLayout() = default;

void TTextLayout::Changed() {
    FShape = TShapedText();
    FDraw.reset();
}

void TTextLayout::SetText(const String& Value) {
    if (Value == FText) return;
    FText = Value;
    Changed();
}

void TTextLayout::SetFont(const TFont& Value) {
    if (Value == FFont) return;
    FFont = Value;
    Changed();
}

void TTextLayout::SetMaxSize(const TPointF& Value) { FMaxSize = Value; }

void TTextLayout::SetRightToLeft(bool Value) {
    if (Value == FRightToLeft) return;
    FRightToLeft = Value;
    Changed();
}

const TShapedText& TTextLayout::Shape() const {
    if (!FShape.IsAssigned()) FShape = ShapeText(FFont, FText, FRightToLeft);
    return FShape;
}

TTextLayout::TDrawLayout& TTextLayout::DrawLayout() const {
    if (!FDraw) {
        FDraw = std::make_unique<TDrawLayout>();
        FDraw->Layout = std::make_unique<QTextLayout>(ToQString(FText.data(), FText.size()), ToQFont(FFont));
        LayOut(*FDraw->Layout, FRightToLeft);
    }
    return *FDraw;
}

// The x of the text's left edge relative to TopLeft: leading is the start side of the reading
// direction, trailing the end side.
float TTextLayout::OffsetX() const {
    const float free = FMaxSize.X - Shape().Width();
    switch (FHorizontalAlign) {
        case taCenter: return free / 2;
        case taLeading: return FRightToLeft ? free : 0;
        case taTrailing: return FRightToLeft ? 0 : free;
    }
    return 0;
}

TRectF TTextLayout::TextRect() const {
    const TShapedText& s = Shape();
    const float w = s.Width(), h = s.Height();
    float top = FTopLeft.Y;
    if (FVerticalAlign == taCenter)
        top += (FMaxSize.Y - h) / 2;
    else if (FVerticalAlign == taTrailing)
        top += FMaxSize.Y - h;
    const float left = FTopLeft.X + OffsetX();
    return {left, top, left + w, top + h};
}

float TTextLayout::Baseline() const { return Shape().Ascent(); }

std::vector<TRectF> TTextLayout::RegionForRange(Integer Pos, Integer Length) const {
    const TShapedText& sh = Shape();
    std::vector<TRectF> result;
    const Integer n = sh.Length();
    if (Length <= 0 || n == 0) return result;
    Integer s = std::clamp(Pos, 0, n);
    Integer e = Integer(std::clamp<int64_t>(int64_t(Pos) + Length, 0, n));
    if (s >= e) return result;
    s = sh.PrevClusterStart(s);
    e = sh.NextClusterStart(e);
    const TRectF box = TextRect();
    if (s == 0 && e == n && !sh.MultiLine()) {
        // The clusters of a line tile it: the whole text is one piece, whatever its directions.
        result.push_back(box);
        return result;
    }
    const float dx = FTopLeft.X + OffsetX();
    if (sh.IsSimple()) {
        result.push_back({dx + float(sh.AdvanceBefore(s)), box.Top, dx + float(sh.AdvanceBefore(e)), box.Bottom});
        return result;
    }
    std::vector<TExtent> ext;
    for (Integer i = s; i < e; ++i)
        if (sh.IsClusterStart(i)) ext.push_back({sh.ClusterLeft(i), sh.ClusterRight(i)});
    std::sort(ext.begin(), ext.end(), [](const TExtent& x, const TExtent& y) { return x.Left < y.Left; });
    std::vector<TExtent> merged;
    for (const TExtent& x : ext) {
        if (!merged.empty() && x.Left <= merged.back().Right + Eps)
            merged.back().Right = std::max(merged.back().Right, x.Right);
        else
            merged.push_back(x);
    }
    for (const TExtent& x : merged) result.push_back({dx + x.Left, box.Top, dx + x.Right, box.Bottom});
    return result;
}

Integer TTextLayout::PositionAtPoint(const TPointF& P) const {
    if (FText.empty()) return 0;
    QTextLayout& L = *DrawLayout().Layout;
    if (L.lineCount() == 0) return 0;
    return L.lineAt(0).xToCursor(P.X - (FTopLeft.X + OffsetX()), QTextLine::CursorBetweenCharacters);
}

Integer TTextLayout::FitCount(float Width) const { return Shape().FitCount(Width); }

namespace {

// The glyphs of a piece of a longer text (a view that is not the whole of its packed text),
// read from the whole text's glyphs: those of the piece's clusters (one glyph a cluster, in
// order), moved as the view is. The whole text's glyphs are unpacked once for all its pieces
// (they are drawn one after another). False where the whole text's glyphs do not say which
// cluster each belongs to (the caller shapes the piece).
bool PieceGlyphsOf(const TShapedText& View, TShapeData& Out) {
    const TPackedShape& whole = View.Packed();
    if (!PiecesDrawableFrom(whole)) return false;
    struct TMemo {
        TPackedShapeRef Data;
        std::vector<TShapedGlyphs> Glyphs;
        std::vector<uint32_t> Ordinal;  // per unit and one past the end: the clusters before it
    };
    rtl::CheckMainThread("drawing a piece of a shaped text");
    static TMemo memo;
    if (memo.Data.get() != &whole) {
        memo.Data = TPackedShapeRef(&whole);
        memo.Glyphs = whole.UnpackGlyphs();
        const std::size_t n = whole.Length();
        memo.Ordinal.assign(n + 1, 0);
        uint32_t k = 0;
        for (std::size_t i = 0; i < n; ++i) {
            memo.Ordinal[i] = k;
            if (whole.Flags(i) & TShapeData::ClusterStart) ++k;
        }
        memo.Ordinal[n] = k;
    }
    const std::size_t b = std::size_t(View.Begin()), e = b + std::size_t(View.Length());
    const std::size_t g0 = memo.Ordinal[b], g1 = memo.Ordinal[e];
    const float shift = View.Shift();
    Out.Glyphs.clear();
    std::size_t at = 0;  // the first glyph of the run, in the whole text's order
    for (const TShapedGlyphs& run : memo.Glyphs) {
        const std::size_t count = run.Glyphs.size(), from = std::max(at, g0), to = std::min(at + count, g1);
        if (from < to) {
            TShapedGlyphs part;
            part.Face = run.Face;
            const auto a = std::ptrdiff_t(from - at), z = std::ptrdiff_t(to - at);
            part.Glyphs.assign(run.Glyphs.begin() + a, run.Glyphs.begin() + z);
            part.X.assign(run.X.begin() + a, run.X.begin() + z);
            for (float& x : part.X) x += shift;
            part.Y.assign(run.Y.begin() + a, run.Y.begin() + z);
            Out.Glyphs.push_back(std::move(part));
        }
        at += count;
    }
    return true;
}

// Whether C is a default-ignorable character: drawn by no glyph of its own (a soft hyphen, a
// direction mark, a joiner or non-joiner, the word joiner, the byte-order mark, a variation
// selector). A reader copies them as nothing, and they are never part of a glyph's text.
bool InvisibleInPdfText(char32_t C) {
    return C == 0x00AD || C == 0x034F || C == 0x061C || C == 0x115F || C == 0x1160 || C == 0x17B4 || C == 0x17B5 ||
           (C >= 0x180B && C <= 0x180F) || (C >= 0x200B && C <= 0x200F) || (C >= 0x202A && C <= 0x202E) ||
           (C >= 0x2060 && C <= 0x206F) || C == 0x3164 || (C >= 0xFE00 && C <= 0xFE0F) || C == 0xFEFF ||
           C == 0xFFA0 || (C >= 0xFFF0 && C <= 0xFFF8) || (C >= 0x1BCA0 && C <= 0x1BCA3) ||
           (C >= 0x1D173 && C <= 0x1D17A) || (C >= 0xE0000 && C <= 0xE0FFF);
}

// Calls F with each character of Units (a surrogate pair joined).
template <typename TF>
void ForEachCharacter(std::u16string_view Units, TF&& F) {
    for (std::size_t k = 0; k < Units.size(); ++k) {
        char32_t ch = Units[k];
        if (QChar::isHighSurrogate(ch) && k + 1 < Units.size() && QChar::isLowSurrogate(Units[k + 1])) {
            ch = QChar::surrogateToUcs4(Units[k], Units[k + 1]);
            ++k;
        }
        F(ch);
    }
}

void AppendCharacter(std::u16string& S, char32_t C) {
    if (QChar::requiresSurrogates(C)) {
        S += char16_t(QChar::highSurrogate(C));
        S += char16_t(QChar::lowSurrogate(C));
    } else {
        S += char16_t(C);
    }
}

// Tells the PDF document that P draws into (none: nothing to do) the glyphs of Glyphs in the
// order they are drawn, and what each glyph it has not met yet stands for.
//
// A glyph that the font's character map reaches stands for that character wherever it is
// drawn, whatever stands beside it: the writer's own map gives it its lowest character of the
// Basic Multilingual Plane, and a glyph reached only from beyond that plane (which the writer
// leaves out) is given its character here. Only the glyphs that no character reaches (a
// ligature such as "ti" or "ffi", a contextual form of an Arabic letter) take the characters
// of the cluster of Shape (whose units are Text) that they stand in, found by their place among
// the graphemes' extents (as RenderLayoutShifted finds it; the graphemes of a ligature share its
// extent, the ligature's glyph standing at the left edge): the characters of the cluster that
// no reached glyph in it is the glyph of, one to each unreached glyph in reading order where
// there are as many of both, else all to the first. Invisible characters (InvisibleInPdfText)
// are part of no glyph's text: a grapheme of them alone belongs to no cluster, and a joiner
// that changes a letter's form leaves the letter's own text.
// Readers build a right-to-left line's text by reading its characters from right to left, the
// characters of a ligature too, so the characters of a right-to-left cluster are given in the
// order they are drawn (the last first): a lam-alef ligature copies as lam, alef.
void TellPdfGlyphTexts(QPainter& P, const TShapeData& Glyphs, const TShapedText& Shape, std::u16string_view Text) {
    TPdfGlyphTexts* texts = PdfGlyphTextsOf(P);
    if (!texts) return;
    bool waiting = false;
    for (const TShapedGlyphs& run : Glyphs.Glyphs) waiting = texts->Note(run) || waiting;
    if (!waiting) return;
    bool unreached = false;
    for (const TShapedGlyphs& run : Glyphs.Glyphs)
        for (uint32_t g : run.Glyphs) {
            if (!texts->Waits(run.Face.get(), g)) continue;
            const char32_t c = texts->CharacterOf(run.Face.get(), g);
            if (c == 0) {
                unreached = true;
                continue;
            }
            std::u16string t;
            if (c > 0xFFFF) AppendCharacter(t, c);
            texts->Tell(run.Face.get(), g, std::move(t));
        }
    if (!unreached || !Shape.IsAssigned() || Shape.MultiLine() || Shape.Length() != Integer(Text.size())) return;
    struct TCluster {
        float Left, Width;
        Integer Begin, End;
    };
    std::vector<TCluster> clusters;
    for (Integer i = 0; i < Shape.Length();) {
        Integer e = i + 1;
        while (e < Shape.Length() && !Shape.IsClusterStart(e)) ++e;
        bool visible = false;
        ForEachCharacter(Text.substr(std::size_t(i), std::size_t(e - i)),
                         [&](char32_t ch) { visible = visible || !InvisibleInPdfText(ch); });
        const float l = Shape.ClusterLeft(i);
        if (visible) clusters.push_back({l, Shape.ClusterRight(i) - l, i, e});
        i = e;
    }
    if (clusters.empty()) return;
    // Of equal left edges the wider last, so that an empty cluster never takes a glyph.
    std::stable_sort(clusters.begin(), clusters.end(), [](const TCluster& a, const TCluster& b) {
        return a.Left < b.Left || (a.Left == b.Left && a.Width < b.Width);
    });
    struct TGlyphAt {
        const TShapedGlyphs* Run;
        std::size_t Index;
        uint32_t Glyph() const { return Run->Glyphs[Index]; }
        const TGlyphFace* Face() const { return Run->Face.get(); }
    };
    // Each glyph goes with the grapheme its place lies in. The graphemes of a ligature share
    // its width and its glyph stands at its left edge, so a grapheme that no glyph stands in
    // belongs to the cluster of the grapheme left of it, unless it is a space, a tab or another
    // control (drawn by no glyph, never part of a ligature).
    std::vector<std::size_t> graphemeOf;
    std::vector<std::size_t> glyphsIn(clusters.size(), 0);
    for (const TShapedGlyphs& run : Glyphs.Glyphs) {
        const std::size_t n = std::min(run.Glyphs.size(), run.X.size());
        for (std::size_t k = 0; k < n; ++k) {
            auto it = std::upper_bound(clusters.begin(), clusters.end(), run.X[k] + Eps,
                                       [](float v, const TCluster& c) { return v < c.Left; });
            if (it != clusters.begin()) --it;  // a glyph left of every cluster goes with the first
            graphemeOf.push_back(std::size_t(it - clusters.begin()));
            ++glyphsIn[graphemeOf.back()];
        }
    }
    const auto alone = [&](const TCluster& C) {
        const QChar::Category k = QChar::category(char32_t(Text[std::size_t(C.Begin)]));
        return k == QChar::Separator_Space || k == QChar::Separator_Line || k == QChar::Separator_Paragraph ||
               k == QChar::Other_Control;
    };
    std::vector<std::size_t> clusterOf(clusters.size());
    std::size_t count = 0;
    for (std::size_t c = 0; c < clusters.size(); ++c)
        clusterOf[c] = glyphsIn[c] > 0 || c == 0 || alone(clusters[c]) || alone(clusters[c - 1]) ? count++ : count - 1;
    std::vector<std::vector<TGlyphAt>> glyphsOf(count);
    std::vector<std::vector<std::size_t>> graphemesOf(count);
    for (std::size_t c = 0; c < clusters.size(); ++c) graphemesOf[clusterOf[c]].push_back(c);
    std::size_t at = 0;
    for (const TShapedGlyphs& run : Glyphs.Glyphs) {
        const std::size_t n = std::min(run.Glyphs.size(), run.X.size());
        for (std::size_t k = 0; k < n; ++k) glyphsOf[clusterOf[graphemeOf[at++]]].push_back({&run, k});
    }
    std::vector<char32_t> chars, rest;
    std::vector<bool> used;
    std::vector<std::size_t> targets;
    for (std::size_t c = 0; c < count; ++c) {
        const std::vector<TGlyphAt>& gs = glyphsOf[c];
        // Only glyphs that no character reaches still wait here.
        bool waits = false;
        for (const TGlyphAt& g : gs) waits = waits || texts->Waits(g.Face(), g.Glyph());
        if (!waits) continue;
        // The cluster's visible characters in logical order.
        std::vector<std::size_t>& parts = graphemesOf[c];
        std::sort(parts.begin(), parts.end(),
                  [&](std::size_t a, std::size_t b) { return clusters[a].Begin < clusters[b].Begin; });
        chars.clear();
        for (std::size_t part : parts)
            ForEachCharacter(Text.substr(std::size_t(clusters[part].Begin),
                                         std::size_t(clusters[part].End - clusters[part].Begin)),
                             [&](char32_t ch) {
                                 if (!InvisibleInPdfText(ch)) chars.push_back(ch);
                             });
        if (chars.empty()) continue;
        const QChar::Direction dir = QChar::direction(chars.front());
        const bool rtl = dir == QChar::DirR || dir == QChar::DirAL;
        // The characters that a reached glyph of the cluster is the glyph of.
        used.assign(chars.size(), false);
        targets.clear();
        for (std::size_t k = 0; k < gs.size(); ++k) {
            const TGlyphAt& g = gs[rtl ? gs.size() - 1 - k : k];  // reading order
            if (texts->CharacterOf(g.Face(), g.Glyph()) == 0) {
                targets.push_back(rtl ? gs.size() - 1 - k : k);
                continue;
            }
            for (std::size_t i = 0; i < chars.size(); ++i)
                if (!used[i] && g.Face() && NominalGlyph(*g.Face(), chars[i]) == g.Glyph()) {
                    used[i] = true;
                    break;
                }
        }
        rest.clear();
        for (std::size_t i = 0; i < chars.size(); ++i)
            if (!used[i]) rest.push_back(chars[i]);
        if (rest.empty() || targets.empty()) continue;
        auto textOf = [&](auto From, auto To) {
            std::u16string t;
            if (rtl)
                for (auto it = To; it != From;) AppendCharacter(t, *--it);
            else
                for (auto it = From; it != To; ++it) AppendCharacter(t, *it);
            return t;
        };
        if (targets.size() == rest.size()) {
            for (std::size_t k = 0; k < targets.size(); ++k)
                texts->Tell(gs[targets[k]].Face(), gs[targets[k]].Glyph(), textOf(rest.begin() + std::ptrdiff_t(k),
                                                                                   rest.begin() + std::ptrdiff_t(k + 1)));
        } else {
            texts->Tell(gs[targets.front()].Face(), gs[targets.front()].Glyph(), textOf(rest.begin(), rest.end()));
        }
    }
}

}  // namespace

void TTextLayout::SetShape(const TShapedText& Value) {
    if (!Value.IsAssigned() || Value.Length() != Integer(FText.size())) return;
    FShape = Value;
    FDraw.reset();
}

void TTextLayout::RenderLayout(TCanvas* Canvas) const {
    if (!Canvas || FText.empty()) return;
    QPainter* p = Canvas->Painter();
    if (!p) return;
    const TRectF box = TextRect();
    p->setOpacity(1);
    p->setPen(ToQColor(FColor));
    p->setBrush(Qt::NoBrush);
    // The glyphs that were measured, where they were measured: a piece of a longer text from
    // that text's glyphs where they say which are the piece's, else (and for text a layout of
    // its own draws) from the piece's own shaped form, which measures the same.
    if (!Shape().IsWhole()) {
        TShapeData piece;
        if (PieceGlyphsOf(Shape(), piece)) {
            TellPdfGlyphTexts(*p, piece, Shape(), FText);
            DrawShapedGlyphs(*p, piece, ToQFont(FFont), QPointF(box.Left, box.Top + Shape().Ascent()));
            return;
        }
    }
    const TShapedText drawn = Shape().IsWhole() ? Shape() : ShapeTextCached(FFont, FText, FRightToLeft, false);
    if (drawn.Packed().Drawable()) {
        TShapeData glyphs;
        glyphs.Glyphs = drawn.Packed().UnpackGlyphs();
        TellPdfGlyphTexts(*p, glyphs, drawn, FText);
        DrawShapedGlyphs(*p, glyphs, ToQFont(FFont), QPointF(box.Left, box.Top + drawn.Ascent()));
        return;
    }
    QTextLayout& layout = *DrawLayout().Layout;
    // The glyphs a layout of its own draws take their place in the PDF's fonts too.
    if (TPdfGlyphTexts* texts = PdfGlyphTextsOf(*p))
        for (const QGlyphRun& run : layout.glyphRuns()) texts->NoteOrder(run.rawFont(), run.glyphIndexes());
    layout.draw(p, QPointF(box.Left, box.Top));
}

bool TTextLayout::RenderLayoutShifted(TCanvas* Canvas, const std::vector<float>& Shifts) const {
    if (!Canvas || FText.empty() || Shifts.size() < FText.size()) return false;
    QPainter* p = Canvas->Painter();
    if (!p) return false;
    TShapeData glyphs;
    const bool fromWhole = !Shape().IsWhole() && PieceGlyphsOf(Shape(), glyphs);
    const TShapedText drawn =
        Shape().IsWhole() || fromWhole ? Shape() : ShapeTextCached(FFont, FText, FRightToLeft, false);
    if (!drawn.Packed().Drawable() || drawn.MultiLine() || drawn.Length() != Integer(FText.size())) return false;
    // The clusters by their left edges (of equal edges the wider last, so that an empty cluster,
    // a joiner, never takes the glyph of the cluster that starts where it stands).
    struct TClusterAt {
        float Left, Width;
        Integer Unit;
    };
    std::vector<TClusterAt> clusters;
    for (Integer i = 0; i < drawn.Length(); ++i)
        if (drawn.IsClusterStart(i)) {
            const float l = drawn.ClusterLeft(i);
            clusters.push_back({l, drawn.ClusterRight(i) - l, i});
        }
    if (clusters.empty()) return false;
    std::stable_sort(clusters.begin(), clusters.end(), [](const TClusterAt& a, const TClusterAt& b) {
        return a.Left < b.Left || (a.Left == b.Left && a.Width < b.Width);
    });
    if (!fromWhole) glyphs.Glyphs = drawn.Packed().UnpackGlyphs();
    TellPdfGlyphTexts(*p, glyphs, drawn, FText);
    for (TShapedGlyphs& g : glyphs.Glyphs)
        for (float& x : g.X) {
            auto it = std::upper_bound(clusters.begin(), clusters.end(), x + Eps,
                                       [](float v, const TClusterAt& c) { return v < c.Left; });
            if (it != clusters.begin()) --it;  // a glyph left of every cluster goes with the first
            x += Shifts[std::size_t(it->Unit)];
        }
    const TRectF box = TextRect();
    p->setOpacity(1);
    p->setPen(ToQColor(FColor));
    p->setBrush(Qt::NoBrush);
    DrawShapedGlyphs(*p, glyphs, ToQFont(FFont), QPointF(box.Left, box.Top + drawn.Ascent()));
    return true;
}

}  // namespace fmx
