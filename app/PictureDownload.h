// The download of the pictures that a document being opened refers to by web address: an HTTP
// GET over Qt Network, bounded in redirects, size and time per picture and in pictures and time
// per document; certificates are verified and only http and https are ever requested.
#pragma once

#include <QtGlobal>
#include <string>

#include "rtl/Failures.h"
#include "rtl/SysUtils.h"
#include "rtl/Types.h"

// A download that failed (refused address, network error, status, limit reached); counts as a
// failure of input, which the document reader turns into the picture's placeholder.
class EPictureDownloadError : public rtl::Exception, public rtl::TInputCheckError {
public:
    using rtl::Exception::Exception;
};

struct TPictureDownloadLimits {
    int PictureTimeMs = 15000;              // per picture
    qint64 PictureBytes = 20 * 1024 * 1024;  // per picture
    int Redirects = 5;                      // per picture, each to http or https
    int DocumentTimeMs = 60000;             // all pictures of one opened document
    int DocumentPictures = 100;             // requests per opened document
};

class TPictureDownloader {
public:
    TPictureDownloadLimits Limits;
    // Whether Location is one the window downloads: "http://" or "https://", any case.
    static bool IsWebLocation(const String& Location);
    // Starts the budget of a new document.
    void BeginDocument();
    // The body of Location; raises EPictureDownloadError on any failure and once the
    // document's budget is spent (no request is made then).
    std::string Get(const String& Location);
    // The requests made since the document began.
    int Requests() const { return FRequests; }

private:
    int FRequests = 0;
    qint64 FSpentMs = 0;
};
