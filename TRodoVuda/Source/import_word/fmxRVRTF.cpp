// The RTF reader (see fmxRVRTF.h).
#include "import_word/fmxRVRTF.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/Failures.h"
#include "rtl/SysUtils.h"

// ================================================================ the control-word table

namespace {

#define CH(k, c) {k, 0, false, rtf_kwd_Char, c, rtf_af_None}
#define WC(k, cp, fb) {k, cp, false, rtf_kwd_WideChar, fb, rtf_af_None}
#define DS(k, d) {k, 0, false, rtf_kwd_Dest, d, rtf_af_None}
#define SP(k, s) {k, 0, false, rtf_kwd_Spec, s, rtf_af_None}
// property words: P = takes a parameter, F = fixed value; C/A/B/N = char, para, both, none
#define PC(k, v, p) {k, v, false, rtf_kwd_Prop, p, rtf_af_CharProp}
#define FC(k, v, p) {k, v, true, rtf_kwd_Prop, p, rtf_af_CharProp}
#define PA(k, v, p) {k, v, false, rtf_kwd_Prop, p, rtf_af_ParaProp}
#define FA(k, v, p) {k, v, true, rtf_kwd_Prop, p, rtf_af_ParaProp}
#define PB(k, v, p) {k, v, false, rtf_kwd_Prop, p, rtf_af_BothProp}
#define FB(k, v, p) {k, v, true, rtf_kwd_Prop, p, rtf_af_BothProp}
#define PN(k, v, p) {k, v, false, rtf_kwd_Prop, p, rtf_af_None}
#define FN(k, v, p) {k, v, true, rtf_kwd_Prop, p, rtf_af_None}

static const TRVRTFsymbol RTFSymbols[RVRTFSymbolCount] = {
    // characters (9)
    CH("\n", 10), CH("\r", 10), CH("\\", '\\'), CH("line", 13), CH("par", 10), CH("sect", 10),
    CH("tab", 9), CH("{", '{'), CH("}", '}'),
    // wide characters (17): code point, fallback byte
    WC("~", 0x00A0, 160), WC("bullet", 0x2022, 149), WC("ldblquote", 0x201C, 147),
    WC("rdblquote", 0x201D, 148), WC("lquote", 0x2018, 145), WC("rquote", 0x2019, 146),
    WC("endash", 0x2013, 150), WC("emdash", 0x2014, 151), WC("emspace", 0x2003, 32),
    WC("enspace", 0x2002, 32), WC("qmspace", 0x2005, 32), WC("-", 0x00AD, 173),
    WC("_", 0x2011, 45), WC("zwnj", 0x200C, 0), WC("zwbo", 0x200C, 0), WC("zwj", 0x200D, 0),
    WC("zwnbo", 0x200D, 0),
    // destinations (59)
    DS("author", idestAuthor), DS("bkmkstart", idestBkmkStart), DS("buptim", idestBupTim),
    DS("colortbl", idestColorTbl), DS("comment", idestComment), DS("creatim", idestCreaTim),
    DS("doccomm", idestDocComm), DS("field", idestField), DS("fldinst", idestFldInst),
    DS("fldrslt", idestFldRslt), DS("fonttbl", idestFontTbl), DS("footer", idestFooter),
    DS("footerf", idestFooterF), DS("footerl", idestFooterL), DS("footerr", idestFooterR),
    DS("footnote", idestFootnote), DS("ftncn", idestFtnCn), DS("ftnsep", idestFtnSep),
    DS("ftnsepc", idestFtnSepC), DS("header", idestHeader), DS("headerf", idestHeaderF),
    DS("headerl", idestHeaderL), DS("headerr", idestHeaderR), DS("htmltag", idestHTMLTag),
    DS("info", idestInfo), DS("keywords", idestKeywords), DS("levelnumbers", idestLevelNumbers),
    DS("leveltext", idestLevelText), DS("lfolevel", idestLFOLevel), DS("list", idestList),
    DS("listlevel", idestListLevel), DS("listname", idestListName),
    DS("listoverride", idestListOverride), DS("listoverridetable", idestListOverrideTable),
    DS("listtable", idestListTable), DS("listtext", idestListText),
    DS("nesttableprops", idestNestTableProps), DS("nonesttables", idestNoNestTables),
    DS("nonshppict", idestNonShpPict), DS("objdata", idestObjData), DS("object", idestObject),
    DS("operator", idestOperator), DS("pict", idestPict), DS("pn", idestPN),
    DS("pntext", idestPNText), DS("pntxta", idestPNTxtA), DS("pntxtb", idestPNTxtB),
    DS("printim", idestPrintTim), DS("private1", idestPrivate1), DS("result", idestResult),
    DS("revtim", idestRevTim), DS("rxe", idestRXE), DS("shppict", idestShpPict),
    DS("stylesheet", idestStyleSheet), DS("subject", idestSubject), DS("tc", idestTC),
    DS("title", idestTitle), DS("ud", idestUD), DS("upr", idestUpr),
    // drawing shapes (9)
    DS("shp", idestShp), DS("shpinst", idestShpInst), DS("shprslt", idestShpRslt),
    DS("shptxt", idestShpTxt), DS("shpgrp", idestShpGrp), DS("sp", idestSP), DS("sn", idestSN),
    DS("sv", idestSV), DS("do", idestDo),
    // specials (3)
    SP("bin", ipfnBin), SP("'", ipfnHex), SP("*", ipfnSkipDest),

    // ---- properties (371)
    // character formatting
    PC("protect", 1, ipropProtect), FC("unprotect", 0, ipropProtect),
    PC("b", 1, ipropBold), PC("i", 1, ipropItalic), PC("strike", 1, ipropStrike),
    PC("ul", 1, ipropUnderline), FC("ulnone", 0, ipropUnderline),
    PC("uld", 3, ipropUnderlineType), PC("uldash", 5, ipropUnderlineType),
    PC("uldashd", 9, ipropUnderlineType), PC("uldashdd", 11, ipropUnderlineType),
    PC("uldb", 2, ipropUnderlineType), PC("ulldash", 7, ipropUnderlineType),
    PC("ulth", 1, ipropUnderlineType), PC("ulthd", 4, ipropUnderlineType),
    PC("ulthdash", 6, ipropUnderlineType), PC("ulthdashd", 10, ipropUnderlineType),
    PC("ulthdashdd", 12, ipropUnderlineType), PC("ulthldash", 8, ipropUnderlineType),
    PC("ulc", 0, ipropUnderlineColor),
    FC("ltrch", 1, ipropCharBiDi), FC("rtlch", 2, ipropCharBiDi),
    PC("charscalex", 100, ipropCharScaleX), PC("expndtw", 0, ipropCharSpacing),
    FC("nosupersub", 0, ipropSScript), FC("sub", 1, ipropSScript), FC("super", 2, ipropSScript),
    PC("up", 6, ipropUp), PC("dn", 6, ipropDown), PC("caps", 1, ipropAllCaps),
    PC("scaps", 1, ipropSmallCaps), PC("expnd", 0, ipropCharSpacingQuarter),
    PC("fs", 24, ipropFontSize), PC("cf", 0, ipropColor), PC("chcbpat", 0, ipropCharBackColor),
    PC("highlight", 0, ipropHighlight), PC("lang", 0, ipropLanguage),
    PN("deflang", 0, ipropDefLanguage), PC("f", 0, ipropFontNum), PC("af", 0, ipropAssocFont),
    PC("afs", 24, ipropAssocFontSize), PC("ab", 1, ipropAssocBold), PC("ai", 1, ipropAssocItalic),
    PN("deff", 0, ipropDefFont), PN("v", 1, ipropHidden), PN("deleted", 1, ipropDeleted), PC("plain", 0, ipropPlain),
    PC("cs", 0, ipropCharStyle), PN("u", 0, ipropUnicode), PN("uc", 1, ipropUnicodeSkip),
    // paragraph formatting
    PA("sl", 240, ipropLineSpacing), PA("slmult", 1, ipropLineSpacingMulti),
    PA("pagebb", 1, ipropPageBreakBefore), PA("li", 0, ipropLeftIndent),
    PA("ri", 0, ipropRightIndent), PA("fi", 0, ipropFirstIndent), PA("sb", 0, ipropSpaceBefore),
    PA("sa", 0, ipropSpaceAfter), FA("contextualspace", 1, ipropContextualSpace),
    PA("sbauto", 1, ipropSpaceBeforeAuto), PA("saauto", 1, ipropSpaceAfterAuto),
    FA("ql", 0, ipropAlignment), FA("qr", 1, ipropAlignment), FA("qc", 2, ipropAlignment),
    FA("qj", 3, ipropAlignment), FA("qd", 4, ipropAlignment),
    FA("ltrpar", 1, ipropParaBiDi), FA("rtlpar", 2, ipropParaBiDi),
    FA("keep", 1, ipropKeep), FA("keepn", 1, ipropKeepNext),
    FA("widctlpar", 1, ipropWidowOrphan), FA("nowidctlpar", 2, ipropWidowOrphan),
    PA("outlinelevel", -1, ipropOutlineLevel), PA("cbpat", 0, ipropParaColor),
    PA("cfpat", 0, ipropParaForeColor), PA("shading", 0, ipropParaShading),
    PA("tx", 0, ipropTabPos), FA("tqr", 1, ipropTabAlign), FA("tqc", 2, ipropTabAlign),
    FA("tqdec", 3, ipropTabAlign), FA("tldot", 1, ipropTabLeader), FA("tlmdot", 2, ipropTabLeader),
    FA("tlhyph", 3, ipropTabLeader), FA("tlul", 4, ipropTabLeader), FA("tlth", 4, ipropTabLeader),
    FA("tleq", 5, ipropTabLeader), PA("jclisttab", 0, ipropListTab),
    PA("pard", 0, ipropPard), PA("s", 0, ipropParaStyle), PA("ls", 1, ipropListOverride),
    PA("ilvl", 1, ipropListLevel),
    // borders
    FA("brdrl", 0, ipropParaBorderSide), FA("brdrt", 1, ipropParaBorderSide),
    FA("brdrr", 2, ipropParaBorderSide), FA("brdrb", 3, ipropParaBorderSide),
    FA("box", 4, ipropParaBorderSide), FC("chbrdr", 0, ipropCharBorder),
    FN("trbrdrl", 0, ipropRowBorderSide), FN("trbrdrt", 1, ipropRowBorderSide),
    FN("trbrdrr", 2, ipropRowBorderSide), FN("trbrdrb", 3, ipropRowBorderSide),
    FN("trbrdrh", 0, ipropOtherBorder), FN("trbrdrv", 0, ipropOtherBorder),
    FN("clbrdrl", 0, ipropCellBorderSide), FN("clbrdrt", 1, ipropCellBorderSide),
    FN("clbrdrr", 2, ipropCellBorderSide), FN("clbrdrb", 3, ipropCellBorderSide),
    FB("brdrnone", 0, ipropBorderType), FB("brdrs", 1, ipropBorderType),
    FB("brdrth", 2, ipropBorderType), FB("brdrsh", 3, ipropBorderType),
    FB("brdrdb", 4, ipropBorderType), FB("brdrdot", 5, ipropBorderType),
    FB("brdrdash", 6, ipropBorderType), FB("brdrhair", 7, ipropBorderType),
    FB("brdrdashsm", 8, ipropBorderType), FB("brdrdashd", 9, ipropBorderType),
    FB("brdrdashdd", 10, ipropBorderType), FB("brdrtriple", 11, ipropBorderType),
    FB("brdrthtnsg", 12, ipropBorderType), FB("brdrtnthsg", 13, ipropBorderType),
    FB("brdrtnthtnsg", 14, ipropBorderType), FB("brdrthtnmg", 15, ipropBorderType),
    FB("brdrtnthmg", 16, ipropBorderType), FB("brdrtnthtnmg", 17, ipropBorderType),
    FB("brdrthtnlg", 18, ipropBorderType), FB("brdrtnthlg", 19, ipropBorderType),
    FB("brdrtnthtnlg", 20, ipropBorderType), FB("brdrwavy", 21, ipropBorderType),
    FB("brdrwavydb", 22, ipropBorderType), FB("brdrdashdotstr", 23, ipropBorderType),
    FB("brdremboss", 24, ipropBorderType), FB("brdrengrave", 25, ipropBorderType),
    FB("brdrinset", 26, ipropBorderType), FB("brdroutset", 27, ipropBorderType),
    PB("brdrw", 1, ipropBorderWidth), PB("brdrcf", 0, ipropBorderColor),
    PB("brsp", 0, ipropBorderSpace),
    // font table, code page
    FN("fnil", 0, ipropFontFamily), FN("froman", 1, ipropFontFamily),
    FN("fswiss", 2, ipropFontFamily), FN("fmodern", 3, ipropFontFamily),
    FN("fscript", 4, ipropFontFamily), FN("fdecor", 5, ipropFontFamily),
    FN("ftech", 6, ipropFontFamily), FN("fbidi", 7, ipropFontFamily),
    PN("fcharset", 0, ipropFontCharset), PN("ansicpg", 0, ipropAnsiCodePage),
    // style-sheet entries
    PN("ds", 0, ipropSectStyle), PN("ts", 0, ipropTableStyle), PN("sbasedon", 0, ipropStyleBasedOn),
    PN("slink", 0, ipropStyleLink), PN("snext", 0, ipropStyleNext),
    PN("additive", 0, ipropStyleAdditive), PN("shidden", 0, ipropStyleHidden),
    PN("sqformat", 0, ipropStyleQFormat),
    // section and document
    PN("sectd", 0, ipropSectd), PN("cols", 1, ipropColumns), PN("pgnx", 0, ipropPageNumX),
    PN("pgny", 0, ipropPageNumY), PN("headery", 720, ipropHeaderY),
    PN("footery", 720, ipropFooterY), PN("titlepg", 1, ipropTitlePage),
    FN("sbknone", 0, ipropSectBreak), FN("sbkcol", 1, ipropSectBreak),
    FN("sbkeven", 2, ipropSectBreak), FN("sbkodd", 3, ipropSectBreak),
    FN("sbkpage", 4, ipropSectBreak),
    FN("pgndec", 1, ipropPageNumType), FN("pgnid", 2, ipropPageNumType),
    FN("pgnlcltr", 3, ipropPageNumType), FN("pgnucltr", 4, ipropPageNumType),
    FN("pgnlcrm", 5, ipropPageNumType), FN("pgnucrm", 6, ipropPageNumType),
    PN("paperw", 12240, ipropPaperWidth), PN("paperh", 15840, ipropPaperHeight),
    PN("margl", 1800, ipropMarginL), PN("margr", 1800, ipropMarginR),
    PN("margt", 1440, ipropMarginT), PN("margb", 1440, ipropMarginB),
    PN("pgwsxn", 12240, ipropSectPaperWidth), PN("pghsxn", 15840, ipropSectPaperHeight),
    PN("marglsxn", 1800, ipropSectMarginL), PN("margrsxn", 1800, ipropSectMarginR),
    PN("margtsxn", 1440, ipropSectMarginT), PN("margbsxn", 1440, ipropSectMarginB),
    PN("pgnstart", 1, ipropPageNumStart), FN("facingp", 1, ipropFacingPages),
    FN("margmirror", 1, ipropMirrorMargins), FN("landscape", 1, ipropLandscape),
    FN("htmautsp", 1, ipropHtmlAutoSpacing),
    PN("viewscale", 100, ipropViewScale), PN("viewzk", 0, ipropViewZoomKind),
    PN("widowctrl", 1, ipropWidowCtrl), PN("page", 0, ipropPage),
    PN("spltpgpar", 0, ipropSpltPgPar),
    // notes
    PN("ftnalt", 0, ipropFtnAlt), PN("chftn", 0, ipropChFtn),
    FN("sftnrstcont", 0, ipropFtnRestart), FN("sftnrestart", 0, ipropFtnRestart),
    FN("sftnrstpg", 1, ipropFtnRestart),
    FN("sftnnar", 0, ipropFtnNumbering), FN("sftnnalc", 1, ipropFtnNumbering),
    FN("sftnnauc", 2, ipropFtnNumbering), FN("sftnnrlc", 3, ipropFtnNumbering),
    FN("sftnnruc", 4, ipropFtnNumbering),
    FN("saftnnar", 0, ipropEndnoteNumbering), FN("saftnnalc", 1, ipropEndnoteNumbering),
    FN("saftnnauc", 2, ipropEndnoteNumbering), FN("saftnnrlc", 3, ipropEndnoteNumbering),
    FN("saftnnruc", 4, ipropEndnoteNumbering),
    // tables
    PN("trowd", 0, ipropTrowd), PA("intbl", 0, ipropInTable), PA("itap", 1, ipropItap),
    FN("row", 0, ipropRowEnd), FN("nestrow", 1, ipropRowEnd), FN("cell", 0, ipropCellEnd),
    FN("nestcell", 1, ipropCellEnd), FN("lastrow", 0, ipropLastRow),
    FN("trql", 0, ipropRowAlign), FN("trqr", 1, ipropRowAlign), FN("trqc", 2, ipropRowAlign),
    // a right-to-left table (its first column at the right): Word writes both, LibreOffice \rtlrow
    FN("taprtl", 1, ipropRowRtl), FN("rtlrow", 1, ipropRowRtl), FN("ltrrow", 0, ipropRowRtl),
    PN("trgaph", 0, ipropRowGapH), PN("trleft", 0, ipropRowLeft), PN("trrh", 0, ipropRowHeight),
    PN("trhdr", 1, ipropRowHeader), PN("trkeep", 0, ipropRowKeep),
    PN("trautofit", 0, ipropRowAutoFit), PN("trwWidth", 0, ipropRowBestWidth),
    PN("trftsWidth", 0, ipropRowWidthType),
    PN("trpaddl", 0, ipropRowPaddL), PN("trpaddt", 0, ipropRowPaddT),
    PN("trpaddr", 0, ipropRowPaddR), PN("trpaddb", 0, ipropRowPaddB),
    PN("trpaddfl", 0, ipropRowPaddFL), PN("trpaddft", 0, ipropRowPaddFT),
    PN("trpaddfr", 0, ipropRowPaddFR), PN("trpaddfb", 0, ipropRowPaddFB),
    PN("trspdl", 0, ipropRowSpcL), PN("trspdt", 0, ipropRowSpcT),
    PN("trspdr", 0, ipropRowSpcR), PN("trspdb", 0, ipropRowSpcB),
    PN("trspdfl", 0, ipropRowSpcFL), PN("trspdft", 0, ipropRowSpcFT),
    PN("trspdfr", 0, ipropRowSpcFR), PN("trspdfb", 0, ipropRowSpcFB),
    PN("clpadl", 0, ipropCellPaddL), PN("clpadt", 0, ipropCellPaddT), PN("clpadr", 0, ipropCellPaddR),
    PN("clpadb", 0, ipropCellPaddB), PN("clpadfl", 0, ipropCellPaddFL), PN("clpadft", 0, ipropCellPaddFT),
    PN("clpadfr", 0, ipropCellPaddFR), PN("clpadfb", 0, ipropCellPaddFB),
    PN("cellx", 0, ipropCellX),
    FN("clvmgf", 1, ipropCellVMerge), FN("clvmrg", 2, ipropCellVMerge),
    FN("clmgf", 1, ipropCellHMerge), FN("clmrg", 2, ipropCellHMerge),
    FN("cltxtbrl", 1, ipropCellTextFlow), FN("cltxbtlr", 2, ipropCellTextFlow),
    PN("clwWidth", 0, ipropCellBestWidth), PN("clftsWidth", 0, ipropCellWidthType),
    PN("clcbpat", 0, ipropCellColor), PN("clcbpatraw", 0, ipropCellColorRaw),
    PN("clcfpat", int64_t(0xFF000000u), ipropCellForeColor), PN("clshdng", 0, ipropCellShading),
    FN("clvertalt", 0, ipropCellVAlign), FN("clvertalc", 2, ipropCellVAlign),
    FN("clvertalb", 1, ipropCellVAlign), PA("absnoovrlp", 0, ipropNoTableEv),
    PN("rodovudacbw", 0, ipropRVCellBestWidth), PN("rodovudacbh", 0, ipropRVCellBestHeight),
    PN("rodovudatbw", 0, ipropRVTableBestWidth), PN("rodovudacbwtw", 0, ipropRVCellBestWidthTw),
    PN("rodovudacbhtw", 0, ipropRVCellBestHeightTw),
    PN("rodovudatbwtw", 0, ipropRVTableBestWidthTw),
    // HTML in RTF, attachments
    PN("fromhtml", 0, ipropFromHTML), FN("fromtext", 1, ipropFromText),
    PN("htmlrtf", 1, ipropHTMLRTF), PN("objattph", 0, ipropObjAttPH),
    // colour table
    PN("red", 0, ipropRed), PN("green", 0, ipropGreen), PN("blue", 0, ipropBlue),
    // pictures
    PN("picw", 0, ipropPicW), PN("pich", 0, ipropPicH), PN("picwgoal", 0, ipropPicWGoal),
    PN("pichgoal", 0, ipropPicHGoal), PN("picscalex", 100, ipropPicScaleX),
    PN("picscaley", 100, ipropPicScaleY), PN("wbmwidthbytes", 0, ipropWBMWidthBytes),
    PN("wbmbitspixel", 1, ipropWBMBitsPixel), PN("wbmplanes", 1, ipropWBMPlanes),
    PN("emfblip", 0, ipropEmfBlip), PN("pngblip", 0, ipropPngBlip),
    PN("jpegblip", 0, ipropJpegBlip), PN("macpict", 0, ipropMacPict),
    PN("pmmetafile", 0, ipropPmMetafile), PN("dibitmap", 0, ipropDIBitmap),
    PN("wbitmap", 0, ipropWBitmap), PN("wmetafile", 1, ipropWMetafile),
    PN("picbmp", 1, ipropPicBmp),
    // drawing shapes
    PN("shpleft", 0, ipropShpLeft), PN("shptop", 0, ipropShpTop), PN("shpright", 0, ipropShpRight),
    PN("shpbottom", 0, ipropShpBottom), FN("shpbxmargin", 0, ipropShpRelH), FN("shpbxpage", 1, ipropShpRelH),
    FN("shpbxcolumn", 2, ipropShpRelH), FN("shpbxignore", -1, ipropShpRelH),
    // objects
    PN("objemb", 0, ipropObjEmb), PN("objlink", 0, ipropObjLink),
    PN("objautlink", 0, ipropObjAutLink), PN("objsub", 0, ipropObjSub),
    PN("objpub", 0, ipropObjPub), PN("objicemb", 0, ipropObjICEmb),
    PN("objhtml", 0, ipropObjHTML), PN("objocx", 0, ipropObjOCX),
    PN("objw", 0, ipropObjW), PN("objh", 0, ipropObjH),
    // legacy paragraph numbering ("pnuld" is present twice)
    PN("pnseclvl", 1, ipropPNSecLvl), PN("pnlvl", 1, ipropPnLevel),
    FN("pnlvlbody", 10, ipropPnLevel), FN("pnlvlblt", 11, ipropPnLevel),
    PN("pnhang", 1, ipropPnHang),
    FN("pndec", 1, ipropPnType), FN("pnlcltr", 3, ipropPnType), FN("pnucltr", 4, ipropPnType),
    FN("pnlcrm", 5, ipropPnType), FN("pnucrm", 6, ipropPnType),
    PN("pnb", 1, ipropPnBold), PN("pni", 1, ipropPnItalic), PN("pnstrike", 1, ipropPnStrike),
    PN("pnul", 1, ipropPnUnderline), PN("pnuld", 1, ipropPnUnderline),
    PN("pnuld", 1, ipropPnUnderline), PN("pnuldb", 1, ipropPnUnderline),
    PN("pnuldash", 1, ipropPnUnderline), PN("pnuldashd", 1, ipropPnUnderline),
    PN("pnuldashdd", 1, ipropPnUnderline), PN("pnulhair", 1, ipropPnUnderline),
    PN("pnulth", 1, ipropPnUnderline), PN("pnulw", 1, ipropPnUnderline),
    PN("pnulwave", 1, ipropPnUnderline), FN("pnulnone", 0, ipropPnUnderline),
    PN("pncf", 0, ipropPnColor), PN("pnf", 0, ipropPnFont), PN("pnfs", 0, ipropPnFontSize),
    PN("pnindent", 0, ipropPnIndent), PN("pnsp", 0, ipropPnSpace),
    FN("pnql", 0, ipropPnAlign), FN("pnqr", 1, ipropPnAlign), FN("pnqc", 2, ipropPnAlign),
    PN("pnstart", 1, ipropPnStart),
    // lists and list overrides
    PN("listid", 0, ipropListId), PN("listsimple", 1, ipropListSimple),
    PN("levelstartat", 1, ipropLevelStartAt), PN("levelnfc", 0, ipropLevelNfc),
    PN("leveljc", 0, ipropLevelJc), PN("levelold", 1, ipropLevelOld),
    PN("levelindent", 0, ipropLevelIndent), PN("levelspace", 0, ipropLevelSpace),
    PN("levelfollow", 0, ipropLevelFollow), PN("levellegal", 1, ipropLevelLegal),
    PN("levelnorestart", 1, ipropLevelNoRestart), PN("listoverridecount", 0, ipropLOCount),
    PN("listoverrideformat", 0, ipropLOFormat), PN("listoverridestartat", 0, ipropLOStartAt),
};

#undef CH
#undef WC
#undef DS
#undef SP
#undef PC
#undef FC
#undef PA
#undef FA
#undef PB
#undef FB
#undef PN
#undef FN

std::array<TRVRTFsymbol, RVRTFSymbolCount> SortedSymbols;
// Keyword -> index in SortedSymbols (the first of equal keywords).
std::unordered_map<std::string_view, Integer> KeywordIndex;
std::once_flag SymbolsSorted;

}  // namespace

