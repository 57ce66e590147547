// Fixtures of the table output tests: a document (style sheet in pixels at 96 dpi) with text
// styles 0 (normal) and 1 (bold) and paragraph styles 0 (left), 1 (right) and 2 (centre); the
// outputs of one table or of the whole document in each format as 8-bit text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TablesTestUtil.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVSavingData.h"
#include "tables/fmxRVTable.h"

namespace tableexport {

enum : Integer { tsPlain, tsBold };
enum : Integer { psLeft, psRight, psCenter };

inline std::string Bytes(TRVMemoryStream& S) {
    return std::string(static_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

// UTF-16 text as UTF-8 (the tests' texts are ASCII or in the basic plane).
inline std::string Utf8(const TRVUnicodeString& S) {
    std::string r;
    for (Char c : S) {
        const unsigned u = c;
        if (u < 0x80) {
            r += static_cast<char>(u);
        } else if (u < 0x800) {
            r += static_cast<char>(0xC0 | (u >> 6));
            r += static_cast<char>(0x80 | (u & 63));
        } else {
            r += static_cast<char>(0xE0 | (u >> 12));
            r += static_cast<char>(0x80 | ((u >> 6) & 63));
            r += static_cast<char>(0x80 | (u & 63));
        }
    }
    return r;
}

inline std::string Utf16Bytes(TRVMemoryStream& S) {
    TRVUnicodeString u(static_cast<size_t>(S.Size()) / 2, u'\0');
    if (!u.empty()) std::memcpy(u.data(), S.Memory(), u.size() * 2);
    return Utf8(u);
}

class TableExportTest : public rvtest::TablesTest {
protected:
    void SetUp() override {
        rvtest::TablesTest::SetUp();
        TRVStyle* style = Doc.GetRVStyle();
        while (style->TextStyles()->Count() < 2) style->TextStyles()->Add();
        while (style->ParaStyles()->Count() < 3) style->ParaStyles()->Add();
        style->TextStyles()->GetItem(tsBold)->SetStyle(fmx::TFontStyles{fmx::fsBold});
        style->ParaStyles()->GetItem(psRight)->SetAlignment(rvaRight);
        style->ParaStyles()->GetItem(psCenter)->SetAlignment(rvaCenter);
    }

    // The cell at (Row, Col) holds Text in text style Style, paragraph style Para.
    static void SetCell(TRVTableItemInfo* T, Integer Row, Integer Col, const TRVUnicodeString& Text,
        Integer Style = tsPlain, Integer Para = psLeft) {
        TRVTableCellData* cell = T->Cells(Row, Col);
        cell->Clear();
        cell->AddNLW(Text, Style, Para);
    }
    // A table of Rows x Cols whose cells hold A, B, C, ... in row-major order.
    TRVTableItemInfo* Lettered(Integer Rows, Integer Cols) {
        TRVTableItemInfo* t = AddTable(Rows, Cols);
        for (Integer r = 0; r < Rows; ++r)
            for (Integer c = 0; c < Cols; ++c) SetCell(t, r, c, TRVUnicodeString(1, Char(u'A' + r * Cols + c)));
        return t;
    }

    // The table's HTML in lower case (the colour helpers' hexadecimal digits may be either).
    static std::string Html(TRVTableItemInfo* T, TRVHTMLSavingData& SD) {
        TRVMemoryStream ms;
        T->SaveToHTML(&ms, T->Rows()->MainRVData(), 0, u"", &SD);
        std::string s = Bytes(ms);
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    }
    static std::string Text(TRVTableItemInfo* T) {
        TRVTextSavingData sd;
        return Utf8(T->AsText(T->Rows()->MainRVData(), 0, u"", &sd));
    }
    static std::string Markdown(TRVTableItemInfo* T, TRVMarkdownSavingData& SD) {
        TRVUnicodeString s;
        bool encode = true;
        T->AsMarkdown(T->Rows()->MainRVData(), 0, u"", &SD, s, encode);
        EXPECT_FALSE(encode);
        for (Char& c : s)
            if (c == u'\x0001') c = u' ';
        return Utf8(s);
    }
    std::string DocRTF() {
        TRVMemoryStream ms;
        TRVRTFSavingData sd;
        EXPECT_TRUE(Doc.SaveRTFToStream(&ms, false, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false));
        return Bytes(ms);
    }
    // The text of the table's rows as RTF (the document's tables in force): what SaveRTF writes.
    std::string TableRTF(TRVTableItemInfo* T, Integer Level = 0) {
        TRVMemoryStream ms;
        TRVRTFSavingData sd;
        T->SaveRTF(&ms, T->Rows()->MainRVData(), 0, Level, &sd, rvrtfdtMain, false);
        return Bytes(ms);
    }
};

// Hexadecimal colours may come in either case.
inline std::string Lower(std::string S) {
    for (char& c : S)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return S;
}

inline size_t CountOf(const std::string& S, const std::string& What) {
    size_t n = 0;
    for (size_t p = S.find(What); p != std::string::npos; p = S.find(What, p + What.size())) ++n;
    return n;
}

}  // namespace tableexport
