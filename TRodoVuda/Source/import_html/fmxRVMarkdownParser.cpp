/*
 * Turns Markdown from a stream into a tree of blocks and then reports that tree through event
 * handlers. In the first phase lines are cut, matched against the stack of open block quotes and
 * list items, and fitted into one leaf block at a time, whose unfinished text waits in
 * FPendingText while FBlockType says what it belongs to. Link definitions are taken off the front
 * of paragraph text into a list of their own. The second phase walks the tree and parses inline
 * text, and it has to wait for the end of the input, because a link may refer to a definition
 * further down.
 */
#include "import_html/fmxRVMarkdownParser.h"

#include <algorithm>
#include <string_view>

#include "rtl/Failures.h"

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

struct TAnalysis {
    Integer Indent;  // spaces before the first non-blank
    size_t FirstNB;  // the first non-blank, or the line's size
    // True when nothing but blanks follows the position, which includes a position at or past the
    // end of the line.
    bool BlankRest;
};

// Changes the line: tabs in the blank run at Pos become spaces first, so Indent can be counted in
// characters. For a tab followed by "x" and Pos 0 the line becomes four spaces and "x", with
// Indent 4 and FirstNB 4.
TAnalysis Analyze(std::string& L, size_t Pos) {
    RVMarkdownExpandBlanks(L, Pos);
    size_t i = std::min(Pos, L.size());
    while (i < L.size() && L[i] == ' ') ++i;
    return {Integer(i - std::min(Pos, L.size())), i, i >= L.size()};
}

bool RestIsBlank(const std::string& L, size_t From) {
    for (size_t i = From; i < L.size(); ++i)
        if (!IsBlank(L[i])) return false;
    return true;
}

// 1 to 6 "#" at P followed by a blank or the end; the level, or 0.
Integer ATXLevel(const std::string& L, size_t P) {
    size_t i = P;
    while (i < L.size() && L[i] == '#') ++i;
    Integer n = Integer(i - P);
    if (n < 1 || n > 6) return 0;
    // The run must end at a blank or the line's end, so "#tag" gives 0 and stays text, while a
    // lone "##" is an empty heading of level 2.
    return i >= L.size() || IsBlank(L[i]) ? n : 0;
}

// The same character at least three times with blanks allowed between: "- - -" passes, "--" and
// "-*-" do not.
bool IsThematicBreak(const std::string& L, size_t P) {
    if (P >= L.size()) return false;
    char c = L[P];
    if (c != '*' && c != '-' && c != '_') return false;
    Integer count = 0;
    for (size_t i = P; i < L.size(); ++i) {
        if (L[i] == c)
            ++count;
        else if (!IsBlank(L[i]))
            return false;
    }
    return count >= 3;
}

// A list marker as the first word at P: "*", "+", "-", or 1 to 9 digits and "." or ")".
bool ParseListMarker(const std::string& L, size_t P, char& Ch, Integer& StartFrom, size_t& Length) {
    if (P >= L.size()) return false;
    char c = L[P];
    size_t end;
    if (c == '*' || c == '+' || c == '-') {
        Ch = c;
        StartFrom = 1;
        end = P + 1;
    } else {
        // Reads up to ten digits so that a tenth one can be seen and refused below. Nine digits at
        // most reach stoi, and 999999999 still fits a 32-bit integer.
        size_t i = P;
        while (i < L.size() && IsDigit(L[i]) && i - P < 10) ++i;
        if (i == P || i - P > 9 || i >= L.size() || (L[i] != '.' && L[i] != ')')) return false;
        Ch = L[i];
        StartFrom = std::stoi(L.substr(P, i - P));
        end = i + 1;
    }
    // Without a blank or the line's end after the marker it is ordinary text, as in "-a" or "1.5".
    if (end < L.size() && !IsBlank(L[end])) return false;
    Length = end - P;
    return true;
}

// Three or more backticks or "~" at P; for backticks the rest may not hold a backtick.
bool IsFenceStart(const std::string& L, size_t P, char& Ch, Integer& Length) {
    if (P >= L.size() || (L[P] != '`' && L[P] != '~')) return false;
    size_t i = P;
    while (i < L.size() && L[i] == L[P]) ++i;
    if (i - P < 3) return false;
    // A line such as "``` a ```" is inline code in a paragraph, not the start of a block.
    if (L[P] == '`' && L.find('`', i) != std::string::npos) return false;
    Ch = L[P];
    Length = Integer(i - P);
    return true;
}

// The blanks of a link definition: spaces and tabs; a line end is allowed where said.
bool IsDefBlank(char C) { return C == ' ' || C == '\t'; }
bool IsDefWS(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\v' || C == '\f'; }

// Trims both ends and turns line breaks inside the label into spaces, so a label split over two
// lines reads like one written on a single line. Runs of inner blanks are kept.
std::string NormalizeDefLabel(const std::string& S) {
    size_t b = 0, e = S.size();
    while (b < e && IsDefWS(S[b])) ++b;
    while (e > b && IsDefWS(S[e - 1])) --e;
    std::string r = S.substr(b, e - b);
    std::replace(r.begin(), r.end(), '\r', ' ');
    return r;
}

}  // namespace

// ---------------------------------------------------------------- line helpers

void RVMarkdownExpandBlanks(std::string& L, size_t Pos) {
    for (size_t i = Pos; i < L.size() && IsBlank(L[i]);) {
        if (L[i] == '\t') {
            // Tab stops are every four columns from the start of the line, not from Pos. The index
            // serves as the column because each tab passed here has already been replaced. In ">",
            // tab, "x" with Pos 1 the tab becomes three spaces, and the text starts at column 4.
            size_t n = 4 - i % 4;
            L.replace(i, 1, n, ' ');
            i += n;
        } else
            ++i;
    }
}

