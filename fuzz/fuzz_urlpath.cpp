// Fuzz target of the URL codec and the path routines: the input is UTF-16 text (pairs of bytes,
// low byte first); a unit 0x0001 splits it into a link and a base. Besides surviving any text,
// encoding and then decoding a URL must give the text back.
#include <cstdint>
#include <cstdlib>

#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVFuncs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    String Text;
    for (size_t i = 0; i + 1 < size; i += 2) Text += static_cast<Char>(data[i] | (data[i + 1] << 8));
    const size_t Split = Text.find(Char(1));
    const String Link = Text.substr(0, Split);
    const String Base = Split == String::npos ? String() : Text.substr(Split + 1);

    (void)RVDecodeURL(Text, false);
    if (Text.rfind(u"data:", 0) != 0 && RVDecodeURL(RVEncodeURLChars(Text), true) != Text) abort();
    (void)RVEncodeURLWhitespace(Text);
    (void)RVFileURLToPath(Text);
    (void)RVExtractFileExt(Text);
    (void)RVExtractURLPath(Text);
    (void)RVExtractFilePath(Text);
    (void)RVExtractFileName(Text);
    (void)RVExtractDirAfterRoot(Text);
    (void)RVExtractRootOfPath(Text);
    (void)RVExtractRelativePath(Base, Link);
    (void)RVExpandRelativePath(Link, Base);
    (void)RVIsURL(Text);
    (void)RVIsEmailAddress(Text);
    return 0;
}
