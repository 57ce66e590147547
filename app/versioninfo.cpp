/*
 * Fills the version record from preprocessor constants, each with a default that applies only when
 * the build defines none.
 */
#include "versioninfo.h"

#include "rtl/SysUtils.h"

#ifndef RV_APP_COMPANY
#define RV_APP_COMPANY "Brovell"
#endif
#ifndef RV_APP_PRODUCT
#define RV_APP_PRODUCT "Scrivolt"
#endif
#ifndef RV_APP_VERSION_MAJOR
#define RV_APP_VERSION_MAJOR 0
#endif
#ifndef RV_APP_VERSION_MINOR
#define RV_APP_VERSION_MINOR 1
#endif

void GetEXEVersionData(TEXEVersionData& Data) {
    Data.CompanyName = rtl::UTF8DecodeLenient(RV_APP_COMPANY);
    Data.ProductName = rtl::UTF8DecodeLenient(RV_APP_PRODUCT);
    // The defaults 0 and 1 give "0.1", used for both version fields.
    const String version = rtl::IntToStr(AppVersionMajor()) + u"." + rtl::IntToStr(AppVersionMinor());
    Data.FileVersion = version;
    Data.ProductVersion = version;
    // ProductName must be set before this, as two fields copy it.
    Data.FileDescription = Data.ProductName;
    Data.InternalName = Data.ProductName;
}

Integer AppVersionMajor() { return RV_APP_VERSION_MAJOR; }
Integer AppVersionMinor() { return RV_APP_VERSION_MINOR; }
