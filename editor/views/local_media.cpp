#include "editor/views/local_media.h"

#include <iterator>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>

#include "editor/ui/dialogs.h"

namespace tovani {
namespace {

// Qt's image formats that every browser shows, and their media types: a
// picture in one of them may keep its own bytes.
struct BrowserFormat {
    const char* qt_format;
    const char* media_type;
};
constexpr BrowserFormat BROWSER_FORMATS[] = {
    {"png", "image/png"}, {"jpeg", "image/jpeg"}, {"jpg", "image/jpeg"},   {"gif", "image/gif"},
    {"webp", "image/webp"}, {"bmp", "image/bmp"}, {"svg", "image/svg+xml"}, {"ico", "image/x-icon"},
};

const char* browser_media_type(const QByteArray& qt_format) {
    for (const BrowserFormat& format : BROWSER_FORMATS)
        if (qt_format == format.qt_format) return format.media_type;
    return nullptr;
}

// The picture formats a pupil is asked for: the refusal names them and the
// chooser offers them first, whether or not this computer's Qt reads them all.
struct NamedFormat {
    const char* name;
    const char* patterns;
};
constexpr NamedFormat NAMED_PICTURES[] = {
    {"PNG", "*.png"}, {"JPEG", "*.jpg *.jpeg"}, {"GIF", "*.gif"}, {"WebP", "*.webp"}, {"BMP", "*.bmp"},
};

// "PNG、JPEG、GIF、WebP 或 BMP".
QString named_pictures() {
    QString names;
    const std::size_t count = std::size(NAMED_PICTURES);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) names += i + 1 == count ? QStringLiteral(" 或 ") : QStringLiteral("、");
        names += QLatin1String(NAMED_PICTURES[i].name);
    }
    return names;
}

// The video files offered first in the chooser; any file whose type is a
// video may be chosen.
const char* const VIDEO_PATTERNS = "*.mp4 *.m4v *.webm *.ogv *.mov";

QString mb_text(qint64 bytes) { return QString::fromStdString(size_text(static_cast<std::uint64_t>(bytes))); }

LocalMedia refused(const QString& text) { return {{}, text}; }

QString file_name(const QString& path) { return QFileInfo(path).fileName(); }

LocalMedia cannot_read(const QString& path) {
    return refused(QStringLiteral("读不了“%1”。\n请看看这个文件还在不在，能不能打开。").arg(file_name(path)));
}

LocalMedia data_address(const QString& media_type, const QByteArray& bytes) {
    std::string address = "data:" + media_type.toStdString() + ";base64,";
    address += bytes.toBase64().toStdString();
    return {std::move(address), {}};
}

bool within_side(const QSize& size) { return size.width() <= MAX_PICTURE_SIDE && size.height() <= MAX_PICTURE_SIDE; }

// Whether some pixel lets the page show through: only then is PNG worth
// its size.
bool shows_through(const QImage& image) {
    if (!image.hasAlphaChannel()) return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) < 255) return true;
    }
    return false;
}

LocalMedia read_picture(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);  // a photo stands as it was taken
    if (!reader.canRead())
        return refused(QStringLiteral("“%1”不是能用的图片。\n请选 %2 图片。").arg(file_name(path), named_pictures()));
    const QSize size = reader.size();
    const char* media_type = browser_media_type(reader.format());
    if (media_type && size.isValid() && within_side(size) && QFileInfo(path).size() <= PICTURE_KEPT_BYTES) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return cannot_read(path);
        const QByteArray bytes = file.read(PICTURE_KEPT_BYTES + 1);
        // A file that grew since is made smaller like any large one.
        if (bytes.size() <= PICTURE_KEPT_BYTES) return data_address(QString::fromLatin1(media_type), bytes);
    }

    // Formats that can decode at a smaller size do so, the others are scaled after.
    if (size.isValid() && !within_side(size))
        reader.setScaledSize(size.scaled(MAX_PICTURE_SIDE, MAX_PICTURE_SIDE, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return refused(QStringLiteral("“%1”读不出来：图片可能坏了，或者大得读不进来。").arg(file_name(path)));
    if (!within_side(image.size()))
        image = image.scaled(MAX_PICTURE_SIDE, MAX_PICTURE_SIDE, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    const bool transparent = shows_through(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, transparent ? "png" : "jpeg");
    if (!transparent) {
        writer.setQuality(PICTURE_QUALITY);
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    if (!writer.write(image))
        return refused(QStringLiteral("“%1”没能变成网页用的图片。").arg(file_name(path)));
    return data_address(transparent ? QStringLiteral("image/png") : QStringLiteral("image/jpeg"), bytes);
}

LocalMedia read_video(const QString& path) {
    const QFileInfo info(path);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (!type.name().startsWith(QLatin1String("video/")))
        return refused(QStringLiteral("“%1”不是视频文件。\n请选 MP4、WebM 或 OGG 视频。").arg(info.fileName()));
    const auto too_large = [&](qint64 bytes) {
        return refused(QStringLiteral("“%1”有 %2，太大了：放进工程的视频最大 %3。\n"
                                      "可以先把视频剪短或压缩，或者把它放到网上，再填网址。")
                           .arg(info.fileName(), mb_text(bytes), mb_text(MAX_VIDEO_BYTES)));
    };
    if (info.size() > MAX_VIDEO_BYTES) return too_large(info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return cannot_read(path);
    const QByteArray bytes = file.read(MAX_VIDEO_BYTES + 1);
    if (bytes.size() > MAX_VIDEO_BYTES) return too_large(std::max(bytes.size(), file.size()));
    return data_address(type.name(), bytes);
}

}  // namespace

LocalMedia read_local_media(MediaKind kind, const QString& path) {
    return kind == MediaKind::Picture ? read_picture(path) : read_video(path);
}

QStringList local_media_filters(MediaKind kind) {
    if (kind == MediaKind::Video)
        return {QStringLiteral("视频 (%1)").arg(QLatin1String(VIDEO_PATTERNS)), all_files_filter()};
    QStringList patterns;
    for (const NamedFormat& format : NAMED_PICTURES)
        patterns << QString::fromLatin1(format.patterns).split(QLatin1Char(' '));
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    patterns.removeDuplicates();
    return {QStringLiteral("图片 (%1)").arg(patterns.join(QLatin1Char(' '))), all_files_filter()};
}

}  // namespace tovani
