// The pictures of a document being opened, downloaded from a local HTTP server that the test
// starts (no test reaches the internet): a PNG, a redirect to it, 404, a server slower than the
// time limit, bodies over the size cap, redirects to file: and ftp:, too many redirects, the
// document's budget, https to a self-signed server refused, and a paste of HTML naming the same
// picture that makes no request.
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <map>
#include <memory>

#include "AppTestUtil.h"
#include "PictureDownload.h"
#include "document/fmxCRVData.h"
#include "document/fmxRVItemGraphic.h"

using namespace apptest;

namespace {

// The tests compare downloaded bytes with a second call of this, so the same size must encode to
// the same bytes each time.
QByteArray DlPng(int W, int H) {
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// One canned answer per path; "/slow" never answers; every request path is recorded.
class TDlServer {
public:
    // In order of arrival, with paths that get a 404 or no answer included. The tests count these
    // entries to tell whether a request was made at all.
    std::vector<std::string> Paths;
    // Whole raw responses, status line to body, written to the socket as they stand. A path with
    // no entry gets a 404.
    std::map<std::string, QByteArray> Answers;

    // A server passed in is borrowed: it must outlive this object, and must deliver no connection
    // after this object is gone, because the handler captures this. With a QSslServer the signal
    // comes only after the TLS handshake, so a client that refuses the certificate never reaches
    // Accept().
    explicit TDlServer(QTcpServer* Server = nullptr) : FServer(Server ? Server : &FPlain) {
        QObject::connect(FServer, &QTcpServer::pendingConnectionAvailable, [this] { Accept(); });
    }
    // Port 0 lets the system pick a free port, so Base() and DlRoutes() give usable addresses only
    // after this has succeeded.
    bool Listen() { return FServer->listen(QHostAddress::LocalHost, 0); }
    std::string Base(const char* Scheme = "http") const {
        return std::string(Scheme) + "://127.0.0.1:" + std::to_string(FServer->serverPort());
    }
    // Each header line in Extra must end with its own CRLF, because the blank line that ends the
    // headers follows directly. The length is counted from Body: "missing" gives Content-Length:
    // 7.
    static QByteArray Response(const char* Status, const QByteArray& Body, const QByteArray& Extra = {}) {
        return QByteArray("HTTP/1.1 ") + Status + "\r\nContent-Length: " + QByteArray::number(Body.size()) +
               "\r\nConnection: close\r\n" + Extra + "\r\n" + Body;
    }

private:
    // There is no server thread: connections and reads are handled in the test's own thread, while
    // its event loop runs during a download.
    void Accept() {
        while (QTcpSocket* socket = FServer->nextPendingConnection()) {
            // The request can arrive in pieces, so the buffer is shared with the lambda and lives
            // as long as the connection to the handler.
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                request->append(socket->readAll());
                // Nothing is parsed before the blank line that ends the headers has come.
                if (!request->contains("\r\n\r\n")) return;
                // "GET /pic.png HTTP/1.1" splits into three words, and the path is the second.
                const QList<QByteArray> words = request->left(request->indexOf("\r\n")).split(' ');
                const std::string path = words.size() > 1 ? words[1].toStdString() : std::string();
                request->clear();
                Paths.push_back(path);
                auto it = Answers.find(path);
                // The path is recorded by now, but the socket stays open without an answer, so
                // only the client's time limit can end the wait.
                if (path == "/slow") return;
                socket->write(it != Answers.end() ? it->second : Response("404 Not Found", "missing"));
                // Closes after the pending bytes are written. For an answer without Content-Length
                // this close is what marks the end of the body.
                socket->disconnectFromHost();
            });
            // The socket is the sender of this signal, so it is deleted later from the event loop
            // and not inside its own handler.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket] { socket->deleteLater(); });
        }
    }
    QTcpServer FPlain;
    QTcpServer* FServer;
};

// The server must be listening already, since the redirects carry its port.
void DlRoutes(TDlServer& Server) {
    const QByteArray png = DlPng(16, 8);
    const std::string base = Server.Base();
    Server.Answers["/pic.png"] = TDlServer::Response("200 OK", png, "Content-Type: image/png\r\n");
    Server.Answers["/moved"] =
        TDlServer::Response("302 Found", "", QByteArray::fromStdString("Location: " + base + "/pic.png\r\n"));
    Server.Answers["/to-file"] = TDlServer::Response("302 Found", "", "Location: file:///etc/hostname\r\n");
    Server.Answers["/to-ftp"] = TDlServer::Response("302 Found", "", "Location: ftp://127.0.0.1/pic.png\r\n");
    Server.Answers["/loop"] = TDlServer::Response("302 Found", "", "Location: /loop\r\n");
    // /chain/N reaches the picture after N redirects.
    for (int n = 1; n <= 8; ++n)
        Server.Answers["/chain/" + std::to_string(n)] = TDlServer::Response(
            "302 Found", "", QByteArray::fromStdString("Location: " + base + "/chain/" + std::to_string(n - 1) + "\r\n"));
    // The end of the chain: /chain/2 leads to /chain/1 and then here, which is two redirects.
    Server.Answers["/chain/0"] = Server.Answers["/pic.png"];
    Server.Answers["/big"] = TDlServer::Response("200 OK", QByteArray(5000, 'x'));
    // A body over the cap without a length in advance.
    Server.Answers["/big-unsized"] =
        QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") + QByteArray(5000, 'x');
    Server.Answers["/text"] = TDlServer::Response("200 OK", "plain text, no picture");
}

