// Fuzz target: the RVF records of footnotes, endnotes and note references in the text form. The
// first byte chooses the kind (bits 0-1: footnote, endnote, or a reference inside a footnote)
// and whether the root saves binary RVF (bit 2); the first LF-separated line is the header tail,
// the others the record's data lines (for a note the last one is its document in hexadecimal).
// Reading must never crash; a record that was read must save, read back with the same note
// properties and the same number of items in the note's document, and write its RTF, DOCX
// (well-formed XML), HTML, Markdown and plain-text forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "FuzzItems.h"
#include "FuzzQt.h"
#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVLabelItem.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVSeqItem.h"
#include "document/fmxRVSavingData.h"
#include "rtl/Classes.h"

namespace {

using rvfuzz::Lines;
using rvfuzz::TFuzzRoot;

// The shared reader; a malformed number fails the record, as in the document reader.
bool ReadRecordOrFail(TCustomRVItemInfo& Item, TCustomRVData* Doc, const std::string& Tail,
    const std::vector<std::string>& L, Integer ReadType = 0) {
    try {
        return rvfuzz::ReadRecord(Item, Doc, Tail, L, ReadType);
    } catch (const rtl::Exception&) {
        return false;
    }
}

// The read type, the tail (after the six fixed header fields) and the data lines of a saved
// record; in the binary form the last line is a counted block.
void SplitRecord(const std::string& rec, Integer& ReadType, std::string& Tail, std::vector<std::string>& L) {
    const std::string header = rec.substr(0, rec.find("\r\n"));
    std::vector<TRVRawByteString> fields;
    Tail = rvfuzz::HeaderTail(header, &fields);
    ReadType = fields[4] == "2" ? 2 : 0;
    const Integer count = static_cast<Integer>(std::atoi(fields[1].c_str()));
    size_t pos = rec.find("\r\n") + 2;
    while (pos < rec.size()) {
        if (ReadType == 2 && static_cast<Integer>(L.size()) == count - 1) {
            if (rec.size() - pos < 4) abort();
            uint32_t n = 0;
            for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<unsigned char>(rec[pos + i])) << (8 * i);
            if (rec.size() - pos - 4 < n) abort();
            L.push_back(rec.substr(pos + 4, n));
            pos += 4 + n;
            continue;
        }
        size_t e = rec.find("\r\n", pos);
        if (e == std::string::npos) e = rec.size();
        L.push_back(rec.substr(pos, e - pos));
        pos = e + 2;
    }
}

void CheckXml(const std::string& Fragment) {
    const std::string xml = "<root xmlns:w=\"w\">" + Fragment + "</root>";
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str())) abort();
}

void WriteForms(TCustomRVItemInfo& Item, TCustomRVData* Doc) {
    TRVRTFSavingData rtf;
    for (Integer t : {rvrtfdtMain, rvrtfdtNote, rvrtfdtSidenote}) {
        rtl::TBytesStream s;
        Item.SaveRTF(&s, Doc, 0, 0, &rtf, t, false);
    }
    TRVDocXSavingData docx;
    rtl::TBytesStream run;
    Item.SaveOOXMLBeforeRun(&run, Doc, 0, &docx, false);
    Item.SaveOOXML(&run, Doc, 0, &docx, false);
    Item.SaveOOXMLAfterRun(&run, Doc, 0, &docx, false);
    CheckXml(run.Bytes());
    if (docx.FootnotesStream)
        CheckXml(std::string(static_cast<const char*>(docx.FootnotesStream->Memory()),
            static_cast<size_t>(docx.FootnotesStream->Size())));
    if (docx.EndnotesStream)
        CheckXml(std::string(static_cast<const char*>(docx.EndnotesStream->Memory()),
            static_cast<size_t>(docx.EndnotesStream->Size())));
    TRVHTMLSavingData html;
    rtl::TBytesStream h;
    Item.SaveToHTML(&h, Doc, 0, u"", &html);
    TRVMarkdownSavingData md;
    TRVUnicodeString s;
    bool encode = false;
    Item.AsMarkdown(Doc, 0, u"", &md, s, encode);
    TRVTextSavingData text;
    Item.AsText(Doc, 0, u"", &text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartEngine(argc, argv);
    fmxRVLabelItemInitialization();
    fmxRVSeqItemInitialization();
    fmxRVNoteInitialization();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    const int kind = Data[0] & 3;
    TRVStyle style;
    style.TextStyles()->Add();
    style.TextStyles()->Add()->SetStyleName(u"Second");
    style.ParaStyles()->Add();
    TFuzzRoot doc(&style);
    if (Data[0] & 4)
        doc.Props.RVFOptions.Include(rvfoSaveBinary);
    else
        doc.Props.RVFOptions.Exclude(rvfoSaveBinary);
    std::vector<std::string> lines = Lines(std::string(reinterpret_cast<const char*>(Data) + 1, Size - 1));
    const std::string tail = lines.front();
    lines.erase(lines.begin());

    // A reference is read inside a footnote's document; notes are read into the root.
    TRVFootnoteItemInfo* holder = nullptr;
    TCustomRVData* into = &doc;
    if (kind == 2) {
        holder = new TRVFootnoteItemInfo(&doc);
        doc.AddItem(u"", holder);
        into = holder->Document();
    }
    auto make = [kind](TCustomRVData* d) -> std::unique_ptr<TRVLabelItemInfo> {
        if (kind == 1) return std::make_unique<TRVEndnoteItemInfo>(d);
        if (kind == 2) return std::make_unique<TRVNoteReferenceItemInfo>(d);
        return std::make_unique<TRVFootnoteItemInfo>(d);
    };
    std::unique_ptr<TRVLabelItemInfo> item = make(into);
    if (!ReadRecordOrFail(*item, into, tail, lines, 0)) return 0;
    const std::string first = rvfuzz::SaveRecord(*item, into);
    Integer readType = 0;
    std::string tail2;
    std::vector<std::string> lines2;
    SplitRecord(first, readType, tail2, lines2);
    std::unique_ptr<TRVLabelItemInfo> back = make(into);
    if (!ReadRecordOrFail(*back, into, tail2, lines2, readType)) abort();
    auto* n1 = dynamic_cast<TCustomRVNoteItemInfo*>(item.get());
    auto* n2 = dynamic_cast<TCustomRVNoteItemInfo*>(back.get());
    if ((n1 == nullptr) != (n2 == nullptr)) abort();
    if (n1) {
        // RVF fields write U+0000 as "?" (it would end the line).
        TRVUnicodeString format = n1->FormatString;
        for (Char& c : format)
            if (c == 0) c = u'?';
        if (n1->Reset != n2->Reset || n1->StartFrom != n2->StartFrom || format != n2->FormatString) abort();
        if (n1->Document()->ItemCount() != n2->Document()->ItemCount()) abort();
    }
    if (back->TextStyleNo() != item->TextStyleNo() || back->MinWidth() != item->MinWidth()) abort();

    // The forms of an item that is in the document (a note numbers itself there).
    TRVLabelItemInfo* placed = back.release();
    placed->ParaNo = 0;
    into->AddItem(u"", placed);
    WriteForms(*placed, into);
    return 0;
}