// Returns how many characters to cut from the end of a heading: the closing "#" run with the
// blanks around it, or just the trailing blanks. "Title ##" gives 3. "Title#" gives 0, since the
// run must follow a blank or start the string. "##" gives 2 and leaves an empty heading.
size_t RVMarkdownATXClosingLength(const std::string& S) {
    size_t n = S.size(), e = n;
    while (e > 0 && IsBlank(S[e - 1])) --e;
    size_t h = e;
    while (h > 0 && S[h - 1] == '#') --h;
    if (h < e && (h == 0 || IsBlank(S[h - 1]))) {
        size_t b = h;
        while (b > 0 && IsBlank(S[b - 1])) --b;
        return n - b;
    }
    return n - e;
}

// Reads a row such as "|:--|--:|" cell by cell, here giving left and right; a cell without colons
// counts as left. On false, Alignments may hold the cells read so far, so callers must not use it.
bool RVMarkdownParseDelimiterRow(const std::string& L, size_t Pos, Integer MinDashCount,
                                 std::vector<TRVMarkdownAlignment>& Alignments) {
    Alignments.clear();
    if (Pos >= L.size()) return false;
    const bool leading = L[Pos] == '|';
    size_t i = Pos + (leading ? 1 : 0);
    bool trailingPipe = false;
    size_t lastCellEnd = i;
    while (true) {
        while (i < L.size() && IsBlank(L[i])) ++i;
        bool left = false, right = false;
        if (i < L.size() && L[i] == ':') left = true, ++i;
        Integer dashes = 0;
        while (i < L.size() && L[i] == '-') ++dashes, ++i;
        // At least one dash is required even when MinDashCount is zero or negative; otherwise an
        // empty cell would pass.
        if (dashes < std::max(MinDashCount, 1)) return false;
        if (i < L.size() && L[i] == ':') right = true, ++i;
        lastCellEnd = i;
        while (i < L.size() && IsBlank(L[i])) ++i;
        Alignments.push_back(left && right ? rvmdaCenter : right ? rvmdaRight : rvmdaLeft);
        if (i >= L.size()) break;
        if (L[i] != '|') return false;
        ++i;
        // A pipe with only blanks after it closes the row and does not start another cell.
        if (RestIsBlank(L, i)) {
            trailingPipe = true;
            break;
        }
    }
    // With a leading pipe the closing one may be left out only when the line ends right at a dash:
    // "|--|--" is accepted, "|--|--:" and a row with blanks at the end are not.
    if (leading && !trailingPipe && !(lastCellEnd == L.size() && L[lastCellEnd - 1] == '-')) return false;
    if (!leading && trailingPipe) return false;
    // A single column needs its leading pipe, so a bare "---" is not taken for a table.
    if (Alignments.size() == 1 && !leading) return false;
    return true;
}

// Finds the unescaped pipes first and then cuts the trimmed text between them. Backslashes stay in
// the cells. In Atlassian mode a refused row returns no cells, and AtlassianHeader means something
// only together with AtlassianValid.
std::vector<std::string> RVMarkdownSplitRow(const std::string& L, size_t Pos, bool Atlassian, bool& AtlassianHeader,
                                            bool& AtlassianValid) {
    std::vector<std::string> cells;
    AtlassianHeader = false;
    AtlassianValid = false;
    size_t end = L.size();
    while (end > Pos && IsBlank(L[end - 1])) --end;
    // The separators: (start, length), length 2 for an Atlassian "||".
    std::vector<std::pair<size_t, size_t>> seps;
    bool esc = false;
    for (size_t i = Pos; i < end; ++i) {
        char c = L[i];
        if (c == '\\') {
            // Toggling makes pairs cancel out: in "\\|" the two backslashes escape each other and
            // the pipe still separates, while in "\|" it does not.
            esc = !esc;
            continue;
        }
        if (c == '|' && !esc) {
            size_t len = Atlassian && i + 1 < end && L[i + 1] == '|' ? 2 : 1;
            seps.push_back({i, len});
            i += len - 1;
        }
        esc = false;
    }
    auto trimmed = [&](size_t From, size_t To) {
        while (From < To && IsBlank(L[From])) ++From;
        while (To > From && IsBlank(L[To - 1])) --To;
        return L.substr(From, To - From);
    };
    if (Atlassian) {
        // An Atlassian row must begin and end with a separator, and the check below wants them all
        // of one kind. "||A||B||" is a header with cells A and B, "|1|2|" a plain row, and
        // "||A|B||" is refused.
        if (seps.size() < 2 || seps.front().first != Pos || seps.back().first + seps.back().second != end) return cells;
        AtlassianHeader = seps.front().second == 2;
        for (auto& s : seps)
            if ((s.second == 2) != AtlassianHeader) return cells;
        AtlassianValid = true;
        for (size_t k = 0; k + 1 < seps.size(); ++k)
            cells.push_back(trimmed(seps[k].first + seps[k].second, seps[k + 1].first));
        return cells;
    }
    const bool leading = !seps.empty() && seps.front().first == Pos;
    const bool trailing = !seps.empty() && seps.back().first + 1 == end;
    if (leading && trailing) {
        for (size_t k = 0; k + 1 < seps.size(); ++k) cells.push_back(trimmed(seps[k].first + 1, seps[k + 1].first));
        return cells;
    }
    // Without pipes at both ends the outer pieces are cells as well, so "a | b" gives "a" and "b",
    // and a row with no pipe gives one cell.
    size_t from = Pos;
    for (auto& s : seps) {
        cells.push_back(trimmed(from, s.first));
        from = s.first + 1;
    }
    cells.push_back(trimmed(from, end));
    return cells;
}