// Returns the refusal's message, or an empty string when the download succeeds, so a search for a
// reason in it then fails the test. Other exceptions pass through.
std::string DlFailure(TPictureDownloader& D, const std::string& Url) {
    try {
        D.Get(U16(Url));
    } catch (const EPictureDownloadError& e) {
        return U8(e.Message());
    }
    return "";
}

}  // namespace

// The scheme counts in either case, but "//" must follow the colon: "http:/x" is no web location.
TEST(AppDownload, WebLocationsOnly) {
    const struct {
        std::u16string Location;
        bool Web;
    } cases[] = {{u"http://a.b/c.png", true}, {u"HTTPS://a.b/c.png", true}, {u"Http://x", true},
        {u"ftp://a.b/c.png", false}, {u"file:///etc/passwd", false}, {u"/home/x.png", false}, {u"http:/x", false},
        {u"data:image/png;base64,AAAA", false}, {u"", false}};
    for (const auto& c : cases) EXPECT_EQ(TPictureDownloader::IsWebLocation(c.Location), c.Web) << U8(c.Location);
}

TEST(AppDownload, LimitsAgainstALocalServer) {
    TDlServer server;
    ASSERT_TRUE(server.Listen());
    DlRoutes(server);
    TPictureDownloader d;
    d.Limits.PictureTimeMs = 400;
    // The small PNG has to fit in this, while the 5000 bytes of /big and /big-unsized do not.
    d.Limits.PictureBytes = 1000;
    d.BeginDocument();
    const std::string base = server.Base();
    EXPECT_EQ(QByteArray::fromStdString(d.Get(U16(base + "/pic.png"))), DlPng(16, 8));
    EXPECT_EQ(QByteArray::fromStdString(d.Get(U16(base + "/moved"))), DlPng(16, 8));
    // Five redirects are still followed and /chain/6 below is refused, which pins the default
    // limit from both sides. The lambda runs only if the check fails, and lists the paths asked.
    EXPECT_EQ(QByteArray::fromStdString(d.Get(U16(base + "/chain/5"))), DlPng(16, 8)) << [&] {
        std::string all;
        for (const std::string& p : server.Paths) all += p + " ";
        return all;
    }();
    const struct {
        const char* Path;
        const char* Why;
    } failures[] = {
        {"/missing", "did not answer with the picture"},
        {"/slow", "took too long"},
        {"/big", "too large"},
        {"/big-unsized", "too large"},
        {"/to-file", "leaves http and https"},
        {"/to-ftp", "leaves http and https"},
        {"/loop", ""},  // refused one way or another
        {"/chain/6", "too many redirects"},
    };
    for (const auto& f : failures) {
        const std::string why = DlFailure(d, base + f.Path);
        // Needed beside the search below: for /loop the expected text is empty, which is found in
        // any string, even that of a successful download.
        EXPECT_FALSE(why.empty()) << f.Path;
        EXPECT_NE(why.find(f.Why), std::string::npos) << f.Path << ": " << why << " after " << [&] {
            std::string all;
            for (const std::string& p : server.Paths) all += p + " ";
            return all;
        }();
    }
    // The redirect loop and the long chain stopped after the allowed number of redirects.
    EXPECT_LE(std::count(server.Paths.begin(), server.Paths.end(), "/loop"), d.Limits.Redirects + 1);
    // The one request comes from /chain/5. Starting at /chain/6, five redirects end at /chain/1,
    // and the sixth, to /chain/0, is not followed.
    EXPECT_EQ(std::count(server.Paths.begin(), server.Paths.end(), "/chain/0"), 1);
    // Nothing was ever asked of another scheme's server (there is none), and only paths of ours.
    for (const std::string& p : server.Paths) EXPECT_EQ(p[0], '/');
}

