// Result codes of the RTF and DOCX readers. Every step of the RTF parser returns one; the first
// code other than rtf_ec_OK ends the read and becomes the reader's ErrorCode. The import settings
// keep both kinds after a read, for the control's callers.
#pragma once

#include "foundation/fmxRVTypes.h"

enum TRVRTFErrorCode {
    rtf_ec_OK,              // the document was read
    rtf_ec_StackUnderflow,  // a "}" with no open group
    rtf_ec_StackOverflow,   // groups nested too deeply: deeper than the reader's MaxGroupDepth, or
                            // their saved states together past its MaxSavedStateBytes or memory
    rtf_ec_UnmatchedBrace,  // the input ended inside a group
    rtf_ec_InvalidHex,      // a character other than a hex digit after \'
    rtf_ec_BadTable,        // a control-word kind or code the parser does not know
    rtf_ec_Assertion,       // an input state the main loop does not know
    rtf_ec_EndOfFile,       // the input ended right after a backslash
    rtf_ec_FileOpenError,   // the file could not be opened
    rtf_ec_Exception,       // an exception escaped the parser
    rtf_ec_InvalidPicture,  // picture or object data that cannot be used
    rtf_ec_Aborted          // an event handler raised while text, a picture or an object was reported
};

// What a read left out of the document and went on (the read itself succeeds). The readers keep
// them beside their error code, and the import settings after a read (RTFWarnings).
enum TRVRTFWarning : Byte {
    rtf_rw_ShapeDropped,   // a drawing shape with no picture (a text box, a line, a group of shapes,
                           // an old-style drawing object) and no result to show in its place
    rtf_rw_ObjectDropped   // an embedded object with no result to show in its place
};
using TRVRTFWarnings = rtl::TSet<TRVRTFWarning, 8>;

// The result of a DOCX read (import_word/fmxRVDocXReader.h).
enum TRVDocXErrorCode : Byte {
    rvdocxreOK,             // the main document part was read
    rvdocxreUnpack,         // the stream is not a readable ZIP archive
    rvdocxreStyleSheet,     // not set by the reader
    rvdocxreDocument,       // the main document is missing, damaged, or failed while being read
    rvdocxreAssertion,      // not set by the reader (the import builder uses it)
    rvdocxreException,      // not set by the reader (the import builder uses it)
    rvdocxreFileOpenError,  // ReadFromFile could not open the file
    rvdocxreTooLarge,       // the main document unpacks to more than the ZIP limits or memory allow
    rvdocxreTooDeep         // the main document's elements nest deeper than the XML reader goes
};
