/*
 * Fetches one picture over HTTP and hands its bytes back to a caller that waits. Get checks the
 * address and the document's budget, then loops over redirects, running a local event loop for
 * each request until the reply finishes, is aborted or times out. Failures leave as exceptions
 * through Fail. The two counters that BeginDocument resets carry the budget from one Get to the
 * next, so it has to be called before the first picture of each document.
 */
#include "PictureDownload.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace {

QString Q(const String& S) { return QString::fromUtf16(S.data(), qsizetype(S.size())); }

bool IsWebScheme(const QUrl& Url) {
    const QString scheme = Url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

[[noreturn]] void Fail(const String& Location, const char* Why) {
    throw EPictureDownloadError(u"Cannot download " + Location + u": " + rtl::UTF8DecodeLenient(Why));
}

}  // namespace

bool TPictureDownloader::IsWebLocation(const String& Location) {
    const String head = rtl::LowerCase(Location.substr(0, 8));
    return head.starts_with(u"http://") || head.starts_with(u"https://");
}

void TPictureDownloader::BeginDocument() {
    FRequests = 0;
    FSpentMs = 0;
}

std::string TPictureDownloader::Get(const String& Location) {
    if (!IsWebLocation(Location)) Fail(Location, "only http and https addresses are downloaded");
    const QUrl url(Q(Location), QUrl::StrictMode);
    if (!url.isValid() || !IsWebScheme(url) || url.host().isEmpty()) Fail(Location, "the address is not valid");
    const qint64 documentLeft = qint64(Limits.DocumentTimeMs) - FSpentMs;
    if (FRequests >= Limits.DocumentPictures || documentLeft <= 0)
        Fail(Location, "the document's download budget is spent");
    // Counted before the transfer, so a failed download uses up budget too. Redirects add nothing:
    // one call counts once however many hops it takes.
    ++FRequests;

    // Redirects are followed here, not by Qt: at most Limits.Redirects, each to http or https,
    // all within the picture's time.
    QNetworkAccessManager manager;
    QElapsedTimer clock;
    clock.start();
    // With 50000 of 60000 ms spent, the picture gets min(15000, 10000) = 10000 ms.
    const qint64 allowedMs = std::min<qint64>(Limits.PictureTimeMs, documentLeft);
    // Charges the elapsed time to the document on return and on a throw alike. It is declared
    // after the clock, so it is destroyed while the clock still exists.
    struct TSpent {
        qint64& Spent;
        QElapsedTimer& Clock;
        ~TSpent() { Spent += Clock.elapsed(); }
    } spent{FSpentMs, clock};
    QUrl current = url;
    // hop is the number of redirects already followed; a limit of 5 allows six requests.
    for (int hop = 0;; ++hop) {
        QNetworkRequest request(current);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(0);  // the timer below bounds the whole transfer
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QEventLoop loop;
        const char* failure = nullptr;
        std::string body;
        // Aborting makes the reply emit finished, which ends the loop. The first reason is kept,
        // since signals raised during the abort may call this again.
        auto stop = [&](const char* Why) {
            if (!failure) failure = Why;
            reply->abort();
        };
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > Limits.PictureBytes) stop("the picture is too large");
        });
        // Counts the bytes really received, because a server may send no Content-Length.
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
            const QByteArray chunk = reply->readAll();
            if (qint64(body.size()) + chunk.size() > Limits.PictureBytes) return stop("the picture is too large");
            body.append(chunk.constData(), size_t(chunk.size()));
        });
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] { stop("the download took too long"); });
        // The clock runs across hops, so a chain of redirects shares one allowance.
        const qint64 left = allowedMs - clock.elapsed();
        if (left <= 0) Fail(Location, "the download took too long");
        timer.start(int(left));
        // A reply that is already finished would not quit the loop again. User input is held back
        // so that clicks and keys are not handled in the middle of the caller's work.
        if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
        timer.stop();
        const QNetworkReply::NetworkError error = reply->error();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Tested before the status, since an aborted reply may already carry one.
        if (failure) Fail(Location, failure);
        if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
            // Location may be relative: "/b.png" is resolved against the address just requested.
            const QUrl target = current.resolved(reply->header(QNetworkRequest::LocationHeader).toUrl());
            if (hop >= Limits.Redirects) Fail(Location, "too many redirects");
            if (!target.isValid() || !IsWebScheme(target) || target.host().isEmpty())
                Fail(Location, "a redirect leaves http and https");
            current = target;
            continue;
        }
        if (error != QNetworkReply::NoError && status == 0) Fail(Location, "the request failed");
        if (status != 200) Fail(Location, "the server did not answer with the picture");
        const QByteArray rest = reply->readAll();
        if (qint64(body.size()) + rest.size() > Limits.PictureBytes) Fail(Location, "the picture is too large");
        body.append(rest.constData(), size_t(rest.size()));
        return body;
    }
}