void RVPrepareRTFSymbols() {
    std::call_once(SymbolsSorted, [] {
        std::copy(std::begin(RTFSymbols), std::end(RTFSymbols), SortedSymbols.begin());
        // Byte order of the keywords (string_view compares chars as unsigned via char_traits).
        std::stable_sort(SortedSymbols.begin(), SortedSymbols.end(),
            [](const TRVRTFsymbol& A, const TRVRTFsymbol& B) { return A.Keyword < B.Keyword; });
        KeywordIndex.reserve(RVRTFSymbolCount * 2);
        for (Integer i = 0; i < RVRTFSymbolCount; ++i) KeywordIndex.try_emplace(SortedSymbols[i].Keyword, i);
    });
}

const TRVRTFsymbol* RVGetRTFSymbols() {
    RVPrepareRTFSymbols();
    return SortedSymbols.data();
}

Integer RVFindRTFKeyword(std::string_view Keyword) {
    RVPrepareRTFSymbols();
    auto It = KeywordIndex.find(Keyword);
    return It == KeywordIndex.end() ? -1 : It->second;
}

// ================================================================ colours and code pages

TRVColor RVGetHighlightColor(Integer Index) {
    static constexpr TRVColor Colors[16] = {
        0xFF000000, 0xFF0000FF, 0xFF00FFFF, 0xFF00FF00, 0xFFFF00FF, 0xFFFF0000, 0xFFFFFF00,
        0xFFFFFFFF, 0xFF000080, 0xFF008080, 0xFF008000, 0xFF800080, 0xFF800000, 0xFF808000,
        0xFF808080, 0xFFC0C0C0};
    if (Index < 1 || Index > 16) return 0;
    return Colors[Index - 1];
}

const Byte RVConvertPC437ToAnsiA[128] = {
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x3F, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0x3F, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0x3F, 0x3F, 0x3F, 0x7C, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x7C, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
    0x2B, 0x2B, 0x2B, 0x2B, 0x2D, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2D, 0x2B, 0x2B,
    0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0xDF, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
    0x3F, 0xB1, 0x3F, 0x3F, 0x3F, 0x3F, 0xF7, 0x3F, 0xB0, 0xB7, 0xB7, 0x3F, 0x6E, 0xB2, 0x3F, 0xA0};

const Byte RVConvertMacToAnsiA[128] = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0x3F, 0xC6, 0xD8,
    0x3F, 0xB1, 0x3F, 0x3F, 0xA5, 0xB5, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0xAA, 0xBA, 0x3F, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0x3F, 0x83, 0x3F, 0x3F, 0xAB, 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,
    0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0x3F, 0xFF, 0x9F, 0x2F, 0x80, 0x8B, 0x9B, 0x3F, 0x3F,
    0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0x3F, 0xD2, 0xDA, 0xDB, 0xD9, 0x49, 0x88, 0x98, 0xAF, 0x3F, 0xB7, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};

void RVConvertAnsiByTable(TRVAnsiString& S, const Byte (&Table)[128]) {
    for (char& C : S) {
        Byte B = static_cast<Byte>(C);
        if (B >= 0x80) C = static_cast<char>(Table[B - 0x80]);
    }
}

// ================================================================ the reader


