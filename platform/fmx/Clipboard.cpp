/*
 * Puts content on the desktop clipboard through Qt, or into a process-local store when no GUI
 * application runs, and reads it back. Every public function asks SystemClipboard() afresh and
 * takes the local branch on null, so the choice follows the application's state at each call. The
 * two stores are never synchronised: what was put locally is not copied to the desktop clipboard
 * when an application starts later.
 */
#include "fmx/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>


namespace fmx {

// A format already present keeps its place in the order; only its bytes change, so names stay
// unique when added through here.
void TClipboardContent::Set(const std::string& Format, std::string Bytes) {
    for (auto& f : Formats)
        if (f.first == Format) {
            f.second = std::move(Bytes);
            return;
        }
    Formats.emplace_back(Format, std::move(Bytes));
}

// The pointer refers into Formats, so a later Set that adds a format may invalidate it.
const std::string* TClipboardContent::Find(const std::string& Format) const {
    for (const auto& f : Formats)
        if (f.first == Format) return &f.second;
    return nullptr;
}

namespace {

// The store used while no GUI application runs.
TClipboardContent& LocalStore() {
    static TClipboardContent store;
    return store;
}

QClipboard* SystemClipboard() {
    // The cast also gives null when there is no application object at all, or only a console one.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    return QGuiApplication::clipboard();
}

// The codec is chosen from the bytes themselves; undecodable bytes give a null image, which
// callers test for.
QImage DecodeImage(const std::string& Bytes) {
    QImage img;
    img.loadFromData(reinterpret_cast<const uchar*>(Bytes.data()), static_cast<int>(Bytes.size()));
    return img;
}

}  // namespace

bool SetClipboardContent(const TClipboardContent& Content) {
    // Checked before either store is touched, so a bad picture leaves the previous content in
    // place.
    if (Content.HasImage() && DecodeImage(Content.Image).isNull()) return false;
    QClipboard* cb = SystemClipboard();
    if (!cb) {
        LocalStore() = Content;
        return true;
    }
    auto* mime = new QMimeData;
    for (const auto& f : Content.Formats) {
        QByteArray bytes(f.second.data(), static_cast<qsizetype>(f.second.size()));
        mime->setData(QString::fromStdString(f.first), bytes);
    }
    if (Content.HasImage()) {
        mime->setImageData(DecodeImage(Content.Image));
    }
    if (Content.Empty()) {
        // The clipboard never received this object, so it is still ours to free.
        delete mime;
        cb->clear();
    } else {
        cb->setMimeData(mime);  // the clipboard owns it
    }
    return true;
}

std::vector<std::string> ClipboardFormats() {
    std::vector<std::string> r;
    QClipboard* cb = SystemClipboard();
    if (!cb) {
        // A picture in the local store adds no name here; ClipboardHasImage reports it.
        for (const auto& f : LocalStore().Formats) r.push_back(f.first);
        return r;
    }
    if (const QMimeData* m = cb->mimeData())
        for (const QString& f : m->formats()) r.push_back(f.toStdString());
    return r;
}

bool ClipboardHasFormat(const std::string& Format) {
    QClipboard* cb = SystemClipboard();
    if (!cb) return LocalStore().Find(Format) != nullptr;
    const QMimeData* m = cb->mimeData();
    return m && m->hasFormat(QString::fromStdString(Format));
}

bool GetClipboardData(const std::string& Format, std::string& Bytes) {
    Bytes.clear();
    QClipboard* cb = SystemClipboard();
    if (!cb) {
        const std::string* b = LocalStore().Find(Format);
        if (!b) return false;
        Bytes = *b;
        return true;
    }
    const QMimeData* m = cb->mimeData();
    QString f = QString::fromStdString(Format);
    if (!m || !m->hasFormat(f)) return false;
    QByteArray a = m->data(f);
    // The explicit length keeps zero bytes inside the data.
    Bytes.assign(a.constData(), static_cast<size_t>(a.size()));
    return true;
}

bool ClipboardHasImage() {
    QClipboard* cb = SystemClipboard();
    if (!cb) return LocalStore().HasImage();
    const QMimeData* m = cb->mimeData();
    return m && m->hasImage();
}

bool GetClipboardImage(std::string& Png) {
    Png.clear();
    QClipboard* cb = SystemClipboard();
    if (!cb) {
        if (!LocalStore().HasImage()) return false;
        // The stored file may be in another encoding, such as JPEG, so it is decoded and written
        // again as PNG.
        QImage img = DecodeImage(LocalStore().Image);
        if (img.isNull()) return false;
        QByteArray a;
        QBuffer buf(&a);
        buf.open(QIODevice::WriteOnly);
        if (!img.save(&buf, "PNG")) return false;
        Png.assign(a.constData(), static_cast<size_t>(a.size()));
        return true;
    }
    const QMimeData* m = cb->mimeData();
    if (!m || !m->hasImage()) return false;
    QImage img = qvariant_cast<QImage>(m->imageData());
    if (img.isNull()) return false;
    QByteArray a;
    QBuffer buf(&a);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, "PNG")) return false;
    Png.assign(a.constData(), static_cast<size_t>(a.size()));
    return true;
}

}  // namespace fmx
