// The program's version data: company, product and version are built into the program (CMake
// passes them as constants), so start-up never depends on reading a version block from a file.
#pragma once

#include "rtl/Types.h"

struct TEXEVersionData {
    String CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, LegalTrademarks,
        OriginalFileName, ProductName, ProductVersion, Comments, PrivateBuild, SpecialBuild;
};

// Fills Data with the program's own version data; a field the program has no value for is left
// as it was. Never fails.
void GetEXEVersionData(TEXEVersionData& Data);

// The major and minor number of the program's version.
Integer AppVersionMajor();
Integer AppVersionMinor();
