// Live spelling of the viewer control.
#include "layout/fmxRodoVuda.h"

void TCustomRodoVuda::StartLiveSpelling() {}
void TCustomRodoVuda::ClearLiveSpellingResults() {}
void TCustomRodoVuda::LiveSpellingValidateWord(const TRVUnicodeString& AWord) { (void)AWord; }
void TCustomRodoVuda::ResumeLiveSpelling() {}