// ---------------------------------------------------------------- TRVMarkdownParser

TRVMarkdownParser::TRVMarkdownParser()
    : FBlocks(std::make_unique<TRVMarkdownBlockList>()),
      FLinkDefinitions(std::make_unique<TRVMarkdownLinkDefinitionList>()) {}

TRVMarkdownParser::~TRVMarkdownParser() = default;

bool TRVMarkdownParser::LoadFromStream(rtl::TStream* Stream) {
    try {
        // State left from an earlier load is dropped, also after a load that ended halfway, so the
        // parser can be used again.
        FContainers.clear();
        FBlocks->Clear();
        FLinkDefinitions->Clear();
        FPendingText.clear();
        FPendingBlankCode.clear();
        FBlockType = rvmdbParagraph;
        FMayBeLazy = false;
        FFence = {};
        FOutputBlock = nullptr;
        ReadLines(Stream);
        // The last block has no following line to end it. It is finished and the containers are
        // closed before output, so that its text and definitions are in place when the tree is
        // walked.
        FinishBlock(true);
        CloseContainersFrom(0);
        Output();
        return true;
    } catch (const TRVMarkdownAbort&) {
        return false;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

void TRVMarkdownParser::ReadLines(rtl::TStream* Stream) {
    // Lines are cut from a buffer that grows by chunks; only the bytes after the last scan are
    // looked at again, so a long line costs its length once.
    std::string buf, line;
    size_t lineStart = 0, scanned = 0;
    // One byte more than a chunk, for the LF that may be fetched after a chunk ending in CR.
    char chunk[ChunkSize + 1];
    bool eof = false;
    while (!eof) {
        Integer n = Stream->Read(chunk, ChunkSize);
        if (n <= 0) {
            eof = true;
        } else {
            // The max keeps a failed or empty extra read from lowering n, which would lose the CR
            // already read.
            if (chunk[n - 1] == '\r') n += std::max<Integer>(Stream->Read(chunk + n, 1), 0);  // never split CR LF
            buf.append(chunk, size_t(n));
        }
        size_t i = scanned;
        for (; i < buf.size(); ++i) {
            char c = buf[i];
            if (c != '\r' && c != '\n') continue;
            size_t next = i + 1;
            // A CR that ends the data read so far waits for the next chunk, which may start with its LF.
            if (c == '\r' && next == buf.size() && !eof) break;
            if (c == '\r' && next < buf.size() && buf[next] == '\n') ++next;
            line.assign(buf, lineStart, i - lineStart);
            ProcessLine(line);
            lineStart = next;
            i = next - 1;
        }
        scanned = i;
        // The used front is cut away only when it is at least half of the buffer or over 64 KB, so
        // the cost of moving the rest is not paid for every line.
        if (lineStart > 0 && (lineStart >= buf.size() / 2 || lineStart > 65536)) {
            buf.erase(0, lineStart);
            scanned -= lineStart;
            lineStart = 0;
        }
    }
    // A last line without a line end is still processed; input that ends in a line end gives no
    // extra empty line.
    if (lineStart < buf.size()) {
        line.assign(buf, lineStart, std::string::npos);
        ProcessLine(line);
    }
}

// Tells whether a line lacking its container's prefix may still go on with the open paragraph, as
// "b" does after "> a". Anything that looks like a new block refuses. Deep indentation is fine,
// since indented code cannot interrupt a paragraph.
bool TRVMarkdownParser::CanBeLazy(Line& L, size_t Pos) {
    TAnalysis a = Analyze(L, Pos);
    if (a.BlankRest) return false;
    if (a.Indent >= 4) return true;
    size_t p = a.FirstNB;
    char ch;
    Integer n;
    size_t len;
    if (L[p] == '>' || ATXLevel(L, p) || IsThematicBreak(L, p) || ParseListMarker(L, p, ch, n, len) ||
        IsFenceStart(L, p, ch, n))
        return false;
    return true;
}

// Walks the open containers from the outermost inwards, each one taking its prefix off the line by
// moving Pos. The first that does not match is closed together with those inside it, unless the
// line is a lazy paragraph line: then all stay open and Lazy is set. Done means that the line
// needs no further work.
void TRVMarkdownParser::ContinueContainers(Line& L, size_t& Pos, bool& Lazy, bool& Done) {
    // The blanks before the first non-blank are expanded and scanned once a line: a list item only
    // moves Pos within them, where the first non-blank stays what it was. A deep list of deeply
    // indented lines would otherwise scan the indentation again for every open container.
    TAnalysis a{};
    bool analyzed = false;
    for (size_t i = 0; i < FContainers.size(); ++i) {
        if (!analyzed || Pos > a.FirstNB) {
            a = Analyze(L, Pos);
            analyzed = true;
        } else
            a.Indent = Integer(a.FirstNB - Pos);
        TContainer& c = FContainers[i];
        if (a.BlankRest) {
            if (FBlockType == rvmdbFencedCode) {
                // A blank line inside a fence: list items go on, a block quote ends with the fence.
                if (c.BlockType == rvmdbListItem) continue;
                CloseContainersFrom(i);
                Done = true;
                return;
            }
            // The blank line did not carry the prefixes of containers i and deeper; the index
            // tells the handler which quotes it may end.
            HandleBlankLine(i, a.Indent);
            Done = true;
            return;
        }
        if (c.BlockType == rvmdbListItem) {
            // The line belongs to the item when it reaches the column of its content. After "- a"
            // that is 2, so "  b" goes on in the item and Pos moves by 2.
            if (a.Indent >= c.Indent) {
                Pos += size_t(c.Indent);
                continue;
            }
        } else if (a.Indent <= 3 && L[a.FirstNB] == '>') {
            Pos = a.FirstNB + 1;
            // Expanding before the optional space is skipped lets a tab after ">" lose one column,
            // not its whole width.
            RVMarkdownExpandBlanks(L, Pos);
            if (Pos < L.size() && L[Pos] == ' ') ++Pos;
            analyzed = false;
            continue;
        }
        // FMayBeLazy holds only while paragraph text is being collected, so a line after a blank
        // line, heading or table row cannot slip into a container it has no prefix for.
        if (FMayBeLazy && FBlockType == rvmdbParagraph && CanBeLazy(L, Pos)) {
            Lazy = true;
            return;
        }
        CloseContainersFrom(i);
        return;
    }
}

void TRVMarkdownParser::HandleBlankLine(size_t Index, Integer Indent) {
    if (FBlockType == rvmdbIndentedCode) {
        FinishBlock(false);
        // Blank lines between code lines are held back and joined only when another code line
        // follows, so blanks at the end of the block are dropped. Columns beyond the fourth are
        // kept: an indent of 6 saves two spaces.
        FPendingBlankCode.append(size_t(std::max<Integer>(Indent - 4, 0)), ' ');
        FPendingBlankCode += '\r';
    } else
        FinishBlock(true);
    CloseForBlankLine(Index);
    FMayBeLazy = false;
}

// A block quote without its ">" ends at a blank line, along with what it contains, while list
// items may go on after one. The exception is an item with nothing after its marker: the next
// blank line closes it. IsFirstLine protects it on the marker's own line, which is handled as
// blank too.
void TRVMarkdownParser::CloseForBlankLine(size_t Index) {
    for (size_t k = Index; k < FContainers.size(); ++k)
        if (FContainers[k].BlockType == rvmdbBlockQuote) {
            CloseContainersFrom(k);
            return;
        }
    if (!FContainers.empty()) {
        const TContainer& top = FContainers.back();
        if (top.BlockType == rvmdbListItem && top.IsEmpty && !top.IsFirstLine) CloseContainer();
    }
}

void TRVMarkdownParser::CloseContainersFrom(size_t Index) {
    while (FContainers.size() > Index) CloseContainer();
}

void TRVMarkdownParser::CloseContainer() {
    // Must come before the container is closed in FBlocks, so that the pending text lands inside
    // it and not in its parent.
    FinishBlock(true);
    if (FContainers.back().BlockType == rvmdbBlockQuote)
        FBlocks->CloseBlockQuote();
    else
        FBlocks->CloseListItem();
    FContainers.pop_back();
    FBlockType = rvmdbParagraph;
    FMayBeLazy = false;
}

void TRVMarkdownParser::AddParagraph(const std::string& Text) { FBlocks->AddParagraph(Text); }

// Moves collected text into the block tree. Passing false is for a blank line within indented
// code: the lines so far are stored but the block stays open. With true the state returns to an
// empty paragraph, which is what a new block expects to find.
void TRVMarkdownParser::FinishBlock(bool Finishing) {
    switch (FBlockType) {
    case rvmdbTable:
        if (Finishing) {
            FBlockType = rvmdbParagraph;
            FPendingText.clear();
        }
        break;
    case rvmdbIndentedCode:
        if (!FPendingText.empty()) FBlocks->AddCode(FPendingText, rvmdbIndentedCode);
        FPendingText.clear();
        if (Finishing) {
            FPendingBlankCode.clear();
            FBlockType = rvmdbParagraph;
        }
        break;
    case rvmdbFencedCode:
        // A fence that got no lines still hands over one empty text.
        if (FFence.JustStarted) FBlocks->AddCode("", rvmdbFencedCode);
        FFence.JustStarted = false;
        FBlockType = rvmdbParagraph;
        break;
    default:
        if (!FPendingText.empty()) {
            // Definitions go first, so the paragraph receives just the text that follows them.
            ExtractLinkDefinitions(FPendingText);
            AddParagraph(FPendingText);
        }
        FPendingText.clear();
        break;
    }
    FMayBeLazy = false;
}

// Indent must be at least 4, since the difference is turned into an unsigned count. An indent of 6
// keeps two leading spaces.
void TRVMarkdownParser::AddIndentedCodeLine(const Line& L, Integer Indent, size_t FirstNB) {
    if (FBlockType != rvmdbIndentedCode) {
        FinishBlock(true);
        // A block of its own, so the lines never join a code block of another container.
        FBlocks->AddBlock(new TRVMarkdownCodeBlock(rvmdbIndentedCode));
        FBlockType = rvmdbIndentedCode;
        FPendingBlankCode.clear();
    }
    FPendingText += FPendingBlankCode;
    FPendingBlankCode.clear();
    FPendingText.append(size_t(Indent - 4), ' ');
    FPendingText.append(L, FirstNB, std::string::npos);
    FPendingText += '\r';
}

// Ends the fence on a run of the same character, at least as long as the opening one, indented by
// 3 at most and followed by blanks only. After an opening "````" a line "```" is therefore code.
void TRVMarkdownParser::ProcessFenceLine(Line& L, size_t Pos) {
    TAnalysis a = Analyze(L, Pos);
    if (!a.BlankRest && a.Indent <= 3 && L[a.FirstNB] == FFence.Character) {
        size_t i = a.FirstNB;
        while (i < L.size() && L[i] == FFence.Character) ++i;
        if (Integer(i - a.FirstNB) >= FFence.OpeningLength && RestIsBlank(L, i)) {
            FinishBlock(true);
            return;
        }
    }
    std::string code;
    if (!a.BlankRest) {
        // Removes as much indentation as the opening fence had. With a fence indented by 2, a line
        // indented by 3 keeps one space and a line indented by 1 keeps none.
        code.assign(size_t(std::max<Integer>(a.Indent - FFence.Indent, 0)), ' ');
        code.append(L, a.FirstNB, std::string::npos);
    }
    FBlocks->AddCode(code, rvmdbFencedCode);
    FFence.JustStarted = false;
}

// Places one line. After the open containers have taken their prefixes, each pass of the loop
// either opens one new container and goes round again with the rest of the line, or ends with a
// leaf block. The order of the tests decides between readings that overlap, so they should not be
// moved freely.
void TRVMarkdownParser::ProcessLine(Line& L) {
    size_t pos = 0;
    bool lazy = false, done = false;
    ContinueContainers(L, pos, lazy, done);
    if (!done && FBlockType == rvmdbFencedCode) {
        ProcessFenceLine(L, pos);
        done = true;
    }
    while (!done) {
        done = true;
        TAnalysis a = Analyze(L, pos);
        if (a.BlankRest) {
            HandleBlankLine(FContainers.size(), a.Indent);
            break;
        }
        for (TContainer& c : FContainers) c.IsEmpty = false;
        if (a.Indent >= 4) {
            // While a paragraph is open, deep indentation is just a continuation line and its
            // leading blanks are dropped.
            if (!FMayBeLazy || FBlockType == rvmdbIndentedCode)
                AddIndentedCodeLine(L, a.Indent, a.FirstNB);
            else
                AppendParagraphLine(L, a.FirstNB);
            break;
        }
        if (FBlockType == rvmdbIndentedCode) FinishBlock(true);
        const size_t p = a.FirstNB;
        // At the depth limit ">" and list markers are left as text. This also bounds the recursion
        // of OutputBlocks.
        const bool canNest = Integer(FContainers.size()) < MaxContainerDepth;
        if (L[p] == '>' && canNest) {
            FinishBlock(true);
            FBlocks->OpenBlockQuote();
            FContainers.push_back({rvmdbBlockQuote, 0, '>', false, true});
            pos = p + 1;
            RVMarkdownExpandBlanks(L, pos);
            if (pos < L.size() && L[pos] == ' ') ++pos;
            done = false;
            continue;
        }
        if (Integer level = ATXLevel(L, p)) {
            FinishBlock(true);
            size_t q = p + size_t(level);
            while (q < L.size() && IsBlank(L[q])) ++q;
            std::string text = L.substr(q);
            text.resize(text.size() - RVMarkdownATXClosingLength(text));
            FBlocks->AddHeading(text, level);
            break;
        }
        // An underline needs paragraph text above it in the same container. A lazy line cannot be
        // one, so after "> a" a line "===" is added to the quoted paragraph.
        if (FBlockType == rvmdbParagraph && !FPendingText.empty() && !lazy) {
            if (L[p] == '=' || L[p] == '-') {
                size_t i = p;
                while (i < L.size() && L[i] == L[p]) ++i;
                if (RestIsBlank(L, i)) {
                    ExtractLinkDefinitions(FPendingText);
                    // If the text was nothing but link definitions there is nothing to underline,
                    // and the line is tried as other blocks: "---" then becomes a thematic break.
                    if (!FPendingText.empty()) {
                        FBlocks->AddHeading(FPendingText, L[p] == '=' ? 1 : 2);
                        FPendingText.clear();
                        FMayBeLazy = false;
                        break;
                    }
                }
            }
            // Comes before the list marker test, because a delimiter row such as "- | -" also
            // begins like a list item.
            if (AllowTables && TableSyntax == rvmdtsStandard && TryStandardTable(L, p)) break;
        }
        // Comes before the list marker test, so "* * *" is a break and not three nested items.
        if (IsThematicBreak(L, p)) {
            FinishBlock(true);
            FBlocks->AddThematicBreak();
            break;
        }
        char ch;
        Integer startFrom;
        size_t markerLen;
        if (canNest && ParseListMarker(L, p, ch, startFrom, markerLen)) {
            size_t q = p + markerLen;
            RVMarkdownExpandBlanks(L, q);
            size_t k = q;
            while (k < L.size() && L[k] == ' ') ++k;
            const bool hasContent = k < L.size();
            // An open paragraph is interrupted only by an item that has content and starts from 1,
            // so a text line beginning with "14." stays text; bullets count as 1. The step from
            // "1. a" to "2. b" still works: CanBeLazy refuses the second marker, the first item is
            // closed, and that clears FMayBeLazy.
            if (!FMayBeLazy || (hasContent && startFrom == 1)) {
                const Integer blanks = Integer(k - q);
                // One to four blanks after the marker belong to the prefix. From five on only one
                // does, and the rest is the content's own indentation: "-", five spaces and "x"
                // leaves four, which makes "x" indented code.
                const Integer after = !hasContent || blanks >= 5 ? 1 : blanks;
                FinishBlock(true);
                FContainers.push_back(
                    {rvmdbListItem, Integer(p - pos) + Integer(markerLen) + after, ch, !hasContent, true});
                FBlocks->OpenListItem(ch, startFrom);
                // An item without content may end right at its marker, where stepping over the
                // blank would leave the line.
                pos = std::min(q + size_t(after), L.size());
                done = false;
                continue;
            }
        }
        Integer fenceLength;
        if (IsFenceStart(L, p, ch, fenceLength)) {
            FinishBlock(true);
            FFence.JustStarted = true;
            FFence.Character = ch;
            FFence.Indent = a.Indent;
            FFence.OpeningLength = fenceLength;
            FBlocks->StartFencedCodeBlock();
            FBlockType = rvmdbFencedCode;
            break;
        }
        if (AllowTables && TableSyntax == rvmdtsAtlassian && TryAtlassianRow(L, p)) break;
        // A line that is no row ends the table and starts a paragraph.
        if (FBlockType == rvmdbTable) {
            if (TableSyntax == rvmdtsStandard && AddStandardRow(L, p)) break;
            FBlockType = rvmdbParagraph;
            FPendingText.clear();
        }
        AppendParagraphLine(L, p);
    }
    // Done for every line, whatever it held, since a blank line may close an empty item only after
    // the marker's own line.
    for (TContainer& c : FContainers) c.IsFirstLine = false;
}

// Lines are joined with CR, the separator that the table and link definition code looks for. This
// is the one place that sets FMayBeLazy.
void TRVMarkdownParser::AppendParagraphLine(const Line& L, size_t FirstNB) {
    if (FBlockType != rvmdbParagraph) FinishBlock(true);
    if (!FPendingText.empty()) FPendingText += '\r';
    FPendingText.append(L, FirstNB, std::string::npos);
    FMayBeLazy = true;
}

// ---------------------------------------------------------------- tables

bool TRVMarkdownParser::TryStandardTable(const Line& L, size_t FirstNB) {
    std::vector<TRVMarkdownAlignment> alignments;
    if (!RVMarkdownParseDelimiterRow(L, FirstNB, MinTableDashCount, alignments)) return false;
    const size_t cr = FPendingText.rfind('\r');
    if (TableMustStartBlock && cr != std::string::npos) return false;
    const std::string header = cr == std::string::npos ? FPendingText : FPendingText.substr(cr + 1);
    bool h, v;
    std::vector<std::string> cells = RVMarkdownSplitRow(header, 0, false, h, v);
    if (cells.size() != alignments.size()) return false;
    // The header must be cut off before FinishBlock, or it would be stored in the paragraph as
    // well.
    FPendingText.resize(cr == std::string::npos ? 0 : cr);
    FinishBlock(true);
    TRVIntegerList list;
    for (TRVMarkdownAlignment al : alignments) list.Add(Integer(al));
    FBlocks->AddTable(&list);
    for (const std::string& c : cells) FBlocks->AddTableCell(c, false);
    FBlockType = rvmdbTable;
    return true;
}

// A line needs one unescaped pipe to be a row. The number of its cells is not checked here;
// OutputTable levels the rows.
bool TRVMarkdownParser::AddStandardRow(const Line& L, size_t FirstNB) {
    bool esc = false, pipe = false;
    for (size_t i = FirstNB; i < L.size() && !pipe; ++i) {
        if (L[i] == '\\')
            esc = !esc;
        else {
            pipe = L[i] == '|' && !esc;
            esc = false;
        }
    }
    if (!pipe) return false;
    bool h, v;
    std::vector<std::string> cells = RVMarkdownSplitRow(L, FirstNB, false, h, v);
    FBlocks->AddTableRow(false);
    for (const std::string& c : cells) FBlocks->AddTableCell(c, false);
    FMayBeLazy = false;
    return true;
}

// Needs no delimiter row: the first valid row opens the table and fixes its number of columns,
// even directly after paragraph text, which is finished first.
bool TRVMarkdownParser::TryAtlassianRow(const Line& L, size_t FirstNB) {
    if (L[FirstNB] != '|') return false;
    bool header, valid;
    std::vector<std::string> cells = RVMarkdownSplitRow(L, FirstNB, true, header, valid);
    if (!valid) return false;
    if (FBlockType != rvmdbTable) {
        FinishBlock(true);
        FBlocks->AddTableAllLeft(Integer(cells.size()));
        FBlockType = rvmdbTable;
    }
    FBlocks->AddTableRow(header);
    for (const std::string& c : cells) FBlocks->AddTableCell(c, true);
    FMayBeLazy = false;
    return true;
}

// ---------------------------------------------------------------- link reference definitions

void TRVMarkdownParser::ExtractLinkDefinitions(std::string& Text) {
    // The definitions are read from a moving start and cut off once at the end, so that many
    // definitions in one paragraph cost their length, not their number times the text.
    size_t base = 0;
    // The cut is made by a destructor so that every return below leaves Text without the accepted
    // definitions. Until then Text is not changed, which keeps the views into it valid.
    struct TCut {
        std::string& Text;
        size_t& Base;
        ~TCut() { Text.erase(0, Base); }
    } cut{Text, base};
    while (true) {
        std::string_view T(Text.data() + base, Text.size() - base);
        const size_t n = T.size();
        size_t i = 0;
        while (i < n && IsDefBlank(T[i])) ++i;
        if (i >= n || T[i] != '[') return;
        // The label, up to the first unescaped "]".
        size_t j = i + 1;
        bool esc = false, closed = false;
        for (; j < n && j - (i + 1) <= size_t(TRVMarkdownInlineParser::MaxLabelLength); ++j) {
            char c = T[j];
            if (c == '\\') {
                esc = !esc;
                continue;
            }
            if (!esc && c == '[') return;
            if (!esc && c == ']') {
                closed = true;
                break;
            }
            esc = false;
        }
        if (!closed || j - (i + 1) > size_t(TRVMarkdownInlineParser::MaxLabelLength)) return;
        const std::string label(T.substr(i + 1, j - i - 1));
        // Refuses "[]" too, since all_of is true for an empty label.
        if (std::all_of(label.begin(), label.end(), IsDefWS)) return;
        if (j + 1 >= n || T[j + 1] != ':') return;
        size_t k = j + 2;
        auto skipBlanks = [&] {
            while (k < n && IsDefBlank(T[k])) ++k;
        };
        skipBlanks();
        // One line break is allowed between the colon and the destination.
        if (k < n && T[k] == '\r') {
            ++k;
            skipBlanks();
        }
        if (k >= n) return;
        std::string dest;
        // The form in angle brackets may contain blanks or be empty, but must close on its own
        // line.
        if (T[k] == '<') {
            size_t d = k + 1;
            bool e = false, ok = false;
            for (; d < n; ++d) {
                char c = T[d];
                if (c == '\r') break;
                if (c == '\\') {
                    e = !e;
                    continue;
                }
                if (!e && c == '<') break;
                if (!e && c == '>') {
                    ok = true;
                    break;
                }
                e = false;
            }
            if (!ok) return;
            dest = std::string(T.substr(k + 1, d - k - 1));
            k = d + 1;
            if (k < n && !IsDefWS(T[k])) return;
        } else {
            // A bare destination runs to the first white space and its unescaped parentheses must
            // balance: "a(b)c" is accepted, "a(b" is not.
            size_t d = k;
            Integer depth = 0;
            bool e = false;
            for (; d < n && !IsDefWS(T[d]); ++d) {
                char c = T[d];
                if (c == '\\') {
                    e = !e;
                    continue;
                }
                if (!e && c == '(') {
                    if (++depth > TRVMarkdownInlineParser::MaxDestinationParens) return;
                } else if (!e && c == ')') {
                    if (--depth < 0) return;
                }
                e = false;
            }
            if (d == k || depth != 0) return;
            dest = std::string(T.substr(k, d - k));
            k = d;
        }
        // Where the definition ends when it has no title: the end of the destination's line.
        size_t afterDest = k;
        while (afterDest < n && IsDefBlank(T[afterDest])) ++afterDest;
        const bool destLineEnds = afterDest >= n || T[afterDest] == '\r';
        const size_t destEnd = afterDest >= n ? n : afterDest + 1;
        size_t t = afterDest;
        bool titleOnNewLine = false;
        if (t < n && T[t] == '\r') {
            titleOnNewLine = true;
            ++t;
            while (t < n && IsDefBlank(T[t])) ++t;
        }
        std::string title;
        size_t end = std::string::npos;
        // The comparison with k demands a blank or a line break between destination and title.
        if (t < n && t > k && (T[t] == '"' || T[t] == '\'' || T[t] == '(')) {
            const char close = T[t] == '(' ? ')' : T[t];
            size_t q = t + 1;
            bool found = false;
            for (; q < n; ++q) {
                if (T[q] == '\\' && q + 1 < n && T[q + 1] == close) {
                    ++q;
                    continue;
                }
                if (T[q] == close) {
                    found = true;
                    break;
                }
            }
            // An unclosed title on the destination's line spoils the definition. On the next line
            // it is only text that follows a complete definition.
            if (!found) {
                if (!titleOnNewLine) return;
                end = destEnd;  // the title line stays text
            } else {
                size_t r = q + 1;
                while (r < n && IsDefBlank(T[r])) ++r;
                if (r >= n || T[r] == '\r') {
                    title = std::string(T.substr(t + 1, q - t - 1));
                    end = r >= n ? n : r + 1;
                } else if (titleOnNewLine)
                    end = destEnd;
                else
                    return;
            }
        } else {
            if (!destLineEnds) return;
            end = destEnd;
        }
        if (end == destEnd && !destLineEnds) return;
        FLinkDefinitions->AddDefinition(RVMarkdownDecodeUTF8(NormalizeDefLabel(label)), RVMarkdownDecodeUTF8(dest),
                                        RVMarkdownDecodeUTF8(title));
        // Moves on only after a whole definition has been accepted, so a refused one stays in the
        // text from its first character.
        base += end;
    }
}

// ---------------------------------------------------------------- output

void TRVMarkdownParser::Output() {
    FInline = std::make_unique<TRVMarkdownInlineParser>();
    TRVMarkdownInlineParser& ip = *FInline;
    ip.CollapseSpacesInText = CollapseSpacesInText;
    ip.CollapseSpacesInCode = CollapseSpacesInCodeSpans;
    ip.KeepLineBreaks = KeepLineBreaks;
    ip.LinkDefinitions = FLinkDefinitions.get();
    ip.OnCustomHTMLTagParse = OnCustomHTMLTagParse;
    // Evaluated at each event, not when the handlers are set. No current block means that a table
    // cell is being written.
    auto blockType = [this] { return FOutputBlock ? FOutputBlock->BlockType : rvmdbTable; };
    auto level = [this] { return FOutputBlock ? FOutputBlock->GetHeadingLevel() : 0; };
    if (OnText)
        ip.OnText = [=, this](TRVMarkdownInlineParser*, const TRVUnicodeString& Text, TRVMDPosition Position,
                             PRVMDTextInfo Info) { OnText(this, Position, Text, blockType(), level(), Info); };
    if (OnImage)
        ip.OnImage = [=, this](TRVMarkdownInlineParser*, TRVMDPosition Position, const TRVUnicodeString& Src,
                              const TRVUnicodeString& Alt, const TRVUnicodeString& Title, PRVMDTextInfo Info) {
            OnImage(this, Position, blockType(), level(), Src, Alt, Title, Info);
        };
    if (OnCustomHTMLTagOutput)
        ip.OnCustomHTMLTagOutput = [=, this](TRVMarkdownInlineParser*, const TRVUnicodeString& TagName,
                                            const TRVUnicodeString& Content, TRVStringList* Attributes,
                                            TRVMDCustomHTMLTagType Processing, TRVMDPosition Position,
                                            PRVMDTextInfo Info) {
            OnCustomHTMLTagOutput(this, Position, blockType(), level(), TagName, Content, Attributes, Processing, Info);
        };
    OutputBlocks(FBlocks.get());
    FInline.reset();
}

void TRVMarkdownParser::OutputInline(const TRVUnicodeString& Text) {
    FInline->Parse(Text);
    FInline->Output();
}

void TRVMarkdownParser::OutputBlocks(TRVMarkdownBlockList* List) {
    // Neighbouring items form one list when their marker characters match; numbers are not
    // compared. "- a" and "+ b" are two lists, and so are "1." and "2)".
    auto sameList = [](TRVMarkdownBlock* A, TRVMarkdownBlock* B) {
        return A && B && A->BlockType == rvmdbListItem && B->BlockType == rvmdbListItem &&
               static_cast<TRVMarkdownListItemBlock*>(A)->Char == static_cast<TRVMarkdownListItemBlock*>(B)->Char;
    };
    for (Integer k = 0; k < List->Count(); ++k) {
        TRVMarkdownBlock* b = List->Block(k);
        TRVMarkdownBlock* prev = k > 0 ? List->Block(k - 1) : nullptr;
        TRVMarkdownBlock* next = k + 1 < List->Count() ? List->Block(k + 1) : nullptr;
        switch (b->BlockType) {
        case rvmdbListItem: {
            auto* item = static_cast<TRVMarkdownListItemBlock*>(b);
            if (!sameList(prev, b) && OnStartList) OnStartList(this, item->Char, item->StartFrom);
            if (OnStartListItem) OnStartListItem(this, item->Char, item->StartFrom);
            OutputBlocks(item->Children());
            if (OnEndListItem) OnEndListItem(this);
            if (!sameList(b, next) && OnEndList) OnEndList(this);
            break;
        }
        case rvmdbBlockQuote:
            if (OnStartBlockQuote) OnStartBlockQuote(this);
            OutputBlocks(static_cast<TRVMarkdownBlockQuoteBlock*>(b)->Children());
            if (OnEndBlockQuote) OnEndBlockQuote(this);
            break;
        case rvmdbIndentedCode:
        case rvmdbFencedCode: {
            auto* code = static_cast<TRVMarkdownCodeBlock*>(b);
            if (OnStartCodeBlock) OnStartCodeBlock(this);
            // Code lines bypass the inline parser and each goes out as a paragraph of its own.
            if (OnText)
                for (Integer i = 0; i < code->Code()->Count(); ++i)
                    OnText(this, rvmdpNewPara, code->Code()->Strings(i), b->BlockType, 0, nullptr);
            if (OnEndCodeBlock) OnEndCodeBlock(this);
            break;
        }
        case rvmdbThematicBreak:
            if (OnThematicBreak) OnThematicBreak(this);
            break;
        case rvmdbTable: OutputTable(static_cast<TRVMarkdownTable*>(b)); break;
        case rvmdbParagraph:
        case rvmdbHeading:
            FOutputBlock = b;
            OutputInline(static_cast<TRVMarkdownParagraphBlock*>(b)->Text);
            FOutputBlock = nullptr;
            break;
        }
    }
}

// Brings every row to the column count of the table: surplus cells are left out and missing ones
// are sent as empty text. With 3 columns, a row of one cell gets two fillers.
void TRVMarkdownParser::OutputTable(TRVMarkdownTable* Table) {
    const Integer cols = Table->ColCount();
    if (OnTableStart) OnTableStart(this, Table->RowCount(), cols);
    FOutputBlock = nullptr;  // cells report rvmdbTable
    Integer fillers = 0;
    for (Integer r = 0; r < Table->RowCount(); ++r) {
        if (OnTableRow) OnTableRow(this, r < Table->HeaderRowCount);
        TRVStringList* row = Table->Row(r);
        for (Integer c = 0; c < cols; ++c) {
            // Fillers are counted over the whole table, so a wide table with many short rows
            // cannot produce unlimited output. The break leaves just the current row; later rows
            // still write the cells they have.
            if (c >= row->Count() && ++fillers > MaxFillerCells) break;
            if (OnTableCell) OnTableCell(this, TRVMarkdownAlignment(Table->Alignments()->Get(c)));
            if (c < row->Count())
                OutputInline(row->Strings(c));
            else if (OnText)
                OnText(this, rvmdpNewPara, TRVUnicodeString(), rvmdbTable, 0, nullptr);
        }
    }
    if (OnTableEnd) OnTableEnd(this);
}