namespace {

// Raised when the parser asks for a byte past the end of the input; the read ends with
// rtf_ec_Exception.
struct ERTFReadPastEnd : rtl::TInputCheckError {};

constexpr Integer InputBufferSize = 4096;
constexpr Integer ProgressRefills = 500;
constexpr Int64 ProgressMinSize = 20480;
// Field instructions longer than this are cut: real codes are short, and every group inside a
// field copies the code.
constexpr size_t MaxFieldCodeLength = 16384;
// Font, style and bookmark names and the information texts are cut at this length.
constexpr size_t MaxCollectedLength = 1 << 20;

// Appends to a text of a record in place. The records' setters take a whole new text, and a file
// can add to the same text a character or a group at a time: copying it every time would make
// reading quadratic in the text's length. (The records are not const; only their getters are.)
template <class T>
void AppendInPlace(const T& Text, const T& Addition) {
    const_cast<T&>(Text) += Addition;
}

// 8-bit text of a document to UTF-16. ASCII is the same in every code page a document can
// declare except the two UTF-16 pages, and names and instructions are mostly ASCII and come in
// small pieces: those skip the code-page converter.
TRVUnicodeString DecodeBytes(TRVCodePage CodePage, const TRVAnsiString& S) {
    if (CodePage != 1200 && CodePage != 1201 &&
        std::all_of(S.begin(), S.end(), [](char C) { return static_cast<Byte>(C) < 0x80; }))
        return TRVUnicodeString(S.begin(), S.end());
    return RVAnsiToUnicode(CodePage, S);
}

inline bool IsLetter(Byte C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
inline bool IsDigit(Byte C) { return C >= '0' && C <= '9'; }
inline Integer HexValue(Byte C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
}

const TRVUpdateMarkerParts AllMarkerParts = {rtf_ump_Indents, rtf_ump_FontName, rtf_ump_FontSize,
    rtf_ump_Color, rtf_ump_Bold, rtf_ump_Italic, rtf_ump_Underline, rtf_ump_StrikeOut};

}  // namespace

// ---------------------------------------------------------------- lifetime

TRVRTFReader::TRVRTFReader(rtl::TComponent* AOwner)
    : TCustomRVMSWordReader(AOwner),
      FFontTable(std::make_unique<TRVRTFFontList>()),
      FColorTable(std::make_unique<TRVRTFColorList>()),
      FRTFState(std::make_unique<TRVRTFReaderState>()) {
    RVPrepareRTFSymbols();
}

TRVRTFReader::~TRVRTFReader() = default;

TRVRTFCharProperties* TRVRTFReader::CurCharProps() { return FRTFState->CharProps(); }
TRVRTFParaProperties* TRVRTFReader::CurParaProps() { return FRTFState->ParaProps(); }
TRVRTFRowProperties* TRVRTFReader::CurRowProps() { return FRTFState->RowProps(); }
TRVRTFSectionProperties* TRVRTFReader::CurSectProps() { return FRTFState->SectProps(); }

void TRVRTFReader::Clear() {
    TCustomRVMSWordReader::Clear();
    RVPrepareRTFSymbols();
    ClearTmpString();
    FFontTable->Clear();
    FFontIndexByNumber.clear();
    FStyleIndexByNumber.clear();
    FStylesHaveCSFont = false;
    FListOverrideByNumber.clear();
    FColorTable->Clear();
    FSaveList.clear();
    FSaveInfo.clear();
    FSavedBytes = 0;
    FRTFState->Reset();
    FRTFState->rds = rdsNorm;
    FRTFState->ris = risNorm;
    FText.clear();
    FTextW.clear();
    FFieldResultText.clear();
    FPosition = FPositionBeforeHF = rtf_ts_NewPara;
    FUseLastChar = false;
    FPicture.reset();
    FObject.reset();
    FMarkerProps.reset();
    FCodePage = FDefCodePage;
    FFieldCodePage = FDefCodePage;
    FSkipNext = 0;
    FGroup = 0;
    FBin = 0;
    FHexDigits = 0;
    FCurrentNestingLevel = 0;
    FRootCellIndex = 0;
    FForceEvenEmptyNewLine = false;
    FShpPictInserted = false;
    FObjectInserted = false;
    FObjectGroup = 0;
    FObjectResultRead = false;
    FInShape = false;
    FShapeGroup = 0;
    FShape = TShape();
    FAfterTableRow = false;
    FSpltPgPar = false;
    FSkipDestIfUnk = false;
    if (FPixelsPerInch == 0) FPixelsPerInch = 96;
}

// ---------------------------------------------------------------- reading

bool TRVRTFReader::ReadFromFile(const String& AFileName) {
    FErrorCode = rtf_ec_FileOpenError;
    std::unique_ptr<rtl::TFileStream> Stream;
    try {
        Stream = std::make_unique<rtl::TFileStream>(AFileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
    return ReadFromStream(Stream.get());
}

bool TRVRTFReader::ReadFromStream(rtl::TStream* AStream) {
    try {
        FStream = AStream;
        FStreamInitialPosition = AStream->Position();
        FStreamSize = AStream->Size();
        Clear();
        FInputString.assign(InputBufferSize, 0);
        FInputStringLength = 0;
        FInputStringIndex = 0;
        FBufferStartOffset = 0;
        FListTextScanEnd = 0;
        FCallProgress = FStreamSize - FStreamInitialPosition > ProgressMinSize && OnProgress != nullptr;
        FProgress = 0;
        FProgressCounter = ProgressRefills;
        if (FCallProgress) OnProgress(this, rvprtfprStarting, 0);
        try {
            FErrorCode = ParseRTF();
        } catch (...) {
            rtl::InputFailureOnly();
            FErrorCode = rtf_ec_Exception;
        }
        std::vector<Byte>().swap(FInputString);
        FInputStringLength = 0;
        FInputStringIndex = 0;
        if (FCallProgress) OnProgress(this, rvprtfprEnding, 0);
    } catch (...) {
        rtl::InputFailureOnly();
        FErrorCode = rtf_ec_Exception;
    }
    FStream = nullptr;
    return FErrorCode == rtf_ec_OK;
}

void TRVRTFReader::CheckProgress() {
    if (--FProgressCounter > 0) return;
    FProgressCounter = ProgressRefills;
    Int64 Total = FStreamSize - FStreamInitialPosition;
    if (Total <= 0) return;
    Int64 Done = FStream->Position() - FStreamInitialPosition;
    // Rounded half away from zero (Done is not negative).
    Integer Percent = static_cast<Integer>((Done * 200 + Total) / (Total * 2));
    if (Percent != FProgress) {
        FProgress = Percent;
        OnProgress(this, rvprtfprRunning, static_cast<Byte>(std::clamp(Percent, 0, 100)));
    }
}

bool TRVRTFReader::FillBuffer() {
    if (FCallProgress) CheckProgress();
    Integer N = FStream->Read(FInputString.data(), InputBufferSize);
    if (N <= 0) return false;
    FBufferStartOffset += FInputStringLength;
    FInputStringLength = N;
    FInputStringIndex = 0;
    return true;
}

bool TRVRTFReader::GetChar(Byte& C) {
    if (FUseLastChar) {
        FUseLastChar = false;
        C = FLastChar;
        return true;
    }
    if (FInputStringIndex >= FInputStringLength && !FillBuffer()) return false;
    C = FInputString[FInputStringIndex++];
    FLastChar = C;
    return true;
}

Byte TRVRTFReader::GetCharOrFail() {
    Byte C;
    if (!GetChar(C)) throw ERTFReadPastEnd();
    return C;
}

bool TRVRTFReader::IsEndOfInput() {
    if (FUseLastChar || FInputStringIndex < FInputStringLength) return false;
    return FStream->Position() >= FStreamSize;
}

Integer TRVRTFReader::EnsureLookahead(Integer N) {
    Integer Avail = FInputStringLength - FInputStringIndex;
    if (Avail >= N) return Avail;
    // The unread bytes move to the front; more are read behind them.
    if (FInputStringIndex > 0) {
        std::memmove(FInputString.data(), FInputString.data() + FInputStringIndex, static_cast<size_t>(Avail));
        FBufferStartOffset += FInputStringIndex;
        FInputStringIndex = 0;
        FInputStringLength = Avail;
    }
    if (Integer(FInputString.size()) < N) FInputString.resize(static_cast<size_t>(N));
    while (FInputStringLength < N) {
        Integer Got = FStream->Read(FInputString.data() + FInputStringLength, N - FInputStringLength);
        if (Got <= 0) break;
        FInputStringLength += Got;
    }
    return FInputStringLength - FInputStringIndex;
}

namespace {
// How far a \listtext group is looked into for a paragraph end.
constexpr Integer ListTextLookahead = 65536;
bool IsAsciiDigit(Byte C) { return C >= '0' && C <= '9'; }
}  // namespace

bool TRVRTFReader::ListTextHoldsParagraph() {
    // A \listtext inside one already looked into is not looked into again: the look stays
    // linear in the input.
    const Int64 Here = FBufferStartOffset + FInputStringIndex - (FUseLastChar ? 1 : 0);
    if (Here < FListTextScanEnd) return false;
    // Byte K of the look (the character given back to the input first); the buffer grows as
    // the look needs, up to its bound.
    const size_t Pre = FUseLastChar ? 1 : 0;
    size_t Count = Pre + static_cast<size_t>(EnsureLookahead(4096));
    auto At = [&](size_t K) -> Byte {
        return K < Pre ? FLastChar : FInputString[static_cast<size_t>(FInputStringIndex) + K - Pre];
    };
    auto Has = [&](size_t K) {
        while (K >= Count && Count < size_t(ListTextLookahead)) {
            const size_t Before = Count;
            Count = Pre + static_cast<size_t>(EnsureLookahead(static_cast<Integer>(
                std::min<size_t>(2 * (Count - Pre) + 4096, size_t(ListTextLookahead)))));
            if (Count == Before) break;
        }
        return K < Count;
    };
    Integer Depth = 1;
    bool Found = false;
    size_t I = 0;
    while (Depth > 0 && Has(I)) {
        const Byte C = At(I++);
        if (C == '{') {
            ++Depth;
        } else if (C == '}') {
            --Depth;
        } else if (C == '\\' && Has(I)) {
            if (!RVIsAsciiLetter(At(I))) {
                ++I;  // an escaped character (\{, \}, \\, \' and the like)
                continue;
            }
            char Word[4] = {0, 0, 0, 0};
            size_t Length = 0;
            while (Has(I) && RVIsAsciiLetter(At(I))) {
                if (Length < 3) Word[Length] = static_cast<char>(At(I));
                ++Length;
                ++I;
            }
            Int64 Param = 0;
            bool HasParam = false;
            if (Has(I) && At(I) == '-') ++I;
            while (Has(I) && IsAsciiDigit(At(I))) {
                if (Param < 100000000) Param = Param * 10 + (At(I) - '0');
                HasParam = true;
                ++I;
            }
            if (Has(I) && At(I) == ' ') ++I;
            if (Length == 3 && std::strcmp(Word, "par") == 0) Found = true;
            // Binary data may hold braces and backslashes of its own.
            if (Length == 3 && std::strcmp(Word, "bin") == 0 && HasParam) I += static_cast<size_t>(Param);
        }
    }
    FListTextScanEnd = Here + static_cast<Int64>(std::min(I, Count));
    // A group that does not close within the look is a marker text, as usual.
    return Found && Depth == 0;
}

Int64 TRVRTFReader::BytesRemaining() {
    Int64 N = (FUseLastChar ? 1 : 0) + (FInputStringLength - FInputStringIndex);
    Int64 Rest = FStreamSize - FStream->Position();
    return N + std::max<Int64>(Rest, 0);
}

// ---------------------------------------------------------------- the main loop

namespace {

// Bytes of document text that go to the pending text one by one with no other effect: not a
// brace, a backslash, a line break, a tab (a run of its own with TabAsSeparateChar) or 0 (a
// flush).
const std::array<bool, 256> PlainTextBytes = [] {
    std::array<bool, 256> T{};
    T.fill(true);
    for (Byte B : {Byte('\\'), Byte('{'), Byte('}'), Byte(10), Byte(13), Byte(9), Byte(0)}) T[B] = false;
    return T;
}();

}  // namespace

// After a plain byte of document text: the plain bytes that follow it in the buffer are taken as
// a whole. Byte by byte, each would see the same table level, hidden state and empty Unicode
// text as the first one, so the result is the same.
void TRVRTFReader::ReadTextRun() {
    if (FUseLastChar || !FTextW.empty()) return;
    TRVRTFReaderState* State = FRTFState.get();
    bool Skip = (SkipHiddenText() && State->CharProps()->Hidden()) || State->CharProps()->Deleted() ||
                (FHTMLDeEncapsulation && State->NoHTMLOutput());
    const Byte* Start = FInputString.data() + FInputStringIndex;
    const Byte* End = FInputString.data() + FInputStringLength;
    const Byte* P = Start;
    while (P < End && PlainTextBytes[*P]) ++P;
    if (P == Start) return;
    if (!Skip) FText.append(reinterpret_cast<const char*>(Start), size_t(P - Start));
    FInputStringIndex += Integer(P - Start);
    FLastChar = P[-1];
}

TRVRTFErrorCode TRVRTFReader::ParseRTF() {
    for (;;) {
        if (IsEndOfInput()) break;
        Byte C = GetCharOrFail();
        TRVRTFErrorCode ec = rtf_ec_OK;
        TRVRTFReaderState* State = FRTFState.get();
        if (State->ris == risBin) {
            // Braces and backslashes are data here.
            ec = ParseChar(C);
        } else if (C == 13 || C == 10) {
            continue;
        } else if (C == '\\') {
            ec = ParseRTFKeyword();
        } else if (C == '{') {
            FSkipNext = 0;
            ec = PushRTFState();
        } else if (C == '}') {
            FSkipNext = 0;
            ec = PopRTFState();
            if (ec == rtf_ec_OK && FGroup == 0) break;  // nothing after the outermost group is read
        } else if (State->ris == risNorm) {
            if (FSkipNext > 0) {
                --FSkipNext;
            } else {
                ec = ParseChar(C);
                if (ec == rtf_ec_OK && (State->rds == rdsNorm || State->rds == rdsHTMLTag) && PlainTextBytes[C])
                    ReadTextRun();
            }
        } else if (State->ris == risHex) {
            Integer V = HexValue(C);
            if (V < 0) return rtf_ec_InvalidHex;
            if (FHexDigits == 0) {
                FHexValue = V;
                FHexDigits = 1;
            } else {
                Byte B = static_cast<Byte>(FHexValue * 16 + V);
                FHexDigits = 0;
                State->ris = risNorm;
                if (FSkipNext > 0)
                    --FSkipNext;
                else
                    ec = ParseChar(B);
            }
        } else {
            ec = rtf_ec_Assertion;
        }
        if (ec != rtf_ec_OK) return ec;
    }
    // The end of the input, or of the outermost group.
    DoUpdateMarker();
    for (Integer i = FCurrentNestingLevel; i > 0; --i) DoTable(rvf_tbl_TableForcedEnd, false);
    FCurrentNestingLevel = 0;
    FColorTable->DeleteLast();  // the pending entry
    if (FGroup > 0) return rtf_ec_UnmatchedBrace;
    if (!FText.empty() || !FTextW.empty()) return PrintChar(0, false, false);
    return rtf_ec_OK;
}

// About how much memory a copy of the state takes.
Int64 TRVRTFReader::EstimatedStateBytes(TRVRTFReaderState* State) {
    Int64 Bytes = 2048 + Int64(State->FieldCode().size()) * 2;
    if (TRVRTFTabList* Tabs = State->ParaProps()->FindTabs()) Bytes += Int64(Tabs->Count()) * 64;
    if (TRVRTFRowProperties* Row = State->FindRowProps()) Bytes += Int64(Row->CellProps()->Count()) * 512;
    return Bytes;
}

TRVRTFErrorCode TRVRTFReader::PushRTFState() {
    if (FGroup >= MaxGroupDepth) return rtf_ec_StackOverflow;
    if (FRTFState->rds == rdsFldInst) FlushFieldCode();  // the inner group starts with the whole code
    FlushNumberingText();
    try {
        std::unique_ptr<TRVRTFReaderState> Saved;
        if (!FFreeStates.empty()) {
            Saved = std::move(FFreeStates.back());
            FFreeStates.pop_back();
        } else {
            Saved = std::make_unique<TRVRTFReaderState>();
        }
        // The copies of the stack together stay within MaxSavedStateBytes: a row definition,
        // tab list or field code made large once would otherwise be copied by every group.
        Int64 Bytes = EstimatedStateBytes(FRTFState.get());
        if (FSavedBytes + Bytes > MaxSavedStateBytes) return rtf_ec_StackOverflow;
        Saved->Assign(FRTFState.get());
        // Where the innermost saved state outside \upr, and with a hyperlink or merge-field
        // code, is: saved states do not change while they are saved, so these stay true and
        // the look-ups need not walk the stack.
        TSavedInfo Info{-1, -1, -1, 0};
        if (!FSaveInfo.empty()) Info = FSaveInfo.back();
        Info.Bytes = Bytes;
        FSavedBytes += Bytes;
        Integer Index = Integer(FSaveList.size());
        if (Saved->rds != rdsUpr) Info.NonUpr = Index;
        if (!Saved->FieldCode().empty()) {
            String Code = rtl::Trim(Saved->FieldCode());
            if (IsHyperlinkField(Code)) Info.Hyperlink = Index;
            if (IsMergeField(Code)) Info.MergeField = Index;
        }
        FSaveInfo.push_back(Info);
        FSaveList.push_back(std::move(Saved));
    } catch (const std::bad_alloc&) {
        return rtf_ec_StackOverflow;
    }
    FRTFState->ris = risNorm;
    ++FGroup;
    if (FRTFState->rds == rdsStyleSheet) {
        if (RVRTFStyleSheet()->Count() >= MaxStyles) {  // beyond any real style sheet
            FRTFState->rds = rdsSkip;
            return rtf_ec_OK;
        }
        RVRTFStyleSheet()->AddEntry(0);
        NoteStyleEntryNumber(RVRTFStyleSheet()->Count() - 1, -1, 0);
        FRTFState->rds = rdsStyleSheetEntry;
        ClearTmpString();
    }
    return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::PopRTFState() {
    // 1
    if (FSaveList.empty()) return rtf_ec_StackUnderflow;
    TRVRTFReaderState* S = FSaveList.back().get();
    TRVRTFReaderState* C = FRTFState.get();
    TRVRTFErrorCode ec;
    if (C->rds == rdsFldInst) FlushFieldCode();
    FlushNumberingText();
    // 2. a style-sheet entry closes: it takes the properties read in it
    if (C->rds == rdsStyleSheetEntry && S->rds == rdsStyleSheet && RVRTFStyleSheet()->Count() > 0)
        RVRTFStyleSheet()->Items(RVRTFStyleSheet()->Count() - 1)->AssignFromState(C);
    // 3. field instructions close
    if (C->rds == rdsFldInst) {
        String Code = rtl::Trim(C->FieldCode());
        if (S->rds == rdsFldInst || IsHyperlinkField(Code) || IsMergeField(Code))
            S->SetFieldCode(C->FieldCode());
        S->FFieldInserted = C->FFieldInserted;
    }
    // 4. pending text at the end of a group of document text
    if (C->rds == rdsNorm || C->rds == rdsHTMLTag) {
        if (C->FInNote && !S->FInNote) {
            ec = PrintChar(13, false, false);
            if (ec != rtf_ec_OK) return ec;
            FPosition = rtf_ts_ContinuePara;
        } else if (FProcessFinalPar && FGroup == 1) {
            ec = PrintChar(13, false, false);
            if (ec != rtf_ec_OK) return ec;
        } else {
            ec = PrintChar(0, false, false);
            if (ec != rtf_ec_OK) return ec;
        }
    }
    // 5. the outermost group closes
    if (FGroup == 1) {
        DoUpdateMarker();
        if (OnEndParsing) OnEndParsing(this);
    }
    // 6
    if (S->rds != C->rds) {
        ec = EndGroupAction(C->rds, S);
        if (ec != rtf_ec_OK) return ec;
    }
    // 7. a header or footer closes
    if (C->FHFType != rtf_hf_MainText && S->FHFType != C->FHFType && OnHeaderFooter) {
        EndTables();
        bool Supported = true;
        OnHeaderFooter(this, C->FHFType, false, Supported);
        FPosition = FPositionBeforeHF;
    }
    // 8. field flags travel outwards
    if (C->rds == rdsFldInst) {
        S->FFieldInserted = C->FFieldInserted;
        S->FFieldNeedCollectText = C->FFieldNeedCollectText;
        if (C->FFieldNeedCollectText) S->SetFieldCode(C->FieldCode());
    }
    if (S->rds == rdsFldInst || (S->rds == rdsFldTextFromResult && C->rds == rdsFldTextFromResult))
        S->SaveFieldTextCharPropsFrom(C->FFieldTextCharProps.get());
    // 9. restore
    bool NoteEnded = C->FInNote && !S->FInNote;
    bool PNClosed = C->rds == rdsPN && S->rds != rdsPN;
    C->Assign(S);
    // 10
    if (NoteEnded) {
        ForceEndTables();
        if (OnNote) OnNote(this, rtf_ne_End, FPosition);
    }
    // 11. a \pn group numbers the paragraph it stands in
    if (PNClosed && FMarkerProps) {
        CurParaProps()->MarkerProps()->Assign(FMarkerProps.get());
        FMarkerProps.reset();
    }
    // 12
    FFreeStates.push_back(std::move(FSaveList.back()));
    FSaveList.pop_back();
    FSavedBytes -= FSaveInfo.back().Bytes;
    FSaveInfo.pop_back();
    if (FFreeStates.size() > 64) FFreeStates.pop_back();
    // 13. the group of a shape or of an embedded object closes
    if (FInShape && FGroup == FShapeGroup) EndShape();
    if (FObjectGroup > 0 && FGroup == FObjectGroup) EndObjectGroup();
    --FGroup;
    return rtf_ec_OK;
}

// ---------------------------------------------------------------- control words

TRVRTFErrorCode TRVRTFReader::ParseRTFKeyword() {
    FParam = 0;
    if (IsEndOfInput()) return rtf_ec_EndOfFile;
    Byte C = GetCharOrFail();
    if (!IsLetter(C)) {
        // a control symbol
        return TranslateKeyword(TRVAnsiString(1, static_cast<char>(C)), 0, false);
    }
    // Letters: running out right after the first one asks for a byte past the end. Letters
    // beyond MaxKeywordLength are read and dropped, so an endless word costs no memory.
    TRVAnsiString Keyword;
    Keyword += static_cast<char>(C);
    C = GetCharOrFail();
    while (IsLetter(C) && !IsEndOfInput()) {
        if (static_cast<Integer>(Keyword.size()) < MaxKeywordLength) Keyword += static_cast<char>(C);
        C = GetCharOrFail();
    }
    bool Negative = false, HasParam = false;
    if (C == '-') {
        Negative = true;
        C = GetCharOrFail();
    }
    if (IsDigit(C)) {
        // The value is 0 when it does not fit in 32 bits; the remaining digits are still read.
        int64_t Value = C - '0';
        bool Overflow = false;
        C = GetCharOrFail();
        while (IsDigit(C) && !IsEndOfInput()) {
            if (!Overflow) {
                Value = Value * 10 + (C - '0');
                if (Value > INT32_MAX) Overflow = true;
            }
            C = GetCharOrFail();
        }
        HasParam = true;
        FParam = Overflow ? 0 : static_cast<Integer>(Negative ? -Value : Value);
    }
    // A space delimiter belongs to the word; any other byte is read again.
    if (C != ' ') UngetChar();
    return TranslateKeyword(Keyword, FParam, HasParam);
}

TRVRTFErrorCode TRVRTFReader::ParseSpecialKeyword(Integer Index) {
    TRTFrds rds = FRTFState->rds;
    if ((rds == rdsSkip || rds == rdsUpr) && Index != ipfnBin) return rtf_ec_OK;
    switch (Index) {
    case ipfnBin:
        if (FParam > 0) {
            // Never more than what is left of the input: the data are read as they come.
            Int64 Left = BytesRemaining();
            Integer N = static_cast<Integer>(std::min<Int64>(FParam, Left));
            if (N > 0) {
                FRTFState->ris = risBin;
                FBin = N;
            }
        }
        return rtf_ec_OK;
    case ipfnHex:
        FRTFState->ris = risHex;
        FHexDigits = 0;
        return rtf_ec_OK;
    case ipfnSkipDest:
        FSkipDestIfUnk = true;
        return rtf_ec_OK;
    default: return rtf_ec_BadTable;
    }
}

TRVRTFErrorCode TRVRTFReader::TranslateKeyword(const TRVAnsiString& Keyword, Integer Param, bool fParam) {
    TRVRTFErrorCode ec;
    // 1. the application may translate the word
    if (OnTranslateKeyword) {
        TRVAnsiString Text;
        bool DoDefault = true;
        OnTranslateKeyword(this, Keyword, Param, fParam, Text, DoDefault);
        for (char Ch : Text) {
            ec = ParseChar(static_cast<Byte>(Ch));
            if (ec != rtf_ec_OK) return ec;
        }
        if (!DoDefault) return rtf_ec_OK;
    }
    FParam = Param;
    // 2. look it up
    Integer Index = RVFindRTFKeyword(Keyword);
    TRTFrds rds = FRTFState->rds;
    if (Index < 0) {
        // Unknown words are never an error.
        TRVRTFCharProperties* CP = CurCharProps();
        if ((rds == rdsNorm || rds == rdsFldInst || rds == rdsFldTextFromResult || rds == rdsHTMLTag) &&
            CP->CanParseKeyword(Keyword)) {
            if (rds == rdsNorm || rds == rdsHTMLTag) {
                ec = PrintChar(0, false, true);
                if (ec != rtf_ec_OK) return ec;
            }
            CurCharProps()->ParseKeyword(Keyword, Param, fParam);
        } else if (FSkipDestIfUnk) {
            FRTFState->rds = rdsSkip;
        }
        FSkipDestIfUnk = false;
        return rtf_ec_OK;
    }
    const TRVRTFsymbol& Sym = RVGetRTFSymbols()[Index];
    // 3
    if (Sym.Kwd != rtf_kwd_Dest) FSkipDestIfUnk = false;
    // 4. by kind
    switch (Sym.Kwd) {
    case rtf_kwd_Char:
        if (FSkipNext > 0) {  // fallback text of a Unicode character
            --FSkipNext;
            return rtf_ec_OK;
        }
        return ParseChar(static_cast<Byte>(Sym.Idx));
    case rtf_kwd_WideChar:
        if (FSkipNext > 0) {
            --FSkipNext;
            return rtf_ec_OK;
        }
        if (((rds == rdsNorm || rds == rdsHTMLTag) && OnNewUnicodeText) || rds == rdsFldInst ||
            rds == rdsFldTextFromResult)
            return ParseCharW(static_cast<Char>(Sym.DefValue));
        if (Sym.Idx != 0) return ParseChar(static_cast<Byte>(Sym.Idx));
        return rtf_ec_OK;
    case rtf_kwd_Dest:
        ec = rtf_ec_OK;
        if (!(FHTMLDeEncapsulation && FSkipDestIfUnk && Sym.Idx != idestHTMLTag))
            ec = ChangeDest(Sym.Idx, 0);
        FSkipDestIfUnk = false;
        return ec;
    case rtf_kwd_Prop: {
        Integer Value = (Sym.UseDef || !fParam) ? static_cast<Integer>(Sym.DefValue) : Param;
        if (rds == rdsNorm && (Sym.AffectTo == rtf_af_CharProp || Sym.AffectTo == rtf_af_BothProp)) {
            // Text read so far keeps the old character properties.
            ec = PrintChar(0, false, true);
            if (ec != rtf_ec_OK) return ec;
        }
        return ApplyPropChange(Sym.Idx, Value);
    }
    case rtf_kwd_Spec: return ParseSpecialKeyword(Sym.Idx);
    default: return rtf_ec_BadTable;
    }
}

// ---------------------------------------------------------------- destinations

TRVRTFErrorCode TRVRTFReader::ChangeDest(Integer DestCode, Integer /*Value*/) {
    TRVRTFReaderState* State = FRTFState.get();
    TRTFrds rds = State->rds;
    TRVRTFErrorCode ec;
    // Sticky destinations: nested groups stay in them.
    if (rds == rdsSkip || rds == rdsFldTextFromResult || rds == rdsHTMLTag) return rtf_ec_OK;
    // Inside \upr only \ud acts: it goes back to the destination outside \upr, so the Unicode
    // alternative is read and the other one skipped.
    if (rds == rdsUpr) {
        if (DestCode == idestUD && !FSaveInfo.empty() && FSaveInfo.back().NonUpr >= 0)
            State->rds = FSaveList[FSaveInfo.back().NonUpr]->rds;
        return rtf_ec_OK;
    }
    if (FHTMLDeEncapsulation && DestCode != idestFontTbl && DestCode != idestColorTbl &&
        DestCode != idestUpr && DestCode != idestHTMLTag)
        return rtf_ec_OK;
    if (rds >= rdsShp && rds <= rdsShpPib) return ChangeShapeDest(DestCode);
    switch (DestCode) {
    case idestFontTbl:
        State->rds = rdsFontTable;
        FFontTable->Clear();
        FFontIndexByNumber.clear();
        ClearTmpString();
        break;
    case idestColorTbl:
        if (FHTMLDeEncapsulation) {
            State->rds = rdsSkip;
            break;
        }
        State->rds = rdsColorTable;
        FColorTable->Clear();
        FColorTable->Add();
        break;
    case idestStyleSheet:
        // Read also without style templates: paragraphs take the complex-script font of their
        // style from it (TakeStyleComplexScriptFont).
        State->rds = rdsStyleSheet;
        StyleSheet()->Clear();
        FStyleIndexByNumber.clear();
        FStylesHaveCSFont = false;
        break;
    case idestInfo: State->rds = rdsInfo; break;
    case idestAuthor:
    case idestTitle:
    case idestDocComm:
        if (rds == rdsInfo) {
            State->rds = DestCode == idestAuthor ? rdsAuthor : DestCode == idestTitle ? rdsTitle : rdsDocComm;
            ClearTmpString();
        } else {
            State->rds = rdsSkip;
        }
        break;
    case idestPict:
        if (rds == rdsFldInst) {
            State->rds = rdsSkip;
            break;
        }
        if (FPicture) return rtf_ec_InvalidPicture;
        if (OnNewPicture) {
            FPicture = std::make_unique<TRVRTFPicture>();
            FPicture->SetShpPict(rds == rdsShpPict);
        }
        State->rds = rdsPict;
        FPicHexVal = 0;
        FPicHexStrt = true;
        break;
    case idestShpPict: State->rds = rds == rdsFldInst ? rdsSkip : rdsShpPict; break;
    case idestNonShpPict:
        State->rds = (FShpPictInserted || rds == rdsFldInst) ? rdsSkip : rdsNorm;
        break;
    case idestShp:
        // A shape of the document's text; one inside another (in its result) is left out.
        if (rds != rdsNorm || FInShape) {
            if (rds == rdsNorm) AddWarning(rtf_rw_ShapeDropped);
            State->rds = rdsSkip;
            break;
        }
        FInShape = true;
        FShapeGroup = FGroup;
        FShape = TShape();
        State->rds = rdsShp;
        break;
    case idestShpGrp:
    case idestDo:
        // Groups of shapes and old-style drawing objects are not read.
        if (rds == rdsNorm) AddWarning(rtf_rw_ShapeDropped);
        State->rds = rdsSkip;
        break;
    case idestObject:
        if (FObjectGroup == 0) {
            FObjectGroup = FGroup;
            FObjectResultRead = false;
            FObjectInserted = false;
        }
        if (OnNewObject) {
            FObject = std::make_unique<TRVRTFObject>();
            State->rds = rdsObject;
        } else {
            State->rds = rdsNorm;
        }
        break;
    case idestObjData:
        if (rds == rdsObject) {
            State->rds = rdsObjData;
            FObjectInserted = false;
            FPicHexVal = 0;
            FPicHexStrt = true;
        } else {
            State->rds = rdsSkip;
        }
        break;
    case idestResult:
        State->rds = FObjectInserted ? rdsSkip : rdsNorm;
        if (FObjectGroup > 0) FObjectResultRead = true;
        break;
    case idestBkmkStart:
        ec = PrintChar(0, false, true);
        if (ec != rtf_ec_OK) return ec;
        State->rds = rdsBmkStart;
        State->FBmkStartName.clear();
        ClearTmpString();
        break;
    case idestField:
        ec = PrintChar(0, true, true);
        if (ec != rtf_ec_OK) return ec;
        State->rds = rdsField;
        break;
    case idestFldInst:
        if (rds == rdsField) {
            State->SetFieldCode(String());
            State->FFieldInserted = false;
            State->FFieldPictureIncluded = false;
            State->FInvalidFieldPicture.reset();
            State->rds = rdsFldInst;
            ClearTmpString();
            FFieldCodePage = GetCurrentCodePage();
        }
        break;
    case idestFldRslt:
        if (State->FFieldInserted) {
            State->FFieldInserted = false;
            State->rds = rdsSkip;
        } else if (State->FFieldNeedCollectText) {
            State->FFieldNeedCollectText = false;
            State->rds = rdsFldTextFromResult;
            ClearTmpString();
        } else {
            State->rds = rdsNorm;
        }
        break;
    case idestHeader:
    case idestHeaderR: return EnterHeaderFooter(rtf_hf_Header);
    case idestFooter:
    case idestFooterR: return EnterHeaderFooter(rtf_hf_Footer);
    case idestHeaderL: return EnterHeaderFooter(rtf_hf_HeaderL);
    case idestFooterL: return EnterHeaderFooter(rtf_hf_FooterL);
    case idestHeaderF: return EnterHeaderFooter(rtf_hf_HeaderF);
    case idestFooterF: return EnterHeaderFooter(rtf_hf_FooterF);
    case idestFootnote: return EnterFootnote();
    case idestNestTableProps: State->rds = rdsNorm; break;
    case idestPN:
        State->rds = rdsPN;
        FMarkerProps = std::make_unique<TRVRTFMarkerProperties>();
        break;
    case idestPNTxtA:
    case idestPNTxtB:
        State->rds = rds == rdsPN ? (DestCode == idestPNTxtA ? rdsPNTextAfter : rdsPNTextBefore) : rdsSkip;
        ClearTmpString();
        break;
    case idestListTable:
    case idestList:
    case idestListName:
    case idestListLevel:
    case idestLevelText:
    case idestLevelNumbers:
    case idestListOverrideTable:
    case idestListOverride:
    case idestLFOLevel: return ChangeListDest(DestCode);
    case idestUpr: State->rds = rdsUpr; break;
    case idestUD: break;  // only inside \upr
    case idestHTMLTag: State->rds = FHTMLDeEncapsulation ? rdsHTMLTag : rdsSkip; break;
    case idestListText:
        // The marker text of a list paragraph, as other programs display it, is skipped; a group
        // that holds a whole paragraph is read as document text, so that its text is kept.
        if (rds != rdsNorm || !ListTextHoldsParagraph()) State->rds = rdsSkip;
        break;
    default: State->rds = rdsSkip; break;
    }
    return rtf_ec_OK;
}

// Destinations inside a drawing shape: its instance and result, the properties of its instance,
// their names and values, and the picture of its picture property ("pib"). Everything else in a
// shape (its text, further pictures such as a fill's) is skipped.
TRVRTFErrorCode TRVRTFReader::ChangeShapeDest(Integer DestCode) {
    TRVRTFReaderState* State = FRTFState.get();
    const TRTFrds rds = State->rds;
    TRTFrds New = rdsSkip;
    switch (DestCode) {
    case idestShpInst:
        if (rds == rdsShp) New = rdsShpInst;
        break;
    case idestShpRslt:
        // What other readers show in place of the shape: read when the shape's own picture did
        // not go into the document.
        if (rds == rdsShp && !FShape.PictureInserted) New = rdsNorm;
        break;
    case idestSP:
        if (rds == rdsShpInst) {
            New = rdsShpProp;
            FShape.PropName.clear();
        }
        break;
    case idestSN:
    case idestSV:
        if (rds != rdsShpProp) break;
        if (DestCode == idestSV && FShape.PropName == u"pib") {
            New = rdsShpPib;
            break;
        }
        New = DestCode == idestSN ? rdsShpPropName : rdsShpPropValue;
        ClearTmpString();
        break;
    case idestPict:
        // The shape's picture: one, read as a picture of the text.
        if (rds != rdsShpPib || FShape.HasPicture) break;
        if (FPicture) return rtf_ec_InvalidPicture;
        FShape.HasPicture = true;
        if (OnNewPicture) FPicture = std::make_unique<TRVRTFPicture>();
        New = rdsPict;
        FPicHexVal = 0;
        FPicHexStrt = true;
        break;
    case idestShp:
    case idestShpGrp:
    case idestDo:
        // A shape inside a shape's own description is not read.
        if (rds == rdsShp || rds == rdsShpInst) AddWarning(rtf_rw_ShapeDropped);
        break;
    default: break;
    }
    State->rds = New;
    return rtf_ec_OK;
}

// Headers and footers: only the first of each kind is offered to the builder.
TRVRTFErrorCode TRVRTFReader::EnterHeaderFooter(TRVRTFHeaderFooterType Kind) {
    TRVRTFReaderState* State = FRTFState.get();
    Integer Slot = Integer(Kind) - 1;
    if (FHFRead[Slot]) {
        State->rds = rdsSkip;
        return rtf_ec_OK;
    }
    FHFRead[Slot] = true;
    State->FHFType = Kind;
    if (!OnHeaderFooter) {
        State->rds = rdsSkip;
        return rtf_ec_OK;
    }
    bool Supported = true;
    OnHeaderFooter(this, Kind, true, Supported);
    if (!Supported) State->rds = rdsSkip;
    // The header's text begins a paragraph of its own document.
    FPositionBeforeHF = FPosition;
    FPosition = rtf_ts_NewPara;
    return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::EnterFootnote() {
    TRVRTFReaderState* State = FRTFState.get();
    if (!OnNote || State->FInNote || State->FHFType != rtf_hf_MainText) {
        State->rds = rdsSkip;
        return rtf_ec_OK;
    }
    TRVRTFErrorCode ec = PrintChar(0, false, true);
    if (ec != rtf_ec_OK) return ec;
    OnNote(this, rtf_ne_Start, FPosition);
    FPosition = rtf_ts_NewPara;
    State->rds = rdsNorm;
    State->SetFieldCode(String());
    State->ParaProps()->SetInTable(false);
    State->ParaProps()->SetNestingLevel(0);
    State->FInNote = true;
    FCurrentNestingLevel = 0;
    return rtf_ec_OK;
}

// The list destinations (list table, lists, levels, overrides).
TRVRTFErrorCode TRVRTFReader::ChangeListDest(Integer DestCode) {
    TRVRTFReaderState* State = FRTFState.get();
    TRTFrds rds = State->rds;
    switch (DestCode) {
    case idestListTable:
        ListTable()->Clear();
        FListById.clear();
        State->rds = rdsListTable;
        break;
    case idestList:
        if (rds == rdsListTable) {
            ListTable()->AddNew();
            State->rds = rdsList;
        } else {
            State->rds = rdsSkip;
        }
        break;
    case idestListName: State->rds = rds == rdsList ? rdsListName : rdsSkip; break;
    case idestListLevel:
        // (A \listtable inside a list empties the table the list was in.)
        if (rds == rdsList && ListTable()->GetLastList()) {
            ListTable()->GetLastList()->AddNew(1);
            State->rds = rdsListLevel;
        } else if (rds == rdsLOLevel && ListOverrideTable()->GetLastListOverride() &&
                   ListOverrideTable()->GetLastListOverride()->GetLastLevel()) {
            State->rds = rdsLOListLevel;
        } else {
            State->rds = rdsSkip;
        }
        break;
    case idestLevelText:
    case idestLevelNumbers: {
        TRVRTFListLevel97* Level = CurrentListLevel();
        if (!Level) {
            State->rds = rdsSkip;
            break;
        }
        bool Text = DestCode == idestLevelText;
        TRVRTFMarkerProps97 Defined = Level->DefinedProperties97();
        Defined.Include(Text ? rtfmp_Text : rtfmp_Numbers);
        Level->SetDefinedProperties97(Defined);
        if (rds == rdsListLevel)
            State->rds = Text ? rdsListLevelText : rdsListLevelNumbers;
        else
            State->rds = Text ? rdsLOListLevelText : rdsLOListLevelNumbers;
        ClearTmpString();
        break;
    }
    case idestListOverrideTable:
        ListOverrideTable()->Clear();
        FListOverrideByNumber.clear();
        State->rds = rdsLOTable;
        break;
    case idestListOverride:
        if (rds == rdsLOTable) {
            ListOverrideTable()->AddNew();
            State->rds = rdsLO;
        } else {
            State->rds = rdsSkip;
        }
        break;
    case idestLFOLevel:
        if (rds == rdsLO && ListOverrideTable()->GetLastListOverride()) {
            ListOverrideTable()->GetLastListOverride()->AddNew();
            State->rds = rdsLOLevel;
        } else {
            State->rds = rdsSkip;
        }
        break;
    }
    return rtf_ec_OK;
}

// The level that level words change: the last level of the last list, or the level record of
// the last override level; null outside those destinations.
TRVRTFListLevel97* TRVRTFReader::CurrentListLevel() {
    switch (FRTFState->rds) {
    case rdsListLevel:
    case rdsListLevelText:
    case rdsListLevelNumbers: {
        TRVRTFList97* List = ListTable()->GetLastList();
        return List ? List->GetLastLevel() : nullptr;
    }
    case rdsLOListLevel:
    case rdsLOListLevelText:
    case rdsLOListLevelNumbers: {
        TRVRTFListOverride97* LO = ListOverrideTable()->GetLastListOverride();
        TRVRTFListOverrideLevel97* Level = LO ? LO->GetLastLevel() : nullptr;
        return Level ? Level->ListLevel() : nullptr;
    }
    default: return nullptr;
    }
}

// ---------------------------------------------------------------- property words

namespace {

bool IsPictureWord(Integer P) { return P >= ipropPicW && P <= ipropPicBmp; }
bool IsObjectWord(Integer P) { return P >= ipropObjEmb && P <= ipropObjH; }
bool IsPNWord(Integer P) { return P >= ipropPnLevel && P <= ipropPnStart; }
bool IsListLevelWord(Integer P) {
    switch (P) {
    case ipropBold: case ipropItalic: case ipropStrike: case ipropUnderline: case ipropFontSize:
    case ipropColor: case ipropLeftIndent: case ipropFirstIndent: case ipropFontNum: case ipropAssocFont:
    case ipropTabPos: case ipropLevelStartAt: case ipropLevelNfc: case ipropLevelJc: case ipropLevelOld:
    case ipropLevelIndent: case ipropLevelSpace: case ipropLevelFollow: case ipropLevelLegal:
    case ipropLevelNoRestart:
        return true;
    default: return false;
    }
}

// Half-points to points, halves to the even neighbour.
Integer HalfPointsToPoints(Integer V) {
    Integer Q = V / 2, R = V % 2;
    if (R == 0) return Q;
    // V odd: exactly half-way between Q and Q +/- 1
    if (V > 0) return (Q % 2 == 0) ? Q : Q + 1;
    return (Q % 2 == 0) ? Q : Q - 1;
}

}  // namespace

TRVColor TRVRTFReader::ColorOf(Integer Index, bool& Found) const {
    Found = Index >= 0 && Index < FColorTable->Count();
    return Found ? static_cast<TRVColor>(FColorTable->Get(Index)) : 0;
}

TRVRTFErrorCode TRVRTFReader::ApplyPropChange(Integer PropCode, Integer Value) {
    TRVRTFReaderState* State = FRTFState.get();
    TRTFrds rds = State->rds;
    if (rds == rdsStyleSheetEntry) {
        bool Done = false;
        TRVRTFErrorCode ec = ApplyStyleSheetEntryProp(PropCode, Value, Done);
        if (Done || ec != rtf_ec_OK) return ec;
    }
    // Destinations that take only their own words.
    switch (rds) {
    case rdsSkip:
    case rdsUpr: return rtf_ec_OK;
    case rdsColorTable:
        if (PropCode == ipropRed) FColorTable->SetLastRed(static_cast<Byte>(Value));
        else if (PropCode == ipropGreen) FColorTable->SetLastGreen(static_cast<Byte>(Value));
        else if (PropCode == ipropBlue) FColorTable->SetLastBlue(static_cast<Byte>(Value));
        return rtf_ec_OK;
    case rdsPict: return IsPictureWord(PropCode) ? ApplyPictPropChange(PropCode, Value) : rtf_ec_OK;
    case rdsShp:
    case rdsShpInst:
        // Only the shape's own words: formatting, tables and breaks of a shape's text are not
        // the document's.
        if (!FInShape) return rtf_ec_OK;
        switch (PropCode) {
        case ipropShpLeft: FShape.Left = Value; break;
        case ipropShpTop: FShape.Top = Value; break;
        case ipropShpRight: FShape.Right = Value; break;
        case ipropShpBottom: FShape.Bottom = Value; break;
        case ipropShpRelH: FShape.RelH = Value; break;
        default: break;
        }
        return rtf_ec_OK;
    case rdsShpProp:
    case rdsShpPropName:
    case rdsShpPropValue:
    case rdsShpPib:
        if (PropCode != ipropUnicode && PropCode != ipropUnicodeSkip) return rtf_ec_OK;
        break;
    case rdsObject: return IsObjectWord(PropCode) ? ApplyObjPropChange(PropCode, Value) : rtf_ec_OK;
    case rdsPN:
    case rdsPNSecLvl: return IsPNWord(PropCode) ? ApplyPNPropChange(PropCode, Value) : rtf_ec_OK;
    case rdsList:
        if (PropCode == ipropListId || PropCode == ipropListSimple) return ApplyListPropChange(PropCode, Value);
        return rtf_ec_OK;
    case rdsListLevel:
    case rdsLOListLevel:
        return IsListLevelWord(PropCode) ? ApplyListLevelPropChange(PropCode, Value) : rtf_ec_OK;
    case rdsLO:
    case rdsLOLevel:
        switch (PropCode) {
        case ipropListId: case ipropLOCount: case ipropListOverride: case ipropLevelStartAt:
        case ipropLOStartAt: case ipropLOFormat:
            return ApplyListPropChange(PropCode, Value);
        default: return rtf_ec_OK;
        }
    case rdsHTMLTag:
        if (PropCode != ipropUnicode && PropCode != ipropUnicodeSkip) return rtf_ec_OK;
        break;
    default: break;
    }
    if (FHTMLDeEncapsulation && PropCode != ipropFontNum && PropCode != ipropUnicode && PropCode != ipropHTMLRTF)
        return rtf_ec_OK;

    TRVRTFCharProperties* CP = State->CharProps();
    TRVRTFParaProperties* PP = State->ParaProps();
    TRVRTFSectionProperties* SP = State->SectProps();
    TRVRTFDocProperties* DP = DocProps();
    bool Found;
    TRVColor Color;
    switch (PropCode) {
    // ---- character properties
    case ipropProtect: CP->SetIsProtected(Value != 0); break;
    case ipropBold: CP->ChangeFontStyleNormal(fmx::fsBold, Value != 0); break;
    case ipropItalic: CP->ChangeFontStyleNormal(fmx::fsItalic, Value != 0); break;
    case ipropStrike: CP->ChangeFontStyleNormal(fmx::fsStrikeOut, Value != 0); break;
    case ipropUnderline:
        CP->ChangeFontStyleNormal(fmx::fsUnderline, Value != 0);
        CP->SetUnderlineType(rtf_rvut_Normal);
        break;
    case ipropUnderlineType:
        CP->ChangeFontStyleNormal(fmx::fsUnderline, Value != 0);
        // A value past the last underline kind keeps the kind.
        if (Value > 0 && Value <= rtf_rvut_ThickDashDotDotted)
            CP->SetUnderlineType(static_cast<TRVRTFUnderlineType>(Value));
        break;
    case ipropUnderlineColor:
        Color = ColorOf(Value, Found);
        if (Found) CP->SetUnderlineColor(Color);
        break;
    case ipropCharBiDi: CP->SetBiDiMode(static_cast<TRVRTFBiDiMode>(Value)); break;
    case ipropCharScaleX: CP->SetCharScaleX(Value); break;
    case ipropCharSpacing: CP->SetCharSpacingTw(Value); break;
    case ipropSScript: CP->SetSScriptType(static_cast<TRVRTFSScriptType>(Value)); break;
    case ipropUp: CP->SetVShiftPt(Value); break;
    case ipropDown: CP->SetVShiftPt(-Value); break;
    case ipropAllCaps: CP->ChangeFontStyleEx(rtf_fs_AllCaps, Value != 0); break;
    case ipropSmallCaps: CP->ChangeFontStyleEx(rtf_fs_SmallCaps, Value != 0); break;
    // Quarter points; \expndtw, written after it, gives the exact twips.
    case ipropCharSpacingQuarter:
        CP->SetCharSpacingTw(static_cast<Integer>(std::clamp<Int64>(Int64(Value) * 5, INT32_MIN, INT32_MAX)));
        break;
    case ipropFontSize: CP->SetSizeDoubleNormal(Value); break;
    case ipropColor:
        Color = ColorOf(Value, Found);
        if (Found) CP->SetColor(Color);
        break;
    case ipropCharBackColor:
        if (!CP->HasHighlight()) {
            Color = ColorOf(Value, Found);
            if (Found) CP->SetBackColor(Color == 0xFF000000u ? 0 : Color);
        }
        break;
    case ipropHighlight:
        CP->SetHasHighlight(Value > 0);
        if (FConvertHighlight == rtf_hl_FixedColors) {
            CP->SetBackColor(RVGetHighlightColor(Value));
        } else if (FConvertHighlight == rtf_hl_ColorTable) {
            Color = ColorOf(Value, Found);
            if (Found) CP->SetBackColor(Color == 0xFF000000u ? 0 : Color);
        }
        break;
    case ipropLanguage: CP->SetLanguage(static_cast<Cardinal>(Value)); break;
    case ipropDefLanguage: State->SetDefLanguage(static_cast<Cardinal>(Value)); break;
    case ipropFontNum: return ApplyFontNumber(Value);
    // The font, size and bold or italic of complex-script text (Hebrew, Arabic, the scripts of
    // India, ...) are the associated ones given after \rtlch; after \ltrch (with \loch, \hich
    // or \dbch) they are those of other scripts, which \f, \fs, \b and \i give.
    case ipropAssocFont:
        if (CP->BiDiMode() == rtf_bidi_RTL) {
            const Integer Index = FontIndexOf(Value, State->DefFontNumber);
            if (Index >= 0 && Index < FFontTable->Count()) CP->SetFontNameCS(FFontTable->Items(Index)->Name());
        }
        break;
    case ipropAssocFontSize:
        if (CP->BiDiMode() == rtf_bidi_RTL) CP->SetSizeDoubleCS(Value);
        break;
    case ipropAssocBold:
        if (CP->BiDiMode() == rtf_bidi_RTL) CP->ChangeFontStyleCS(fmx::fsBold, Value != 0);
        break;
    case ipropAssocItalic:
        if (CP->BiDiMode() == rtf_bidi_RTL) CP->ChangeFontStyleCS(fmx::fsItalic, Value != 0);
        break;
    case ipropDefFont:
        if (rds == rdsNorm || rds == rdsFldInst || rds == rdsFldTextFromResult) State->DefFontNumber = Value;
        break;
    case ipropHidden: SetHidden(Value != 0); break;
    case ipropDeleted:
        // Text of a tracked deletion: the document shows the text after the change. What was
        // read before is reported first, under the formatting it was read with.
        if ((Value != 0) != CP->Deleted() && State->rds != rdsStyleSheetEntry) {
            TRVRTFErrorCode ec = Flush(false, false);
            (void)ec;  // an abort shows at the next report
        }
        CP->SetDeleted(Value != 0);
        break;
    case ipropPlain:
    case ipropPard:
    case ipropSectd:
    case ipropTrowd: return ParseSpecialProperty(PropCode);
    case ipropCharStyle: CP->SetStyleSheetIndex(OnStyleSheet ? StyleEntryOf(Value) : -1); break;
    case ipropUnicode: return ParseUnicodeChar(Value);
    case ipropUnicodeSkip: CP->FSkipAnsiCount = Value; break;
    // ---- paragraph properties
    case ipropLineSpacing:
        PP->SetLineSpacing(Value);
        PP->SetLineSpacingMulti(false);
        break;
    case ipropLineSpacingMulti: PP->SetLineSpacingMulti(Value != 0); break;
    case ipropPageBreakBefore: PP->SetPageBreakBefore(true); break;
    case ipropLeftIndent: PP->SetLeftIndentTw(Value); break;
    case ipropRightIndent: PP->SetRightIndentTw(Value); break;
    case ipropFirstIndent: PP->SetFirstIndentTw(Value); break;
    case ipropSpaceBefore: PP->SetSpaceBeforeTw(Value); break;
    case ipropSpaceAfter: PP->SetSpaceAfterTw(Value); break;
    case ipropContextualSpace: PP->SetContextualSpacing(true); break;
    case ipropSpaceBeforeAuto: PP->SetSpaceBeforeAuto(Value != 0); break;
    case ipropSpaceAfterAuto: PP->SetSpaceAfterAuto(Value != 0); break;
    case ipropAlignment: PP->SetAlignment(static_cast<TRVRTFAlignment>(Value)); break;
    case ipropParaBiDi: PP->SetBiDiMode(static_cast<TRVRTFBiDiMode>(Value)); break;
    case ipropKeep: PP->SetKeepLinesTogether(Value != 0); break;
    case ipropKeepNext: PP->SetKeepWithNext(Value != 0); break;
    case ipropWidowOrphan: PP->SetWidowOrphanControl(static_cast<TRVRTFParaWidowOrphanControl>(Value)); break;
    case ipropOutlineLevel: PP->SetOutlineLevel(static_cast<Integer>(int64_t(Value) + 1)); break;
    case ipropParaColor:
        Color = ColorOf(Value, Found);
        if (Found) PP->SetColor(Color == 0xFF000000u ? 0 : Color);
        break;
    case ipropParaForeColor:
        Color = ColorOf(Value, Found);
        if (Found) PP->SetForeColor(Color);
        break;
    case ipropParaShading: PP->SetShading(Value); break;
    case ipropTabPos:
    case ipropTabAlign:
    case ipropTabLeader:
    case ipropListTab: ApplyTab(PropCode, Value); break;
    case ipropParaStyle: {
        // Without style templates the style sheet is read for the complex-script fonts of its
        // paragraph styles only: paragraphs do not refer to its entries.
        Integer Index = StyleEntryOf(Value);
        if (Index >= 0 && FStylesHaveCSFont) TakeStyleComplexScriptFont(Index);
        if (!OnStyleSheet) Index = -1;
        PP->SetStyleSheetIndex(Index);
        if (Index >= 0) PP->SetOutlineLevel(RVRTFStyleSheet()->Items(Index)->ParaProps()->OutlineLevel());
        break;
    }
    case ipropListOverride: PP->SetListOverrideIndex(ListOverrideOf(Value)); break;
    case ipropListLevel: PP->SetListLevel(Value); break;
    // ---- borders
    case ipropParaBorderSide:
        State->FCurrentBorderType = rtf_bt_Para;
        PP->FCurBorderSide = static_cast<TRVRTFSideEx>(Value);
        break;
    case ipropCharBorder: State->FCurrentBorderType = rtf_bt_Char; break;
    case ipropRowBorderSide:
        State->FCurrentBorderType = rtf_bt_Row;
        State->RowProps()->FCurBorderSide = static_cast<TRVRTFSide>(Value);
        break;
    case ipropOtherBorder: State->FCurrentBorderType = rtf_bt_Other; break;
    case ipropCellBorderSide:
        State->FCurrentBorderType = rtf_bt_Cell;
        if (TRVRTFCellProperties* LC = State->RowProps()->GetLastCellProps())
            LC->FCurBorderSide = static_cast<TRVRTFSide>(Value);
        break;
    case ipropBorderType: ApplyBorderType(Value); break;
    case ipropBorderWidth:
    case ipropBorderColor:
    case ipropBorderSpace: ApplyBorderValue(PropCode, Value); break;
    // ---- font table and code page
    case ipropFontFamily:
        if (rds == rdsFontTable && FFontTable->Count() > 0)
            FFontTable->Items(FFontTable->Count() - 1)->SetFamily(static_cast<TRVRTFFontFamily>(Value));
        break;
    case ipropFontCharset:
        if (rds == rdsFontTable && FFontTable->Count() > 0)
            FFontTable->Items(FFontTable->Count() - 1)->SetCharset(
                static_cast<Byte>(Value >= 0 && Value < 256 ? Value : 77));
        break;
    case ipropAnsiCodePage: FCodePage = static_cast<Cardinal>(Value); break;
    // ---- section and document
    case ipropColumns: SP->SetColumnCount(Value); break;
    case ipropPageNumX: SP->SetPageNumberXTw(Value); break;
    case ipropPageNumY: SP->SetPageNumberYTw(Value); break;
    case ipropHeaderY: SP->SetHeaderYTw(Value); break;
    case ipropFooterY: SP->SetFooterYTw(Value); break;
    case ipropTitlePage: SP->SetHasTitlePage(true); break;
    case ipropSectBreak: SP->SetSectionBreakType(static_cast<TRVRTFSectionBreakType>(Value)); break;
    case ipropPageNumType: SP->SetPageNumberType(static_cast<TRVRTFPageNumberType>(Value)); break;
    case ipropPaperWidth: DP->SetPaperWidthTw(Value); break;
    case ipropPaperHeight: DP->SetPaperHeightTw(Value); break;
    case ipropMarginL: DP->SetLeftMarginTw(Value); break;
    case ipropMarginR: DP->SetRightMarginTw(Value); break;
    case ipropMarginT: DP->SetTopMarginTw(Value); break;
    case ipropMarginB: DP->SetBottomMarginTw(Value); break;
    case ipropSectPaperWidth: SP->SetPaperWidthTw(Value); break;
    case ipropSectPaperHeight: SP->SetPaperHeightTw(Value); break;
    case ipropSectMarginL: SP->SetLeftMarginTw(Value); break;
    case ipropSectMarginR: SP->SetRightMarginTw(Value); break;
    case ipropSectMarginT: SP->SetTopMarginTw(Value); break;
    case ipropSectMarginB: SP->SetBottomMarginTw(Value); break;
    case ipropPageNumStart: DP->SetPageNumberStart(Value); break;
    case ipropFacingPages: DP->SetFacingPages(true); break;
    case ipropMirrorMargins: DP->SetMirrorMargins(true); break;
    case ipropHtmlAutoSpacing: DP->SetHTMLAutoSpacing(true); break;
    case ipropLandscape: DP->SetLandscape(true); break;
    case ipropViewScale: DP->SetViewScale(Value); break;
    case ipropViewZoomKind:
        // Only the zoom kinds that exist; another value keeps the kind.
        if (Value >= rtf_zk_None && Value <= rtf_zk_BestFit) DP->SetZoomKind(static_cast<TRVRTFZoomKind>(Value));
        break;
    case ipropWidowCtrl: SetWidowOrphanControl(true); break;
    case ipropPage: return DoPageBreak();
    case ipropSpltPgPar: FSpltPgPar = true; break;
    // ---- notes
    case ipropFtnAlt:
        if (OnNote && State->FInNote) OnNote(this, rtf_ne_EndNote, FPosition);
        break;
    case ipropChFtn:
        if (OnNote) {
            TRVRTFErrorCode ec = PrintChar(0, false, true);
            if (ec != rtf_ec_OK) return ec;
            PP->Finalize();
            OnNote(this, rtf_ne_Character, FPosition);
            FPosition = rtf_ts_ContinuePara;
        }
        break;
    case ipropFtnRestart: DP->SetFootnotePageRestart(Value != 0); break;
    case ipropFtnNumbering: DP->SetFootnoteNumbering(static_cast<TRVRTFSeqType>(Value)); break;
    case ipropEndnoteNumbering: DP->SetEndnoteNumbering(static_cast<TRVRTFSeqType>(Value)); break;
    // ---- HTML in RTF, attachments
    case ipropFromHTML:
        if (FEncapsulationType == rtf_enc_HTML) FHTMLDeEncapsulation = Value != 0;
        break;
    case ipropFromText:
        if (FEncapsulationType == rtf_enc_HTML) FHTMLDeEncapsulation = true;
        break;
    case ipropHTMLRTF:
        if (FHTMLDeEncapsulation) State->SetNoHTMLOutput(Value == 1);
        break;
    case ipropObjAttPH:
        if (OnAttachmentPosition) {
            String TextToInsert;
            OnAttachmentPosition(this, TextToInsert);
            for (Char Ch : TextToInsert) {
                TRVRTFErrorCode ec = ParseCharW(Ch);
                if (ec != rtf_ec_OK) return ec;
            }
            FSkipNext = 1;
        }
        break;
    // ---- legacy numbering: \pnseclvl starts the section default of a level
    case ipropPNSecLvl:
        State->rds = rdsPNSecLvl;
        FCurPNSecLvl = Value;
        break;
    default:
        if (PropCode >= ipropTrowd && PropCode <= ipropRVTableBestWidthTw) return ApplyTablePropChange(PropCode, Value);
        // colour-table, picture, object, numbering and list words outside their destinations
        break;
    }
    return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyStyleSheetEntryProp(Integer PropCode, Integer Value, bool& Done) {
    TRVRTFStyleSheet* Sheet = RVRTFStyleSheet();
    Integer Last = Sheet->Count() - 1;
    if (Last < 0) return rtf_ec_OK;
    TRVRTFStyleSheetEntry* Entry = Sheet->Items(Last);
    Done = true;
    switch (PropCode) {
    case ipropParaStyle:
    case ipropCharStyle:
    case ipropSectStyle:
    case ipropTableStyle:
        NoteStyleEntryNumber(Last, Entry->Number(), Value);
        Entry->SetNumber(Value);
        Entry->SetStyleType(PropCode == ipropParaStyle  ? rtf_sst_Par
                            : PropCode == ipropCharStyle ? rtf_sst_Char
                            : PropCode == ipropSectStyle ? rtf_sst_Sect
                                                         : rtf_sst_Table);
        FRTFState->rds = rdsStyleSheetEntry;
        ClearTmpString();
        break;
    case ipropStyleBasedOn: Entry->FBasedOnNumber = Value; break;
    case ipropStyleLink: Entry->FLinkNumber = Value; break;
    case ipropStyleNext: Entry->FNextNumber = Value; break;
    case ipropStyleAdditive: Entry->SetAdditive(true); break;
    case ipropStyleHidden: Entry->SetHidden(true); break;
    case ipropStyleQFormat: Entry->SetQuickAccess(true); break;
    default: Done = false; break;
    }
    return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ParseSpecialProperty(Integer PropCode) {
    TRVRTFReaderState* State = FRTFState.get();
    switch (PropCode) {
    case ipropPlain: {
        if (State->DefFontIndex < 0) State->DefFontIndex = FontIndexOf(State->DefFontNumber, State->DefFontNumber);
        TRVRTFCharProperties* CP = State->CharProps();
        Integer Skip = CP->FSkipAnsiCount;
        CP->Reset(State->DefLanguage(), State->DefFontIndex);
        CP->FSkipAnsiCount = Skip;
        return rtf_ec_OK;
    }
    case ipropPard: State->ParaProps()->Reset(); return rtf_ec_OK;
    case ipropSectd: State->SectProps()->Reset(); return rtf_ec_OK;
    case ipropTrowd: State->RowProps()->Reset(); return rtf_ec_OK;
    default: return rtf_ec_BadTable;
    }
}

// A paragraph's complex-script text that names no font or size of its own takes those of the
// paragraph's style (or of the style it is based on, and so on): writers that put the
// associated font in the styles only (LibreOffice's paragraphs name it in their Normal style)
// show their Hebrew, Arabic or Devanagari text in it, with its line height.
void TRVRTFReader::TakeStyleComplexScriptFont(Integer StyleIndex) {
    TRVRTFCharProperties* CP = FRTFState->CharProps();
    if (!CP->FontNameCS().empty() && CP->SizeDoubleCS() > 0) return;
    TRVRTFStyleSheet* Sheet = RVRTFStyleSheet();
    // The chain of based-on styles is walked a bounded number of steps (a file may make a loop).
    for (Integer Step = 0; Step < 32 && StyleIndex >= 0 && StyleIndex < Sheet->Count(); ++Step) {
        TRVRTFStyleSheetEntry* Entry = Sheet->Items(StyleIndex);
        const TRVRTFCharProperties* S = Entry->CharProps();
        if (CP->FontNameCS().empty() && !S->FontNameCS().empty()) CP->SetFontNameCS(S->FontNameCS());
        if (CP->SizeDoubleCS() <= 0 && S->SizeDoubleCS() > 0) CP->SetSizeDoubleCS(S->SizeDoubleCS());
        if (!CP->FontNameCS().empty() && CP->SizeDoubleCS() > 0) return;
        StyleIndex = Entry->BasedOnIndex();
    }
}

// \f: in the font table it closes the previous name and adds a font; in text-like
// destinations it selects the font.
TRVRTFErrorCode TRVRTFReader::ApplyFontNumber(Integer Number) {
    TRVRTFReaderState* State = FRTFState.get();
    switch (State->rds) {
    case rdsFontTable:
        AppendFontName(TakeTmpString(FCodePage));
        if (FFontTable->Count() >= MaxFonts) break;  // further names go to the last font
        FFontIndexByNumber.try_emplace(Number, FFontTable->Count());
        FFontTable->Add(Number);
        break;
    case rdsNorm:
    case rdsStyleSheetEntry:
    case rdsBmkStart:
    case rdsFldInst:
    case rdsFldTextFromResult:
    case rdsListLevelText:
    case rdsLOListLevelText:
        FlushNumberingText();  // bytes so far are in the old font's code page
        State->CharProps()->SetFontIndex(FontIndexOf(Number, State->DefFontNumber));
        if (State->rds == rdsFldInst && FFontTable->Count() > 0) {
            FlushFieldCode();  // bytes so far are in the old font's code page
            FFieldCodePage = GetCurrentCodePage();
        }
        break;
    default: break;
    }
    return rtf_ec_OK;
}

// Border words go to the addressed side, else to the character border or all paragraph sides.
void TRVRTFReader::ApplyBorderType(Integer Value) {
    TRVRTFReaderState* State = FRTFState.get();
    auto Type = static_cast<TRVRTFBorderType>(Value);
    TRVRTFBorderSide* Side = State->GetCurrentBorderSide();
    if (Side && Side->BorderType() == rtf_brdr_None) {
        Side->SetBorderType(Type);
        if (Side->WidthEMU() == 0 && Type != rtf_brdr_None) Side->SetWidthEMU(6350);
        return;
    }
    if (State->FCurrentBorderType == rtf_bt_Char) {
        TRVRTFCharProperties* CP = State->CharProps();
        CP->SetBorderType(Type);
        if (CP->BorderWidthEMU() == 0 && Type != rtf_brdr_None) CP->SetBorderWidthEMU(6350);
    } else if (State->FCurrentBorderType == rtf_bt_Para) {
        State->SetBorderType(Type);
    }
}

void TRVRTFReader::ApplyBorderValue(Integer PropCode, Integer Value) {
    TRVRTFReaderState* State = FRTFState.get();
    Integer WidthEMU = static_cast<Integer>(std::clamp<int64_t>(int64_t(Value) * 635, INT32_MIN, INT32_MAX));
    bool Found = true;
    TRVColor Color = 0;
    if (PropCode == ipropBorderColor) {
        Color = ColorOf(Value, Found);
        if (!Found) return;
    }
    TRVRTFBorderSide* Side = State->GetCurrentBorderSide();
    if (Side) {
        if (PropCode == ipropBorderWidth) Side->SetWidthEMU(WidthEMU);
        else if (PropCode == ipropBorderColor) Side->SetColor(Color);
        else Side->SetSpaceTw(Value);
    } else if (State->FCurrentBorderType == rtf_bt_Char) {
        TRVRTFCharProperties* CP = State->CharProps();
        if (PropCode == ipropBorderWidth) CP->SetBorderWidthEMU(WidthEMU);
        else if (PropCode == ipropBorderColor) CP->SetBorderColor(Color);
        else CP->SetBorderSpacingTw(Value);
    } else if (State->FCurrentBorderType == rtf_bt_Para) {
        if (PropCode == ipropBorderWidth) State->SetBorderWidthEMU(WidthEMU);
        else if (PropCode == ipropBorderColor) State->SetBorderColor(Color);
        else State->SetBorderSpaceTw(Value);
    }
}

// \tx positions the pending tab and appends a new pending one; alignment and leader words
// change the pending tab.
void TRVRTFReader::ApplyTab(Integer PropCode, Integer Value) {
    TRVRTFTabList* Tabs = CurParaProps()->Tabs();
    TRVRTFTab* Tab = Tabs->GetLastTab();
    if (!Tab) {
        if (Tabs->Count() >= MaxTabs) return;
        Tab = Tabs->AddNew();
    }
    switch (PropCode) {
    case ipropTabPos:
        Tab->SetPositionTW(Value);
        // A paragraph keeps at most MaxTabs tabs: a longer list only costs copying time.
        if (Tabs->Count() < MaxTabs) Tabs->AddNew();
        break;
    case ipropTabAlign: Tab->SetAlign(static_cast<TRVRTFTabAlign>(Value)); break;
    case ipropTabLeader: Tab->SetLeader(static_cast<TRVRTFTabLeader>(Value)); break;
    case ipropListTab: Tab->SetIsListTab(true); break;
    }
}

// ---------------------------------------------------------------- characters by destination

// Pending collected text: UTF-16 already decoded (FTmpStringW) followed by bytes not yet
// decoded (FTmpString). Bytes are decoded in runs, so multi-byte code pages decode correctly.
TRVUnicodeString TRVRTFReader::TakeTmpString(TRVCodePage ACodePage) {
    TRVUnicodeString S = std::move(FTmpStringW);
    FTmpStringW.clear();
    if (!FTmpString.empty()) S += DecodeBytes(ACodePage, FTmpString);
    FTmpString.clear();
    return S;
}

void TRVRTFReader::ClearTmpString() {
    FTmpString.clear();
    FTmpStringW.clear();
}

// A Unicode character in a collecting destination: the pending bytes are decoded first.
void TRVRTFReader::AddTmpChar(Char C, TRVCodePage ACodePage) {
    if (!FTmpString.empty()) {
        FTmpStringW += DecodeBytes(ACodePage, FTmpString);
        FTmpString.clear();
    }
    if (C != 0) FTmpStringW += C;
}

// Moves the pending instruction text of a field into the current state's field code.
void TRVRTFReader::FlushFieldCode() {
    if (FTmpString.empty() && FTmpStringW.empty()) return;
    TRVRTFReaderState* State = FRTFState.get();
    State->SetFieldCode(State->FieldCode() + TakeTmpString(FFieldCodePage));
}

void TRVRTFReader::AppendFontName(const TRVUnicodeString& S) {
    if (S.empty() || FFontTable->Count() == 0) return;
    TRVRTFFont* Font = FFontTable->Items(FFontTable->Count() - 1);
    Font->SetName(Font->Name() + S);
}

// The text collected in the destination that is ending or receiving a Unicode character.
void TRVRTFReader::AppendCollectedText(TRTFrds rds, const TRVUnicodeString& S) {
    if (S.empty()) return;
    TRVRTFReaderState* State = FRTFState.get();
    switch (rds) {
    case rdsFontTable: AppendFontName(S); break;
    case rdsStyleSheetEntry:
        if (RVRTFStyleSheet()->Count() > 0) {
            TRVRTFStyleSheetEntry* Entry = RVRTFStyleSheet()->Items(RVRTFStyleSheet()->Count() - 1);
            Entry->SetName(Entry->Name() + S);
        }
        break;
    case rdsBmkStart: State->FBmkStartName += S; break;
    case rdsAuthor: AppendInPlace(DocProps()->Author(), S); break;
    case rdsTitle: AppendInPlace(DocProps()->Title(), S); break;
    case rdsDocComm: AppendInPlace(DocProps()->Comments(), S); break;
    default: break;
    }
}

TRVRTFErrorCode TRVRTFReader::ParseChar(Byte C) {
    TRVRTFReaderState* State = FRTFState.get();
    bool Binary = State->ris == risBin;
    if (Binary && --FBin <= 0) State->ris = risNorm;
    switch (State->rds) {
    case rdsNorm:
    case rdsHTMLTag: {
        bool Break = C == 10 || C == 13;
        if (Break) DoUpdateMarker();
        TRVRTFErrorCode ec = PrintChar(C, true, true);
        if (Break && ec == rtf_ec_OK) DoUpdateMarker();
        return ec;
    }
    case rdsFontTable:
        if (C != ';' && FFontTable->Count() > 0 && FTmpString.size() + FTmpStringW.size() < MaxCollectedLength)
            FTmpString += static_cast<char>(C);
        return rtf_ec_OK;
    case rdsColorTable:
        if (C == ';') FColorTable->Add();
        return rtf_ec_OK;
    case rdsStyleSheetEntry:
        if (C != ';' && FTmpString.size() + FTmpStringW.size() < MaxCollectedLength) FTmpString += static_cast<char>(C);
        return rtf_ec_OK;
    case rdsBmkStart:
    case rdsAuthor:
    case rdsTitle:
    case rdsDocComm:
    case rdsShpPropName:
    case rdsShpPropValue:
        if (FTmpString.size() + FTmpStringW.size() < MaxCollectedLength) FTmpString += static_cast<char>(C);
        return rtf_ec_OK;
    case rdsFldInst:
        State->SaveFieldTextCharProps();
        if (State->FieldCode().size() + FTmpString.size() + FTmpStringW.size() < MaxFieldCodeLength)
            FTmpString += static_cast<char>(C);
        return rtf_ec_OK;
    case rdsFldTextFromResult:
        State->SaveFieldTextCharProps();
        FTmpString += static_cast<char>(C);
        return rtf_ec_OK;
    case rdsPict: return ParsePictureChar(C, Binary);
    case rdsObjData: return ParseObjDataChar(C, Binary);
    case rdsPNTextAfter:
    case rdsPNTextBefore:
    case rdsListLevelText:
    case rdsLOListLevelText:
        // Decoded in runs with the code page of the current font (FlushNumberingText).
        FTmpString += static_cast<char>(C);
        return rtf_ec_OK;
    case rdsListLevelNumbers:
    case rdsLOListLevelNumbers:
        if (TRVRTFListLevel97* Level = CurrentListLevel()) AppendInPlace(Level->Numbers(), TRVAnsiString(1, static_cast<char>(C)));
        return rtf_ec_OK;
    case rdsListName:
        if (TRVRTFList97* List = ListTable()->GetLastList()) AppendInPlace(List->Name(), TRVAnsiString(1, static_cast<char>(C)));
        return rtf_ec_OK;
    default: return rtf_ec_OK;
    }
}

bool TRVRTFReader::IsNumberingTextDest(TRTFrds rds) {
    return rds == rdsPNTextAfter || rds == rdsPNTextBefore || rds == rdsListLevelText || rds == rdsLOListLevelText;
}

// Pending bytes of a \pn text or list level text, decoded with the current font's code page: at
// every change of font (a \f, a group boundary) and before a Unicode character.
void TRVRTFReader::FlushNumberingText() {
    if (FTmpString.empty() || !IsNumberingTextDest(FRTFState->rds)) return;
    TRVUnicodeString S = DecodeBytes(GetCurrentCodePage(), FTmpString);
    FTmpString.clear();
    AppendNumberingText(S);
}

// Text of a \pn marker or of a list level.
TRVRTFErrorCode TRVRTFReader::AppendNumberingText(const TRVUnicodeString& S) {
    switch (FRTFState->rds) {
    case rdsPNTextAfter:
        if (FMarkerProps) AppendInPlace(FMarkerProps->TextAfter(), S);
        break;
    case rdsPNTextBefore:
        if (FMarkerProps) AppendInPlace(FMarkerProps->TextBefore(), S);
        break;
    case rdsListLevelText:
    case rdsLOListLevelText:
        if (TRVRTFListLevel97* Level = CurrentListLevel()) AppendInPlace(Level->Text(), S);
        break;
    default: break;
    }
    return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ParseCharW(Char C) {
    TRVRTFReaderState* State = FRTFState.get();
    if (FHTMLDeEncapsulation && State->NoHTMLOutput()) return rtf_ec_OK;
    TRTFrds rds = State->rds;
    switch (rds) {
    case rdsNorm:
    case rdsHTMLTag:
        UpdateTableNesting(true);
        if ((SkipHiddenText() && State->CharProps()->Hidden()) || State->CharProps()->Deleted() || !OnNewUnicodeText)
            return rtf_ec_OK;
        if (!FText.empty()) {
            TRVRTFErrorCode ec = Flush(false, false);
            if (ec != rtf_ec_OK) return ec;
        }
        if (C != 0) FTextW += C;
        return rtf_ec_OK;
    case rdsFontTable:
        if (C == u';' || FFontTable->Count() == 0) return rtf_ec_OK;
        [[fallthrough]];
    case rdsStyleSheetEntry:
    case rdsBmkStart:
    case rdsAuthor:
    case rdsTitle:
    case rdsDocComm:
    case rdsShpPropName:
    case rdsShpPropValue:
        if (FTmpString.size() + FTmpStringW.size() < MaxCollectedLength) AddTmpChar(C, FCodePage);
        return rtf_ec_OK;
    case rdsFldInst:
        if (C != 0) State->SaveFieldTextCharProps();
        if (State->FieldCode().size() + FTmpString.size() + FTmpStringW.size() < MaxFieldCodeLength)
            AddTmpChar(C, FFieldCodePage);
        return rtf_ec_OK;
    case rdsFldTextFromResult:
        State->SaveFieldTextCharProps();
        FFieldResultText += TakeTmpString(FCodePage);
        if (C != 0) FFieldResultText += C;
        return rtf_ec_OK;
    case rdsPNTextAfter:
    case rdsPNTextBefore:
    case rdsListLevelText:
    case rdsLOListLevelText:
        FlushNumberingText();
        if (C == 0) return rtf_ec_OK;
        return AppendNumberingText(TRVUnicodeString(1, C));
    default: return rtf_ec_OK;
    }
}

// \uN: one UTF-16 unit (N modulo 65536). Where it goes depends on the destination:
// - document text and HTML tags: Unicode text when OnNewUnicodeText is assigned (the fallback
//   is then skipped); without it the \u is ignored and the fallback text is read instead;
// - font table, style-sheet entry, bookmark name, author, title, comment, field instructions,
//   collected field result, \pn texts and list level texts: always Unicode, fallback skipped;
// - skipped destinations, \upr, picture, object, colour table, \pn and list destinations:
//   never reach here (their property filter drops \u);
// - any other destination: the character in the document code page, byte by byte, when the
//   fallback count is at least 1 (and the fallback is skipped).
TRVRTFErrorCode TRVRTFReader::ParseUnicodeChar(Integer Value) {
    TRVRTFReaderState* State = FRTFState.get();
    Char C = static_cast<Char>(static_cast<uint32_t>(Value) & 0xFFFF);
    Integer Skip = State->CharProps()->FSkipAnsiCount;
    switch (State->rds) {
    case rdsNorm:
    case rdsHTMLTag:
        if (!OnNewUnicodeText) return rtf_ec_OK;
        FSkipNext = Skip;
        return ParseCharW(C);
    case rdsFontTable:
    case rdsStyleSheetEntry:
    case rdsBmkStart:
    case rdsAuthor:
    case rdsTitle:
    case rdsDocComm:
    case rdsFldInst:
    case rdsFldTextFromResult:
    case rdsPNTextAfter:
    case rdsPNTextBefore:
    case rdsListLevelText:
    case rdsLOListLevelText:
    case rdsShpPropName:
    case rdsShpPropValue:
        FSkipNext = Skip;
        return ParseCharW(C);
    case rdsSkip:
    case rdsUpr:
    case rdsPict:
    case rdsObject:
    case rdsObjData:
    case rdsColorTable:
    case rdsPN:
    case rdsPNSecLvl:
    case rdsListTable:
    case rdsList:
    case rdsListLevel:
    case rdsListName:
    case rdsListLevelNumbers:
    case rdsLOTable:
    case rdsLO:
    case rdsLOLevel:
    case rdsLOListLevel:
    case rdsLOListLevelNumbers: return rtf_ec_OK;
    default: {
        if (Skip < 1) return rtf_ec_OK;
        FSkipNext = Skip;
        TRVAnsiString Bytes = RVUnicodeToAnsi(FCodePage, TRVUnicodeString(1, C));
        for (char B : Bytes) {
            TRVRTFErrorCode ec = ParseChar(static_cast<Byte>(B));
            if (ec != rtf_ec_OK) return ec;
        }
        return rtf_ec_OK;
    }
    }
}

// ---------------------------------------------------------------- text output

// Adds one byte of document text, or reports a break: 0 flushes the pending text, 10 ends the
// paragraph, 13 breaks the line.
TRVRTFErrorCode TRVRTFReader::PrintChar(Byte C, bool AllowClose, bool UpdateNesting) {
    if (UpdateNesting) UpdateTableNesting(AllowClose);
    TRVRTFReaderState* State = FRTFState.get();
    if ((SkipHiddenText() && State->CharProps()->Hidden()) || (FHTMLDeEncapsulation && State->NoHTMLOutput()))
        return rtf_ec_OK;
    // The characters of a tracked deletion are left out; its breaks still end lines and
    // paragraphs.
    if (C != 0 && C != 10 && C != 13 && State->CharProps()->Deleted()) return rtf_ec_OK;
    if (TabAsSeparateChar() && C == 9) {
        TRVRTFErrorCode ec = Flush(false, false);
        if (ec != rtf_ec_OK) return ec;
        FText += '\t';
        return Flush(false, false);
    }
    if (C == 0 || C == 10 || C == 13) {
        TRVRTFPosition NewPos = C == 0 ? rtf_ts_ContinuePara : C == 10 ? rtf_ts_NewPara : rtf_ts_NewLine;
        TRVRTFErrorCode ec = FlushText(NewPos);
        if (ec != rtf_ec_OK) return ec;
        FPosition = NewPos;
        return rtf_ec_OK;
    }
    if (!FTextW.empty()) {
        TRVRTFErrorCode ec = Flush(false, false);
        if (ec != rtf_ec_OK) return ec;
    }
    FText += static_cast<char>(C);
    return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::Flush(bool AllowClose, bool UpdateNesting) { return PrintChar(0, AllowClose, UpdateNesting); }

TRVRTFErrorCode TRVRTFReader::FlushText(TRVRTFPosition& NewPos) { return DoNewText(FPosition, NewPos); }

// Reports the pending text with the position it was read under. A pending break with no text
// waits for text on a mere flush, and is reported as an empty text on the next break (or when
// ForceEvenEmptyNewLine asks for it).
TRVRTFErrorCode TRVRTFReader::DoNewText(TRVRTFPosition Pos, TRVRTFPosition& NewPos) {
    if (!FForceEvenEmptyNewLine && FText.empty() && FTextW.empty()) {
        if (Pos == rtf_ts_ContinuePara) return rtf_ec_OK;
        if (NewPos == rtf_ts_ContinuePara) {
            NewPos = Pos;
            return rtf_ec_OK;
        }
    }
    TRVRTFErrorCode ec = rtf_ec_OK;
    try {
        CurParaProps()->Finalize();
        // Complex-script letters take the associated font and size (\af, \afs) where the run or
        // its paragraph's style gives them.
        const TRVRTFCharProperties* CP = CurCharProps();
        const bool Split = !CP->FontNameCS().empty() || CP->SizeDoubleCS() > 0 || !CP->StyleCSDefined().Empty();
        if (OnNewUnicodeText && FTextW.empty() && Split && !FText.empty() && Pos != rtf_ts_NewPara &&
            FollowsComplexScript() &&
            std::all_of(FText.begin(), FText.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; })) {
            // Plain ASCII after a complex-script letter: its leading spaces and punctuation go with
            // that letter, so it is reported as Unicode text.
            FTextW.assign(FText.begin(), FText.end());
            FText.clear();
        }
        if (OnNewUnicodeText && !FTextW.empty()) {
            ReportTextByScript(FTextW, Pos, false, Split, 0);
        } else if (OnNewText) {
            Integer FontIndex = CurCharProps()->FontIndex();
            if (!FText.empty() && FontIndex >= 0 && FontIndex < FFontTable->Count()) {
                Byte Charset = FFontTable->Items(FontIndex)->Charset();
                if (Charset == 254) RVConvertAnsiByTable(FText, RVConvertPC437ToAnsiA);
                else if (Charset == 77) RVConvertAnsiByTable(FText, RVConvertMacToAnsiA);
            }
            NoteAnsiTextScript(FText, Pos);
            if (!FText.empty() || Pos != rtf_ts_ContinuePara) OnNewText(this, FText, Pos);
        }
    } catch (...) {
        rtl::InputFailureOnly();
        ec = rtf_ec_Aborted;
    }
    FText.clear();
    FTextW.clear();
    FAfterTableRow = false;
    return ec;
}

// \v: hidden text. A pending paragraph break is reported before the text changes visibility.
void TRVRTFReader::SetHidden(bool Value) {
    TRVRTFReaderState* State = FRTFState.get();
    TRVRTFCharProperties* CP = State->CharProps();
    if (Value != CP->Hidden() && State->rds != rdsStyleSheetEntry) {
        FForceEvenEmptyNewLine = !CP->Hidden();
        if (Value && FText.empty() && FTextW.empty()) CP->SetHidden(true);
        if (!FAfterTableRow) {
            TRVRTFErrorCode ec = Flush(false, true);
            (void)ec;  // an abort shows at the next report
        }
        FForceEvenEmptyNewLine = false;
    }
    CP->SetHidden(Value);
}

// \page: a hard page break.
TRVRTFErrorCode TRVRTFReader::DoPageBreak() {
    if (OnRequiredPageBreak) {
        TRVRTFErrorCode ec = Flush(true, true);
        if (ec != rtf_ec_OK) return ec;
        OnRequiredPageBreak(this);
    }
    CurParaProps()->SetPageBreakPara(FSpltPgPar);
    return rtf_ec_OK;
}

void TRVRTFReader::DoUpdateMarker() {
    if (!OnUpdateMarker) return;
    TRVRTFParaProperties* PP = CurParaProps();
    if (PP->HasMarker()) PP->MarkerProps()->UpdateFrom(CurCharProps());
    OnUpdateMarker(this, AllMarkerParts);
}

// ---------------------------------------------------------------- fonts and code pages

// The code page of byte text in the current font: the document code page when the font is not
// in the table; for the default charset 1 (also a font without \fcharset) DefCharsetCodePage when
// it is set, else the document code page (\ansicpg), as the writer meant; else the charset's
// code page.
// Which code page decodes what:
// - document text: GetCurrentCodePage, per run (the builder converts);
// - font, style and bookmark names, author, title, comments: CodePage;
// - field instructions: FFieldCodePage (GetCurrentCodePage when \fldinst starts and at each \f);
// - \pn texts and list level texts: GetCurrentCodePage at each byte;
// - \u in other destinations and UnicodeToAnsi: CodePage.
TRVCodePage TRVRTFReader::GetCurrentCodePage() {
    Integer Index = CurCharProps()->FontIndex();
    if (Index < 0 || Index >= FFontTable->Count()) return FCodePage;
    Byte Charset = FFontTable->Items(Index)->Charset();
    if (Charset == 1) return FDefCharsetCodePage != 0 ? FDefCharsetCodePage : FCodePage;
    return RVCharsetToCodePage(Charset);
}

TRVUnicodeString TRVRTFReader::AnsiToUnicode(const TRVAnsiString& S, TRVCodePage ACodePage) {
    return RVAnsiToUnicode(ACodePage, S);
}

TRVAnsiString TRVRTFReader::UnicodeToAnsi(const TRVUnicodeString& S) { return RVUnicodeToAnsi(FCodePage, S); }

void TRVRTFReader::GetFontFromCharProps(const TRVRTFCharProperties* ACharProps, String& FontName, Byte& Charset) {
    Integer Index = std::max(ACharProps->FontIndex(), 0);
    bool InTable = Index < FFontTable->Count();
    FontName = ACharProps->FontName();
    if (FontName.empty() && InTable) FontName = FFontTable->Items(Index)->Name();
    if (FontName.empty()) FontName = u"Times New Roman";
    Charset = InTable ? FFontTable->Items(Index)->Charset() : 1;
}

String TRVRTFReader::GetMarkerFontName(const TRVRTFMarkerProperties* Marker) {
    Integer Index = std::max(Marker->FontIndex(), 0);
    return Index < FFontTable->Count() ? FFontTable->Items(Index)->Name() : String();
}

Byte TRVRTFReader::GetMarkerCharset(const TRVRTFMarkerProperties* Marker) {
    Integer Index = std::max(Marker->FontIndex(), 0);
    return Index < FFontTable->Count() ? FFontTable->Items(Index)->Charset() : 1;
}

void TRVRTFReader::GetDefaultMarkerFont(String& FontName, Byte& Charset) {
    const Integer Index = FontIndexOf(FRTFState->DefFontNumber, FRTFState->DefFontNumber);
    if (Index < 0 || Index >= FFontTable->Count()) return TCustomRVMSWordReader::GetDefaultMarkerFont(FontName, Charset);
    FontName = FFontTable->Items(Index)->Name();
    Charset = FFontTable->Items(Index)->Charset();
}

bool TRVRTFReader::IsMarkerValid(const TRVRTFMarkerProperties* Marker) {
    return Marker->FontIndex() < FFontTable->Count() && Marker->Level() > 0;
}

// Index of the first font with Number, else of the first with DefaultNumber, else 0.
Integer TRVRTFReader::FontIndexOf(Integer Number, Integer DefaultNumber) const {
    auto It = FFontIndexByNumber.find(Number);
    if (It != FFontIndexByNumber.end()) return It->second;
    It = FFontIndexByNumber.find(DefaultNumber);
    if (It != FFontIndexByNumber.end()) return It->second;
    return 0;
}

// ---------------------------------------------------------------- look-ups by number

TRVRTFStyleSheet* TRVRTFReader::RVRTFStyleSheet() const { return static_cast<TRVRTFStyleSheet*>(StyleSheet()); }

// Entry Index changed its number from OldNumber (-1: new entry) to NewNumber. Entries only change
// at the end of the list, so every index list stays sorted.
void TRVRTFReader::NoteStyleEntryNumber(Integer Index, Integer OldNumber, Integer NewNumber) {
    if (OldNumber >= 0) {
        auto It = FStyleIndexByNumber.find(OldNumber);
        if (It != FStyleIndexByNumber.end() && !It->second.empty() && It->second.back() == Index)
            It->second.pop_back();
    }
    FStyleIndexByNumber[NewNumber].push_back(Index);
}

// Index of the first style entry with that number, or -1.
Integer TRVRTFReader::StyleEntryOf(Integer Number) const {
    if (Number < 0) return -1;
    auto It = FStyleIndexByNumber.find(Number);
    return It == FStyleIndexByNumber.end() || It->second.empty() ? -1 : It->second.front();
}

Integer TRVRTFReader::ListOverrideOf(Integer Number) const {
    auto It = FListOverrideByNumber.find(Number);
    return It == FListOverrideByNumber.end() ? -1 : It->second;
}

// ---------------------------------------------------------------- end of a destination

TRVRTFErrorCode TRVRTFReader::EndGroupAction(TRTFrds Dest, TRVRTFReaderState* Outer) {
    TRVRTFReaderState* State = FRTFState.get();
    switch (Dest) {
    case rdsFontTable:
        AppendFontName(TakeTmpString(FCodePage));
        FFontTable->RemoveCharsetSuffixes();
        return rtf_ec_OK;
    case rdsStyleSheet: {
        // Links resolved through the number index (linear in the number of styles).
        TRVRTFStyleSheet* Sheet = RVRTFStyleSheet();
        for (Integer i = 0; i < Sheet->Count(); ++i) {
            TRVRTFStyleSheetEntry* Entry = Sheet->Items(i);
            Entry->SetName(rtl::Trim(Entry->Name()));
            Entry->SetLinkIndex(StyleEntryOf(Entry->FLinkNumber));
            Entry->SetBasedOnIndex(StyleEntryOf(Entry->FBasedOnNumber));
            Entry->SetNextIndex(StyleEntryOf(Entry->FNextNumber));
        }
        Sheet->Adjust();
        FStylesHaveCSFont = false;
        for (Integer i = 0; i < Sheet->Count() && !FStylesHaveCSFont; ++i) {
            const TRVRTFCharProperties* C = Sheet->Items(i)->CharProps();
            FStylesHaveCSFont = !C->FontNameCS().empty() || C->SizeDoubleCS() > 0;
        }
        if (OnStyleSheet) OnStyleSheet(this);
        return rtf_ec_OK;
    }
    case rdsStyleSheetEntry:
    case rdsAuthor:
    case rdsTitle:
    case rdsDocComm: AppendCollectedText(Dest, TakeTmpString(FCodePage)); return rtf_ec_OK;
    case rdsBmkStart:
        State->FBmkStartName += TakeTmpString(FCodePage);
        if (OnBookmarkStart) OnBookmarkStart(this, State->FBmkStartName);
        State->FBmkStartName.clear();
        return rtf_ec_OK;
    case rdsPict: return EndPicture(Outer->rds == rdsShpPib);
    case rdsShpPropName:
        if (FInShape) FShape.PropName = rtl::Trim(TakeTmpString(FCodePage));
        ClearTmpString();
        return rtf_ec_OK;
    case rdsShpPropValue:
        if (FInShape) ApplyShapeProperty(FShape.PropName, TakeTmpString(FCodePage));
        ClearTmpString();
        return rtf_ec_OK;
    case rdsObject: FObject.reset(); return rtf_ec_OK;
    case rdsObjData: {
        TRVRTFErrorCode ec = Flush(false, true);
        if (ec != rtf_ec_OK) return ec;
        return InsertObject();
    }
    case rdsFldInst:
        FPendingError = rtf_ec_OK;
        if (Outer->rds == rdsField) ProcessField(FPosition);
        return FPendingError;
    case rdsFldTextFromResult:
        if (OnField) {
            FFieldResultText += TakeTmpString(FCodePage);
            State->RestoreFieldTextCharProps();
            TRVRTFFieldResultMode Mode = rtf_frm_Insert;
            OnField(this, State->FieldCode(), FFieldResultText, FPosition, false, Mode);
        }
        FFieldResultText.clear();
        ClearTmpString();
        return rtf_ec_OK;
    case rdsField: return EndField(Outer);
    case rdsListLevelText:
    case rdsLOListLevelText:
    case rdsListLevelNumbers:
    case rdsLOListLevelNumbers:
        // The first character counts the characters that follow it.
        if (TRVRTFListLevel97* Level = CurrentListLevel()) {
            if (Dest == rdsListLevelText || Dest == rdsLOListLevelText) {
                String T = Level->Text();
                if (!T.empty()) T.resize(std::min<size_t>(T.size(), size_t(1) + T[0]));
                Level->SetText(T);
            } else {
                TRVAnsiString N = Level->Numbers();
                if (!N.empty()) N.resize(std::min<size_t>(N.size(), size_t(1) + static_cast<Byte>(N[0])));
                Level->SetNumbers(N);
            }
        }
        return rtf_ec_OK;
    default: return rtf_ec_OK;
    }
}

// ---------------------------------------------------------------- fields

bool TRVRTFReader::IsHyperlinkField(const String& FieldCode) {
    // Asked for every run of text: compared in place.
    const std::u16string_view Code(FieldCode);
    return Code.starts_with(u"HYPERLINK") || Code.starts_with(u"REF") || Code.starts_with(u"PAGEREF");
}

bool TRVRTFReader::IsMergeField(const String& FieldCode) { return RVStartsWithW(FieldCode, u"MERGEFIELD"); }

TRVRTFReaderState* TRVRTFReader::FindHypertextState() {
    if (!FRTFState->FieldCode().empty() && IsHyperlinkField(rtl::Trim(FRTFState->FieldCode()))) return FRTFState.get();
    Integer Index = FSaveInfo.empty() ? -1 : FSaveInfo.back().Hyperlink;
    return Index >= 0 ? FSaveList[Index].get() : nullptr;
}

TRVRTFReaderState* TRVRTFReader::FindMergeFieldState() {
    if (IsMergeField(rtl::Trim(FRTFState->FieldCode()))) return FRTFState.get();
    Integer Index = FSaveInfo.empty() ? -1 : FSaveInfo.back().MergeField;
    return Index >= 0 ? FSaveList[Index].get() : nullptr;
}

bool TRVRTFReader::IsCurHypertext() { return FindHypertextState() != nullptr; }

bool TRVRTFReader::GetCurHypertextFieldCode(String& S) {
    TRVRTFReaderState* State = FindHypertextState();
    S = State ? State->FieldCode() : String();
    return State != nullptr;
}

bool TRVRTFReader::GetCurMergeFieldCode(String& S) {
    TRVRTFReaderState* State = FindMergeFieldState();
    S = State ? State->FieldCode() : String();
    return State != nullptr;
}

String TRVRTFReader::GetCurFieldCode() { return FRTFState->FieldCode(); }

bool TRVRTFReader::ProcessIncludePictureField(TRVRTFPosition& Position) {
    if (!OnNewPicture) return false;
    try {
        std::unique_ptr<TRVGraphicFM> Graphic;
        bool Invalid = false;
        String FileName;
        GetIncludePicture(Graphic, Invalid, FileName);
        if (!Graphic) return false;
        TRVRTFReaderState* State = FRTFState.get();
        if (Invalid) {
            State->FInvalidFieldPicture = std::move(Graphic);
            return false;
        }
        UpdateTableNesting(true);
        CurParaProps()->Finalize();
        bool Inserted = false;
        OnNewPicture(this, nullptr, std::move(Graphic), Position, FileName, Inserted);
        FAfterTableRow = false;
        Position = rtf_ts_ContinuePara;
        State->FFieldPictureIncluded = true;
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TRVRTFReader::ProcessSymbolField(TRVRTFPosition& Position) {
    Integer CharCode = 0, SizeDouble = -1;
    bool IsUnicode = false;
    String FontName;
    bool Parsed;
    try {
        Parsed = ParseSymbolField(CharCode, IsUnicode, SizeDouble, FontName);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
    if (!Parsed) return false;
    TRVRTFReaderState* State = FRTFState.get();
    TRVRTFCharProperties* CP = State->CharProps();
    Integer SavedSize = CP->SizeDoubleNormal();
    String SavedName = CP->FontNameDef();
    bool SavedCS = CP->IsCS();
    if (SizeDouble > 0) CP->SetSizeDoubleNormal(SizeDouble);
    if (!FontName.empty()) CP->SetFontNameDef(FontName);
    bool Printed = false;
    TRVRTFErrorCode ec = rtf_ec_OK;
    if (IsUnicode) {
        TRTFrds SavedDest = State->rds;
        for (auto It = FSaveList.rbegin(); It != FSaveList.rend(); ++It)
            if ((*It)->rds != rdsField && (*It)->rds != rdsFldInst) {
                State->rds = (*It)->rds;
                break;
            }
        for (Char C : RVCodePointToUnicode(static_cast<Cardinal>(CharCode))) {
            ec = ParseCharW(C);
            if (ec != rtf_ec_OK) break;
        }
        if (ec == rtf_ec_OK) ec = Flush(true, true);
        State->rds = SavedDest;
        Printed = true;
    } else if (CharCode >= 0 && CharCode <= 255) {
        // Position is the reader's own position (ProcessField gets FPosition).
        (void)Position;
        ec = PrintChar(static_cast<Byte>(CharCode), true, true);
        if (ec == rtf_ec_OK) ec = Flush(true, true);
        Printed = true;
    }
    CP->SetSizeDoubleNormal(SavedSize);
    CP->SetFontNameDef(SavedName);
    CP->SetIsCS(SavedCS);
    if (ec != rtf_ec_OK && FPendingError == rtf_ec_OK) FPendingError = ec;
    if (Printed) State->FFieldInserted = true;
    return true;
}

bool TRVRTFReader::ProcessSeqField(TRVRTFPosition& Position) {
    String SeqName;
    TRVRTFSeqType NumberingType;
    bool Reset;
    Integer StartFrom;
    if (!ParseSeqField(SeqName, NumberingType, Reset, StartFrom)) return false;
    if (!DoNewSeq(Position, SeqName, NumberingType, Reset, StartFrom)) return false;
    FAfterTableRow = false;
    FRTFState->FFieldInserted = true;
    return true;
}

bool TRVRTFReader::ProcessPageField(TRVRTFPosition& Position) {
    bool IsPageNumber;
    TRVRTFPageNumberType NumberingType;
    if (!ParsePageField(IsPageNumber, NumberingType)) return false;
    bool Fired = IsPageNumber ? DoNewPageNumber(Position, NumberingType) : DoNewPageCount(Position, NumberingType);
    if (!Fired) return false;
    FAfterTableRow = false;
    FRTFState->FFieldInserted = true;
    return true;
}

bool TRVRTFReader::ProcessDocPropertyPagesField(TRVRTFPosition& Position) {
    if (!IsDocPropertyPagesField()) return false;
    if (!DoNewPageCount(Position, rtf_pntDecimal)) return false;
    FAfterTableRow = false;
    FRTFState->FFieldInserted = true;
    return true;
}

bool TRVRTFReader::ProcessCustomField(TRVRTFPosition& Position) {
    if (!OnField) return false;
    TRVRTFReaderState* State = FRTFState.get();
    State->RestoreFieldTextCharProps();
    TRVRTFFieldResultMode Mode = rtf_frm_Insert;
    OnField(this, State->FieldCode(), String(), Position, true, Mode);
    switch (Mode) {
    case rtf_frm_Skip:
        FAfterTableRow = false;
        State->FFieldInserted = true;
        return true;
    case rtf_frm_CollectText: State->FFieldNeedCollectText = true; return false;
    default: return false;
    }
}

// The \field group ends: a placeholder picture of an INCLUDEPICTURE field that nothing replaced
// is reported, then the field's state is cleared.
TRVRTFErrorCode TRVRTFReader::EndField(TRVRTFReaderState* Outer) {
    TRVRTFReaderState* State = FRTFState.get();
    TRVRTFErrorCode ec = rtf_ec_OK;
    if (OnNewPicture && State->FInvalidFieldPicture) {
        CurParaProps()->Finalize();
        RVGetGraphicHandler()->AfterImportGraphic(State->FInvalidFieldPicture.get());
        State->SetFieldCode(Outer->FieldCode());
        UpdateTableNesting(true);
        bool Inserted = false;
        try {
            OnNewPicture(this, nullptr, std::move(State->FInvalidFieldPicture), FPosition, String(), Inserted);
        } catch (...) {
            rtl::InputFailureOnly();
            ec = rtf_ec_Aborted;
        }
        State->FInvalidFieldPicture.reset();
        FPosition = rtf_ts_ContinuePara;
    }
    State->SetFieldCode(String());
    State->FFieldPictureIncluded = false;
    State->FInvalidFieldPicture.reset();
    FAfterTableRow = false;
    return ec;
}

// ---------------------------------------------------------------- tables

bool TRVRTFReader::DoTable(TRVRTFTableEventKind WhatHappens, bool ForRootTable) {
    DoUpdateMarker();
    bool Processed = true;
    if (OnTable) OnTable(this, WhatHappens, ForRootTable, Processed);
    FAfterTableRow = WhatHappens == rvf_tbl_TableEnd || WhatHappens == rvf_tbl_TableForcedEnd ||
                     WhatHappens == rvf_tbl_RowEnd;
    return Processed;
}

// Announces table levels the paragraph has entered, and (when allowed) closes the levels it
// has left.
void TRVRTFReader::UpdateTableNesting(bool AllowClose) {
    TRVRTFParaProperties* PP = CurParaProps();
    Integer L = PP->InTable() ? std::max(PP->NestingLevel(), 0) : 0;
    // A level is announced by one event each: a hostile \itap costs no more than real tables.
    L = std::min(L, MaxTableNesting);
    Integer Level = FCurrentNestingLevel;
    if (Level < L) {
        if (Level == 0) FRootCellIndex = 0;
        for (; Level < L; ++Level) DoTable(rvf_tbl_TableStart, false);
    } else if (!PP->NoTableEv() && AllowClose && L < Level) {
        while (Level > L) {
            if (!DoTable(rvf_tbl_TableEnd, false)) break;
            --Level;
        }
    }
    FCurrentNestingLevel = Level;
}

// At the end of a footnote: forced ends for the note's open tables.
void TRVRTFReader::ForceEndTables() {
    for (Integer i = FCurrentNestingLevel; i > 0; --i)
        if (!DoTable(rvf_tbl_TableForcedEnd, false)) break;
    TRVRTFParaProperties* PP = CurParaProps();
    FCurrentNestingLevel = PP->InTable() ? std::min(std::max(PP->NestingLevel(), 0), MaxTableNesting) : 0;
}

// At the end of a header or footer: table ends for its open tables.
void TRVRTFReader::EndTables() {
    for (Integer i = FCurrentNestingLevel; i > 0; --i)
        if (!DoTable(rvf_tbl_TableEnd, false)) break;
    FCurrentNestingLevel = 0;
}

TRVRTFErrorCode TRVRTFReader::DoCellEnd(bool ForRootTable) {
    UpdateTableNesting(true);
    SetEndingCell(true);
    TRVRTFErrorCode ec = PrintChar(13, true, true);
    SetEndingCell(false);
    if (ec != rtf_ec_OK) return ec;
    FPosition = rtf_ts_NewPara;
    UpdateTableNesting(false);
    if (ForRootTable && FRootCellIndex < INT32_MAX) ++FRootCellIndex;
    DoTable(rvf_tbl_CellEnd, ForRootTable);
    return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::DoRowEnd(bool ForRootTable) {
    CurRowProps()->Finalize();
    if (ForRootTable) {
        FCurrentNestingLevel = 1;
        FRootCellIndex = 0;
    }
    UpdateTableNesting(true);
    FText.clear();  // text between the last cell and the row end is not reported
    FTextW.clear();
    DoTable(rvf_tbl_RowEnd, ForRootTable);
    return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyTablePropChange(Integer PropCode, Integer Value) {
    TRVRTFReaderState* State = FRTFState.get();
    TRVRTFParaProperties* PP = State->ParaProps();
    TRVRTFRowProperties* RP = State->RowProps();
    TRVRTFCellProperties* LC = RP->GetLastCellProps();
    auto Width = [](bool Invert, Integer V) { return Invert ? static_cast<Integer>(-int64_t(V)) : V; };
    auto Scaled = [](Integer V) {
        return V >= 1 ? static_cast<Integer>(std::min<int64_t>(int64_t(V) * 15, INT32_MAX)) : V;
    };
    bool Found;
    TRVColor Color;
    switch (PropCode) {
    case ipropTrowd: return ParseSpecialProperty(PropCode);
    case ipropInTable:
        PP->SetInTable(true);
        if (PP->NestingLevel() == 0) PP->SetNestingLevel(1);
        break;
    case ipropItap:
        PP->SetNestingLevel(Value);
        if (Value > 0) PP->SetInTable(true);
        break;
    case ipropRowEnd: return DoRowEnd(Value == 0);
    case ipropCellEnd: return DoCellEnd(Value == 0);
    case ipropLastRow: RP->SetLastRow(true); break;
    case ipropRowAlign:
        RP->SetAlignment(static_cast<TRVRTFAlignment>(Value));
        RP->SetAlignmentDefined(true);
        break;
    case ipropRowRtl: RP->SetRightToLeft(Value != 0); break;
    case ipropRowGapH: RP->SetGapHTw(Value); break;
    case ipropRowLeft: RP->SetLeftTw(Value); break;
    case ipropRowHeight:
        RP->SetExactHeight(Value < 0);
        RP->SetHeightTw(static_cast<Integer>(std::min<int64_t>(std::abs(int64_t(Value)), INT32_MAX)));
        break;
    case ipropRowHeader: RP->SetHeading(true); break;
    case ipropRowKeep: RP->SetKeepTogether(true); break;
    case ipropRowAutoFit: RP->SetAutoFit(Value != 0); break;
    case ipropRowBestWidth: RP->SetBestWidth(Width(RP->InvertWidth(), Value)); break;
    case ipropRowWidthType:
        if (Value == 2) {
            if (!RP->InvertWidth()) RP->SetBestWidth(Width(true, RP->BestWidth()));
            RP->SetInvertWidth(true);
        } else if (Value != 3) {
            RP->SetBestWidth(0);
        }
        break;
    case ipropRowPaddL: case ipropRowPaddT: case ipropRowPaddR: case ipropRowPaddB:
        RP->FPaddingTw[PropCode - ipropRowPaddL] = Value;
        break;
    case ipropRowPaddFL: case ipropRowPaddFT: case ipropRowPaddFR: case ipropRowPaddFB:
        RP->FUsePadding[PropCode - ipropRowPaddFL] = Value == 3;
        break;
    case ipropRowSpcL: case ipropRowSpcT: case ipropRowSpcR: case ipropRowSpcB:
        RP->FSpacingTw[PropCode - ipropRowSpcL] = Value;
        break;
    case ipropRowSpcFL: case ipropRowSpcFT: case ipropRowSpcFR: case ipropRowSpcFB:
        RP->FUseSpacing[PropCode - ipropRowSpcFL] = Value == 3;
        break;
    case ipropCellPaddL: case ipropCellPaddT: case ipropCellPaddR: case ipropCellPaddB:
    case ipropCellPaddFL: case ipropCellPaddFT: case ipropCellPaddFR: case ipropCellPaddFB: {
        // A cell's own padding stands for its row's (the imported table keeps one padding per
        // direction). As Word writes it, and other programs follow, \clpadl is the top side and
        // \clpadt the left one; a value counts only in twips (its unit word 3).
        const bool unit = PropCode >= ipropCellPaddFL;
        static constexpr TRVRTFSide SideOfWord[] = {rtf_side_Top, rtf_side_Left, rtf_side_Right, rtf_side_Bottom};
        const TRVRTFSide side = SideOfWord[PropCode - (unit ? ipropCellPaddFL : ipropCellPaddL)];
        if (unit)
            RP->FUsePadding[side] = Value == 3;
        else
            RP->FPaddingTw[side] = Value;
        break;
    }
    case ipropCellX:
        if (!LC) break;
        LC->SetRightBoundaryTw(Value);
        // A row definition keeps at most MaxCells cells: every group copies the definition.
        if (RP->CellProps()->Count() < MaxCells) RP->CellProps()->AddNew();
        RP->SetAssumedLastCell(true);
        RP->SetNewCellProps(true);
        break;
    case ipropRVCellBestWidth:
    case ipropRVCellBestHeight:
    case ipropRVTableBestWidth:
    case ipropRVCellBestWidthTw:
    case ipropRVCellBestHeightTw:
    case ipropRVTableBestWidthTw:
        RP->SetRodoVudaSpecial(true);
        if (PropCode == ipropRVTableBestWidth) RP->SetBestWidth(Scaled(Value));
        else if (PropCode == ipropRVTableBestWidthTw) RP->SetBestWidth(Value);
        else if (LC) {
            if (PropCode == ipropRVCellBestWidth) LC->SetBestWidth(Scaled(Value));
            else if (PropCode == ipropRVCellBestWidthTw) LC->SetBestWidth(Value);
            else if (PropCode == ipropRVCellBestHeight)
                LC->SetBestHeightTw(static_cast<Integer>(std::clamp<int64_t>(int64_t(Value) * 15, INT32_MIN, INT32_MAX)));
            else LC->SetBestHeightTw(Value);
        }
        break;
    case ipropNoTableEv: PP->SetNoTableEv(true); break;
    default:
        if (!LC) break;
        switch (PropCode) {
        case ipropCellVMerge:
            if (LC->VMerge() != rtf_cm_First) LC->SetVMerge(static_cast<TRVRTFCellMerge>(Value));
            break;
        case ipropCellHMerge:
            if (LC->HMerge() != rtf_cm_First) LC->SetHMerge(static_cast<TRVRTFCellMerge>(Value));
            break;
        case ipropCellTextFlow: LC->SetTextFlow(static_cast<TRVRTFCellTextFlow>(Value)); break;
        case ipropCellBestWidth: LC->SetBestWidth(Width(LC->InvertWidth, Value)); break;
        case ipropCellWidthType:
            if (Value == 2) {
                if (!LC->InvertWidth) LC->SetBestWidth(Width(true, LC->BestWidth()));
                LC->InvertWidth = true;
            } else if (Value != 3) {
                LC->SetBestWidth(0);
            }
            break;
        case ipropCellColor:
        case ipropCellColorRaw:
            Color = ColorOf(Value, Found);
            if (Found) LC->SetColor(Color == 0xFF000000u ? 0 : Color);
            break;
        case ipropCellForeColor:
            Color = ColorOf(Value, Found);
            if (Found) LC->SetForeColor(Color);
            break;
        case ipropCellShading: LC->SetShading(Value); break;
        case ipropCellVAlign: LC->SetVAlign(static_cast<TRVRTFVAlign>(Value)); break;
        default: break;
        }
        break;
    }
    return rtf_ec_OK;
}

// ---------------------------------------------------------------- pictures and objects

TRVRTFErrorCode TRVRTFReader::ApplyPictPropChange(Integer PropCode, Integer Value) {
    TRVRTFPicture* P = FPicture.get();
    if (!P) return rtf_ec_OK;
    switch (PropCode) {
    case ipropPicW: P->SetPicW(Value); break;
    case ipropPicH: P->SetPicH(Value); break;
    case ipropPicWGoal: P->SetPicWGoalTw(Value); break;
    case ipropPicHGoal: P->SetPicHGoalTw(Value); break;
    case ipropPicScaleX: P->SetPicScaleX(Value); break;
    case ipropPicScaleY: P->SetPicScaleY(Value); break;
    case ipropWBMWidthBytes: P->FWBMWidthBytes = Value; break;
    case ipropWBMBitsPixel: P->FWBMBitsPixel = Value; break;
    case ipropWBMPlanes: P->FWBMPlanes = Value; break;
    case ipropEmfBlip: P->SetPicType(rtf_pict_EMF); break;
    case ipropPngBlip: P->SetPicType(rtf_pict_PNG); break;
    case ipropJpegBlip: P->SetPicType(rtf_pict_JPEG); break;
    case ipropMacPict: P->SetPicType(rtf_pict_MacPict); break;
    case ipropPmMetafile: P->SetPicType(rtf_pict_PmMetafile); break;
    case ipropDIBitmap:
        P->SetPicType(rtf_pict_DIB);
        // room for the bitmap file header written in front of the data
        if (P->FData()->Size() < 14) P->FData()->SetSize(14);
        P->FData()->SetPosition(14);
        break;
    case ipropWBitmap: P->SetPicType(rtf_pict_DDB); break;
    case ipropWMetafile: break;  // Windows metafiles stay rtf_pict_EMF
    case ipropPicBmp: P->SetMetafileWithBitmap(true); break;
    default: break;
    }
    return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyObjPropChange(Integer PropCode, Integer Value) {
    if (!FObject) return rtf_ec_OK;
    if (PropCode >= ipropObjEmb && PropCode <= ipropObjOCX)
        FObject->SetObjType(static_cast<TRVRTFObjectType>(PropCode - ipropObjEmb));
    else if (PropCode == ipropObjW)
        FObject->SetWidthTw(Value);
    else if (PropCode == ipropObjH)
        FObject->SetHeightTw(Value);
    return rtf_ec_OK;
}

// A byte of picture data: binary data as it is; hexadecimal data in one tight loop over the
// input, through a 64 KiB buffer, until a byte that is not a hex digit or white space.
TRVRTFErrorCode TRVRTFReader::ParsePictureChar(Byte C, bool Binary) {
    if (!FPicture) return rtf_ec_OK;
    TRVMemoryStream* Data = FPicture->FData();
    if (Binary) {
        Data->WriteBuffer(&C, 1);
        return rtf_ec_OK;
    }
    FPicHexVal = 0;
    FPicHexStrt = true;
    std::vector<Byte> Buffer;
    Buffer.reserve(65536);
    bool AnyDigit = false;
    for (;;) {
        Integer V = HexValue(C);
        if (V >= 0) {
            AnyDigit = true;
            if (FPicHexStrt) {
                FPicHexVal = static_cast<Byte>(V);
                FPicHexStrt = false;
            } else {
                Buffer.push_back(static_cast<Byte>(FPicHexVal * 16 + V));
                FPicHexStrt = true;
                if (Buffer.size() == 65536) {
                    Data->WriteBuffer(Buffer.data(), static_cast<Int64>(Buffer.size()));
                    Buffer.clear();
                }
            }
        } else if (C != ' ' && C != 13 && C != 10) {
            break;
        }
        if (IsEndOfInput()) return rtf_ec_OK;  // the buffered bytes are lost
        C = GetCharOrFail();
    }
    if (!AnyDigit) return rtf_ec_InvalidPicture;
    if (!Buffer.empty()) Data->WriteBuffer(Buffer.data(), static_cast<Int64>(Buffer.size()));
    UngetChar();  // the byte that ended the data goes back to the main loop
    return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ParseObjDataChar(Byte C, bool Binary) {
    if (!FObject) return rtf_ec_OK;
    if (Binary) {
        FObject->Data()->WriteBuffer(&C, 1);
        return rtf_ec_OK;
    }
    Integer V = HexValue(C);
    if (V < 0) return rtf_ec_InvalidPicture;
    if (FPicHexStrt) {
        FPicHexVal = static_cast<Byte>(V);
        FPicHexStrt = false;
    } else {
        Byte B = static_cast<Byte>(FPicHexVal * 16 + V);
        FObject->Data()->WriteBuffer(&B, 1);
        FPicHexStrt = true;
    }
    return rtf_ec_OK;
}

namespace {

// The offset of the pixels in a bitmap file whose info header (and palette) starts at Info:
// the 14 bytes of the file header, the info header, the colour masks of a 40-byte header with
// bit fields, and the palette. 0 when the header is not one of the known sizes.
uint32_t RVDIBPixelOffset(const Byte* Info, Int64 Size) {
    auto U32 = [Info](int At) {
        return uint32_t(Info[At]) | uint32_t(Info[At + 1]) << 8 | uint32_t(Info[At + 2]) << 16 |
               uint32_t(Info[At + 3]) << 24;
    };
    if (Size < 12) return 0;
    const uint32_t HeaderSize = U32(0);
    if (HeaderSize == 12) {  // core header: 3-byte palette entries
        const uint32_t Bits = uint32_t(Info[10]) | uint32_t(Info[11]) << 8;
        return 14 + 12 + (Bits <= 8 ? (1u << Bits) * 3 : 0);
    }
    if (HeaderSize < 40 || HeaderSize > 124 || Size < 40) return 0;
    const uint32_t Bits = uint32_t(Info[14]) | uint32_t(Info[15]) << 8;
    const uint32_t Compression = U32(16);
    uint32_t Colors = U32(32);
    if (Colors == 0 && Bits <= 8) Colors = 1u << Bits;
    if (Colors > 256 && Bits <= 8) Colors = 256;
    if (Bits > 8 && Colors > 65536) return 0;
    const uint32_t Masks = HeaderSize == 40 && (Compression == 3 || Compression == 6) ? (Compression == 3 ? 12 : 16) : 0;
    return 14 + HeaderSize + Masks + Colors * 4;
}
}  // namespace

// The end of a \pict group: the picture is decoded (PNG, JPEG, bitmaps) and reported.
TRVRTFErrorCode TRVRTFReader::EndPicture(bool InShape) {
    TRVRTFErrorCode ec = Flush(false, true);
    if (ec != rtf_ec_OK) return ec;
    TRVRTFReaderState* State = FRTFState.get();
    std::unique_ptr<TRVRTFPicture> Picture = std::move(FPicture);
    if (!State->FFieldPictureIncluded) {
        if (!Picture) {
            if (OnNewPicture) ec = rtf_ec_InvalidPicture;
        } else {
            std::unique_ptr<TRVGraphicFM> Graphic;
            TRVGraphicHandler* Handler = RVGetGraphicHandler();
            TRVMemoryStream* Data = Picture->FData();
            switch (Picture->PicType()) {
            case rtf_pict_PNG: Graphic = Handler->CreateGraphicByType(rvgtPNG); break;
            case rtf_pict_JPEG: Graphic = Handler->CreateGraphicByType(rvgtJPEG); break;
            case rtf_pict_DIB:
            case rtf_pict_DDB: Graphic = Handler->CreateGraphicByType(rvgtBitmap); break;
            default: break;
            }
            if (Picture->PicType() == rtf_pict_DIB) {
                // the bitmap file header in the 14 bytes kept free; the offset of the pixels is
                // computed from the info header and the palette, as the decoders need it
                if (Data->Size() < 14) Data->SetSize(14);
                uint32_t Size = static_cast<uint32_t>(Data->Size());
                uint32_t Off = RVDIBPixelOffset(static_cast<const Byte*>(Data->Memory()) + 14, Data->Size() - 14);
                Byte Header[14] = {'B', 'M', Byte(Size), Byte(Size >> 8), Byte(Size >> 16), Byte(Size >> 24), 0, 0, 0, 0,
                                   Byte(Off), Byte(Off >> 8), Byte(Off >> 16), Byte(Off >> 24)};
                Data->SetPosition(0);
                Data->WriteBuffer(Header, 14);
            }
            Int64 MinSize = Picture->PicType() == rtf_pict_DIB ? 14 : 0;
            if (Graphic && Data->Size() > MinSize) {
                Data->SetPosition(0);
                // Data no decoder reads (also bytes the platform keeps undecoded) gives no
                // graphic: the builder shows a placeholder and the read goes on.
                try {
                    Graphic->LoadFromStream(Data, false);
                } catch (...) {
                    rtl::InputFailureOnly();
                    Graphic.reset();
                }
                if (auto* Raster = dynamic_cast<TRVRasterGraphicFM*>(Graphic.get()); Raster && !Raster->UndecodedData().empty() &&
                    (!Raster->BitmapAsIs() || Raster->BitmapAsIs()->IsEmpty()))
                    Graphic.reset();
                if (Graphic && (Graphic->Empty() || Graphic->Width() <= 0 || Graphic->Height() <= 0)) Graphic.reset();
            } else {
                Graphic.reset();  // no data: a placeholder
            }
            // Also a picture shown as a placeholder (a metafile) keeps the size the file gives it.
            if (Picture->PicWGoalTw() != 0 && Picture->PicHGoalTw() != 0) {
                Picture->SetSuggestedWidthTw(Picture->PicWGoalTw());
                Picture->SetSuggestedHeightTw(Picture->PicHGoalTw());
            }
            if (InShape) ApplyShapeToPicture(Picture.get());
            if (Graphic) Handler->AfterImportGraphic(Graphic.get());
            bool Inserted = false;
            if (ec == rtf_ec_OK && OnNewPicture) {
                CurParaProps()->Finalize();
                UpdateTableNesting(true);
                Data->SetPosition(0);
                try {
                    OnNewPicture(this, Picture.get(), std::move(Graphic), FPosition, String(), Inserted);
                } catch (...) {
                    rtl::InputFailureOnly();
                    ec = rtf_ec_Aborted;
                }
                if (Picture->ShpPict()) FShpPictInserted = Inserted;
                if (InShape) FShape.PictureInserted = Inserted;
                if (Inserted) FPosition = rtf_ts_ContinuePara;
            }
            if (ec == rtf_ec_OK && !Inserted && OnNewPicture && State->FInvalidFieldPicture) {
                CurParaProps()->Finalize();
                Handler->AfterImportGraphic(State->FInvalidFieldPicture.get());
                bool PlaceholderInserted = false;
                try {
                    OnNewPicture(this, nullptr, std::move(State->FInvalidFieldPicture), FPosition, String(),
                                 PlaceholderInserted);
                } catch (...) {
                    rtl::InputFailureOnly();
                    ec = rtf_ec_Aborted;
                }
                FPosition = rtf_ts_ContinuePara;
            }
        }
    }
    State->FInvalidFieldPicture.reset();
    FAfterTableRow = false;
    return ec;
}

// An embedded object that no handler took and that has no \result leaves nothing in the text.
void TRVRTFReader::EndObjectGroup() {
    if (!FObjectResultRead && !FObjectInserted) AddWarning(rtf_rw_ObjectDropped);
    FObjectGroup = 0;
    FObjectResultRead = false;
}

// ---------------------------------------------------------------- drawing shapes

namespace {

// A shape property's number ("3", " -12 "); Def when the value is none.
Integer RVShapePropertyNumber(const TRVUnicodeString& Value, Integer Def) {
    const TRVUnicodeString V = rtl::Trim(Value);
    if (V.empty() || V.size() > 11) return Def;
    Int64 N = 0;
    size_t i = 0;
    const bool Negative = V[0] == u'-';
    if (Negative) ++i;
    if (i == V.size()) return Def;
    for (; i < V.size(); ++i) {
        if (V[i] < u'0' || V[i] > u'9') return Def;
        N = N * 10 + (V[i] - u'0');
    }
    if (Negative) N = -N;
    return N < INT32_MIN || N > INT32_MAX ? Def : static_cast<Integer>(N);
}

// Sizes and distances from a file stay within what a page can hold (22 inches in twips, and in
// EMU), so later arithmetic on them cannot overflow.
constexpr Int64 MaxShapeTwips = 31680;
constexpr Integer MaxShapeEMU = 31680 * 635;

}  // namespace

void TRVRTFReader::ApplyShapeProperty(const String& Name, const TRVUnicodeString& Value) {
    const std::u16string_view N(Name);
    Integer* Dist = nullptr;
    if (N == u"posh") FShape.PosH = RVShapePropertyNumber(Value, 0);
    else if (N == u"posrelh") FShape.PosRelH = RVShapePropertyNumber(Value, -1);
    else if (N == u"dxWrapDistLeft") Dist = &FShape.WrapDistEMU[0];
    else if (N == u"dyWrapDistTop") Dist = &FShape.WrapDistEMU[1];
    else if (N == u"dxWrapDistRight") Dist = &FShape.WrapDistEMU[2];
    else if (N == u"dyWrapDistBottom") Dist = &FShape.WrapDistEMU[3];
    else if (N == u"wzDescription") FShape.Description = Value;
    if (Dist) *Dist = std::clamp(RVShapePropertyNumber(Value, 0), 0, MaxShapeEMU);
}

// The picture of a shape takes the shape's size (its rectangle, when it has one; else the
// picture's own goal size and scaling stand), its wrapping distances as margins, its description
// and its alignment.
void TRVRTFReader::ApplyShapeToPicture(TRVRTFPicture* Picture) {
    const Int64 W = Int64(FShape.Right) - FShape.Left, H = Int64(FShape.Bottom) - FShape.Top;
    if (W > 0 && H > 0 && W <= MaxShapeTwips && H <= MaxShapeTwips) {
        Picture->SetSuggestedWidthTw(static_cast<Integer>(W));
        Picture->SetSuggestedHeightTw(static_cast<Integer>(H));
        Picture->SetPicScaleX(100);
        Picture->SetPicScaleY(100);
    }
    Picture->SetMarginLeftEMU(FShape.WrapDistEMU[0]);
    Picture->SetMarginTopEMU(FShape.WrapDistEMU[1]);
    Picture->SetMarginRightEMU(FShape.WrapDistEMU[2]);
    Picture->SetMarginBottomEMU(FShape.WrapDistEMU[3]);
    if (!FShape.Description.empty()) Picture->SetAltText(FShape.Description);
    Picture->SetAlignH(ShapeAlignment());
}

// The text column a shape's picture floats in, in twips from the page's left edge, and the page's
// left margin. The section's column is its page width less its margins (the width as the file
// gives it, whatever its orientation says, as the program that wrote the shape measured it); in a
// cell of the outermost table it is the cell's text: the cell's boundaries in the row's
// definition (with the cells merged into it) less the row's padding. False where no column is
// known: in a note, a nested table, a section of several columns, a cell beyond its row's
// definition.
bool TRVRTFReader::ShapeColumn(Int64& ColumnLeft, Int64& ColumnRight, Int64& MarginLeft) {
    if (FRTFState->FInNote) return false;
    const TRVRTFSectionProperties* Sect = CurSectProps();
    const TRVRTFDocProperties* Doc = DocProps();
    if (Sect->ColumnCount() > 1) return false;
    const Int64 Paper = Sect->PaperWidthTw() >= 0 ? Sect->PaperWidthTw() : Doc->PaperWidthTw();
    const Int64 Left = Sect->LeftMarginTw() >= 0 ? Sect->LeftMarginTw() : Doc->LeftMarginTw();
    const Int64 Right = Sect->RightMarginTw() >= 0 ? Sect->RightMarginTw() : Doc->RightMarginTw();
    MarginLeft = Left;
    ColumnLeft = Left;
    ColumnRight = Paper - Right;
    const TRVRTFParaProperties* PP = CurParaProps();
    const Integer Level = PP->InTable() ? std::max(PP->NestingLevel(), 0) : 0;
    if (Level > 1) return false;
    if (Level == 1) {
        const TRVRTFRowProperties* RP = CurRowProps();
        const TRVRTFCellPropsList* Cells = RP->CellProps();
        const Integer k = FRootCellIndex;
        if (!Cells || k >= Cells->Count()) return false;
        Integer Last = k;
        while (Last + 1 < Cells->Count() && Cells->Items(Last + 1)->HMerge() == rtf_cm_Merged) ++Last;
        const Int64 CellLeft = k == 0 ? RP->LeftTw() : Cells->Items(k - 1)->RightBoundaryTw();
        const Int64 CellRight = Cells->Items(Last)->RightBoundaryTw();
        auto Padding = [RP](TRVRTFSide Side) -> Int64 {
            return RP->GetUsePadding(Side) ? RP->GetPaddingTw(Side) : RP->GapHTw();
        };
        ColumnLeft = Left + CellLeft + Padding(rtf_side_Left);
        ColumnRight = Left + CellRight - Padding(rtf_side_Right);
    }
    return ColumnRight > ColumnLeft;
}

// A shape aligned to the left or right side ("posh" 1 or 3) floats at that side, a centred one
// ("posh" 2) at the left. Any other shape is placed by its rectangle, measured from the page
// ("posrelh" 1, \shpbxpage), the margin (0, \shpbxmargin), or the column or the character (2
// and 3; "posrelh" stands before \shpbx..., and with neither the shape is placed from the
// column): it floats at the side of its text column that the rectangle, kept within the column,
// is nearer to, at the left when it stands in the middle. A character's position is not known
// while reading: it is taken as the column's left edge, which is where a picture anchored to a
// paragraph is measured from, and how LibreOffice reads such a shape back. Where no column is
// known (ShapeColumn), or the shape has no rectangle, the picture stays in the line.
TRVRTFPictureAlign TRVRTFReader::ShapeAlignment() {
    switch (FShape.PosH) {
    case 1:
    case 2: return rtf_pa_Left;
    case 3: return rtf_pa_Right;
    default: break;
    }
    if (FShape.Right <= FShape.Left) return rtf_pa_Inline;
    Int64 ColumnLeft = 0, ColumnRight = 0, MarginLeft = 0;
    if (!ShapeColumn(ColumnLeft, ColumnRight, MarginLeft)) return rtf_pa_Inline;
    const Integer Rel = FShape.PosRelH >= 0 ? FShape.PosRelH : FShape.RelH >= 0 ? FShape.RelH : 2;
    const Int64 Origin = Rel == 1 ? 0 : Rel == 0 ? MarginLeft : ColumnLeft;
    const Int64 L = std::clamp(Origin + FShape.Left, ColumnLeft, ColumnRight);
    const Int64 R = std::clamp(Origin + FShape.Right, ColumnLeft, ColumnRight);
    // A point either way counts as the middle: programs round positions and sizes differently.
    constexpr Int64 Tolerance = 20;
    return (ColumnRight - R) + Tolerance < (L - ColumnLeft) ? rtf_pa_Right : rtf_pa_Left;
}

// A shape whose picture property held no picture (a text box, a line, another drawing) is not
// read; the read says so.
void TRVRTFReader::EndShape() {
    if (!FShape.HasPicture) AddWarning(rtf_rw_ShapeDropped);
    FInShape = false;
    FShape = TShape();
}

TRVRTFErrorCode TRVRTFReader::InsertObject() {
    TRVRTFErrorCode ec = rtf_ec_OK;
    if (OnNewObject && FObject) {
        CurParaProps()->Finalize();
        FObject->Data()->SetPosition(0);
        try {
            OnNewObject(this, FObject.get(), FPosition, FObjectInserted);
        } catch (...) {
            rtl::InputFailureOnly();
            ec = rtf_ec_Aborted;
        }
        FPosition = rtf_ts_ContinuePara;
    }
    FAfterTableRow = false;
    return ec;
}

// ---------------------------------------------------------------- numbering and lists

TRVRTFErrorCode TRVRTFReader::ApplyPNPropChange(Integer PropCode, Integer Value) {
    TRVRTFMarkerProperties* M;
    if (FRTFState->rds == rdsPNSecLvl) {
        // A level outside the table is ignored: the rest of the file still reads.
        if (FCurPNSecLvl < 1 || FCurPNSecLvl > TRVRTFSectionProperties::DefMarkerCount) return rtf_ec_OK;
        TRVRTFSectionProperties* SP = CurSectProps();
        SP->CreateDefMarkerPropsList();
        M = SP->GetDefMarker(FCurPNSecLvl - 1);
    } else {
        M = FMarkerProps.get();
    }
    if (!M) return rtf_ec_OK;
    bool Found;
    TRVColor Color;
    switch (PropCode) {
    case ipropPnLevel: {
        // Levels run from 1 to 11 (10 body text, 11 bullets); any other value is ignored.
        if (Value < 1 || Value > TRVRTFSectionProperties::DefMarkerCount) return rtf_ec_OK;
        TRVRTFSectionProperties* SP = CurSectProps();
        if (SP->FDefMarkerPropsList) {
            if (TRVRTFMarkerProperties* Def = SP->GetDefMarker(Value - 1))
                if (Def != M) M->Assign(Def);
        }
        M->SetLevel(Value);
        break;
    }
    case ipropPnHang: M->SetHanging(true); break;
    case ipropPnType: M->SetListType(static_cast<TRVRTFParaListType>(Value)); break;
    case ipropPnBold: M->ChangeFontStyle(fmx::fsBold, Value != 0, rtfmp_Bold); break;
    case ipropPnItalic: M->ChangeFontStyle(fmx::fsItalic, Value != 0, rtfmp_Italic); break;
    case ipropPnStrike: M->ChangeFontStyle(fmx::fsStrikeOut, Value != 0, rtfmp_StrikeOut); break;
    case ipropPnUnderline: M->ChangeFontStyle(fmx::fsUnderline, Value != 0, rtfmp_Underline); break;
    case ipropPnColor: {
        Color = ColorOf(Value, Found);
        if (Found) M->SetColor(Color);
        TRVRTFMarkerProps D = M->DefinedProperties();
        M->SetDefinedProperties(D.Include(rtfmp_Color));
        break;
    }
    case ipropPnFont: {
        M->SetFontIndex(FontIndexOf(Value, FRTFState->DefFontNumber));
        TRVRTFMarkerProps D = M->DefinedProperties();
        M->SetDefinedProperties(D.Include(rtfmp_FontIndex));
        break;
    }
    case ipropPnFontSize: {
        M->SetFontSize(HalfPointsToPoints(Value));
        TRVRTFMarkerProps D = M->DefinedProperties();
        M->SetDefinedProperties(D.Include(rtfmp_Size));
        break;
    }
    case ipropPnIndent: M->SetIndentTw(Value); break;
    case ipropPnSpace: M->SetSpaceTw(Value); break;
    case ipropPnAlign: M->SetAlignment(static_cast<TRVRTFAlignment>(Value)); break;
    case ipropPnStart: {
        M->SetStart(Value);
        TRVRTFMarkerProps D = M->DefinedProperties();
        M->SetDefinedProperties(D.Include(rtfmp_Start));
        break;
    }
    default: break;
    }
    return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyListPropChange(Integer PropCode, Integer Value) {
    switch (FRTFState->rds) {
    case rdsList:
        if (TRVRTFList97* List = ListTable()->GetLastList()) {
            if (PropCode == ipropListId) {
                List->SetId(Value);
                FListById.try_emplace(Value, ListTable()->Count() - 1);
            } else {
                List->SetSimple(Value != 0);
            }
        }
        break;
    case rdsLO:
        if (TRVRTFListOverride97* LO = ListOverrideTable()->GetLastListOverride()) {
            if (PropCode == ipropListId) {
                auto It = FListById.find(Value);
                LO->SetListIndex(It == FListById.end() ? -1 : It->second);
            } else if (PropCode == ipropLOCount) {
                LO->SetOverrideCount(Value);
            } else if (PropCode == ipropListOverride) {
                LO->SetNumber(Value);
                FListOverrideByNumber.try_emplace(Value, ListOverrideTable()->Count() - 1);
            }
        }
        break;
    case rdsLOLevel:
        if (TRVRTFListOverride97* LO = ListOverrideTable()->GetLastListOverride())
            if (TRVRTFListOverrideLevel97* Level = LO->GetLastLevel()) {
                if (PropCode == ipropLevelStartAt) Level->SetStart(Value);
                else if (PropCode == ipropLOStartAt) Level->SetUseStart(true);
                else if (PropCode == ipropLOFormat) Level->SetOverrideFormat(true);
            }
        break;
    default: break;
    }
    return rtf_ec_OK;
}

TRVRTFErrorCode TRVRTFReader::ApplyListLevelPropChange(Integer PropCode, Integer Value) {
    TRVRTFListLevel97* L = CurrentListLevel();
    if (!L) return rtf_ec_OK;
    auto Define = [L](TRVRTFMarkerProp P) {
        TRVRTFMarkerProps D = L->DefinedProperties();
        L->SetDefinedProperties(D.Include(P));
    };
    auto Define97 = [L](TRVRTFMarkerProp97 P) {
        TRVRTFMarkerProps97 D = L->DefinedProperties97();
        L->SetDefinedProperties97(D.Include(P));
    };
    bool Found;
    TRVColor Color;
    switch (PropCode) {
    case ipropBold: L->ChangeFontStyle(fmx::fsBold, Value != 0, rtfmp_Bold); break;
    case ipropItalic: L->ChangeFontStyle(fmx::fsItalic, Value != 0, rtfmp_Italic); break;
    case ipropStrike: L->ChangeFontStyle(fmx::fsStrikeOut, Value != 0, rtfmp_StrikeOut); break;
    case ipropUnderline: L->ChangeFontStyle(fmx::fsUnderline, Value != 0, rtfmp_Underline); break;
    case ipropFontSize:
        L->SetFontSize(HalfPointsToPoints(Value));
        L->FFontSizeDefined = true;
        Define(rtfmp_Size);
        break;
    case ipropColor:
        Color = ColorOf(Value, Found);
        if (Found) {
            L->SetColor(Color);
            Define(rtfmp_Color);
        }
        break;
    case ipropLeftIndent: L->SetLeftIndentTw(Value); Define97(rtfmp_LeftIndent); break;
    case ipropFirstIndent: L->SetFirstIndentTw(Value); Define97(rtfmp_FirstIndent); break;
    case ipropFontNum: L->SetFontIndex(FontIndexOf(Value, FRTFState->DefFontNumber)); Define(rtfmp_FontIndex); break;
    case ipropAssocFont:
        if (L->FontIndex() < 0) L->SetFontIndex(FontIndexOf(Value, FRTFState->DefFontNumber));
        break;
    case ipropTabPos: L->SetTabPosTw(Value); Define97(rtfmp_TabPos); break;
    case ipropLevelStartAt: L->SetStart(Value); Define(rtfmp_Start); break;
    case ipropLevelNfc: {
        TRVRTFParaListType T;
        switch (Value) {
        case 1: T = rtf_pn_UpperRoman; break;
        case 2: T = rtf_pn_LowerRoman; break;
        case 3: T = rtf_pn_UpperLetter; break;
        case 4: T = rtf_pn_LowerLetter; break;
        case 22: T = rtf_pn_DecimalLeadingZero; break;
        case 23: T = rtf_pn_Bullet; break;
        // No number: the level shows only the literal characters of its text (the builder
        // leaves out the placeholders of a bullet), as a DOCX level of the format "none".
        case 255: T = rtf_pn_Bullet; break;
        default: T = rtf_pn_Decimal; break;
        }
        L->SetListType(T);
        Define(rtfmp_ListType);
        break;
    }
    case ipropLevelJc:
        if (Value == 0) L->SetAlignment(rtf_al_Left);
        else if (Value == 1) L->SetAlignment(rtf_al_Center);
        else if (Value == 2) L->SetAlignment(rtf_al_Right);
        Define(rtfmp_Alignment);
        break;
    case ipropLevelOld: L->SetOldStyle(Value != 0); Define97(rtfmp_OldStyle); break;
    case ipropLevelIndent: L->SetIndentTw(Value); Define(rtfmp_Indent); break;
    case ipropLevelSpace: L->SetSpaceTw(Value); Define(rtfmp_Space); break;
    case ipropLevelFollow:
        // Only the three kinds that exist; another value keeps the kind.
        if (Value >= rtf_lf_Tab && Value <= rtf_lf_None) L->SetFollow(static_cast<TRVRTFLevelFollow97>(Value));
        Define97(rtfmp_Follow);
        break;
    case ipropLevelLegal: L->SetLegal(Value != 0); Define97(rtfmp_Legal); break;
    case ipropLevelNoRestart: L->SetNoRestart(Value != 0); Define97(rtfmp_NoRestart); break;
    default: break;
    }
    return rtf_ec_OK;
}