TEST(AppDownload, DocumentBudget) {
    TDlServer server;
    ASSERT_TRUE(server.Listen());
    DlRoutes(server);
    TPictureDownloader d;
    d.Limits.DocumentPictures = 2;
    d.BeginDocument();
    const String url = U16(server.Base() + "/pic.png");
    d.Get(url);
    // The same address again is a new request and counts against the budget again; the third call
    // is refused before it reaches the server.
    d.Get(url);
    EXPECT_NE(DlFailure(d, U8(url)).find("budget"), std::string::npos);
    EXPECT_EQ(server.Paths.size(), 2u);
    d.BeginDocument();  // the next document has its own budget
    d.Get(url);
    EXPECT_EQ(server.Paths.size(), 3u);

    // The time budget: a slow server spends it, after which no request is made.
    d.Limits = {};
    // The first slow picture uses 300 of the 500 ms, the second gets the remaining 200 or so, and
    // the third finds nothing left.
    d.Limits.PictureTimeMs = 300;
    d.Limits.DocumentTimeMs = 500;
    d.BeginDocument();
    const std::string slow = server.Base() + "/slow";
    EXPECT_NE(DlFailure(d, slow).find("took too long"), std::string::npos);
    // The second waits for the rest of the document's time only.
    EXPECT_NE(DlFailure(d, slow).find("took too long"), std::string::npos);
    const size_t asked = server.Paths.size();
    EXPECT_NE(DlFailure(d, slow).find("budget"), std::string::npos);
    // This address would be answered at once, so the refusal comes from the document's spent time
    // and not from the server.
    EXPECT_NE(DlFailure(d, U8(url)).find("budget"), std::string::npos);
    EXPECT_EQ(server.Paths.size(), asked);
}

TEST(AppDownload, SelfSignedHttpsIsRefused) {
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem")), cert = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    // With -nodes the key is written without a passphrase, and QSslKey below is given none.
    openssl.start(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
            QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    // A missing openssl program also ends up here, so the test is skipped and does not fail.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) GTEST_SKIP() << "openssl cannot make a certificate";
    QFile keyFile(key), certFile(cert);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(certFile.readAll()));
    config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    // Declared before the TDlServer that borrows it, so it is destroyed after it.
    QSslServer tls;
    tls.setSslConfiguration(config);
    TDlServer server(&tls);
    ASSERT_TRUE(server.Listen());
    // /pic.png has a good answer here, so only the refused connection can make the download fail.
    DlRoutes(server);
    TPictureDownloader d;
    // Leaves time for the handshake, as the failure expected is "request failed" and not "took too
    // long".
    d.Limits.PictureTimeMs = 5000;
    d.BeginDocument();
    EXPECT_NE(DlFailure(d, server.Base("https") + "/pic.png").find("request failed"), std::string::npos);
    EXPECT_TRUE(server.Paths.empty());  // the handshake failed before any request
}

TEST(AppDownload, OnlyWhileAFileOpens) {
    TDlServer server;
    ASSERT_TRUE(server.Listen());
    DlRoutes(server);
    TWindowFixture fx;
    TForm1& form = fx.Make();
    const std::string base = server.Base();
    // One picture that is served, one that gets a 404 and one whose scheme is not allowed.
    const std::string html = "<html><body><p>A<img src=\"" + base + "/pic.png\">B<img src=\"" + base +
                             "/missing\">C<img src=\"ftp://127.0.0.1/x.png\"></p></body></html>";
    const String file = fx.Folders.Path("pictures.html");
    WriteBytes(file, html);
    form.DosyaAc(file);
    // Pictures that cannot be fetched do not make the opening fail or show a message.
    EXPECT_TRUE(fx.Dialogs->Errors.empty());
    // Document order, one request for each http picture.
    EXPECT_EQ(server.Paths, (std::vector<std::string>{"/pic.png", "/missing"}));
    TCustomRVData* d = form.Editor().RVData.get();
    std::vector<std::pair<int, int>> sizes;
    for (Integer i = 0; i < d->ItemCount(); ++i)
        if (auto* pic = dynamic_cast<TRVGraphicItemInfo*>(d->GetItem(i)))
            sizes.emplace_back(pic->Image() ? pic->Image()->Width() : -1, pic->Image() ? pic->Image()->Height() : -1);
    // Stops the test before front() is called on an empty vector.
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front(), std::make_pair(16, 8));
    // Both are back to rest by the time DosyaAc returns.
    EXPECT_TRUE(form.StatusText().empty());
    EXPECT_FALSE(form.OpeningFile());

    // The same picture in pasted HTML makes no request.
    form.Editor().SelectAll();
    // Replaces the selected document with the same three pictures; the count stays at the two
    // requests made by the opening.
    form.Editor().PasteHTMLString(html);
    EXPECT_EQ(server.Paths.size(), 2u);
    // Nor does the handler itself outside the opening of a file.
    TRVGraphicFM* g = nullptr;
    // Called directly with an address that would be answered, the handler leaves the pointer null.
    form.rveImportPicture(U16(base + "/pic.png"), g);
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(server.Paths.size(), 2u);
}
