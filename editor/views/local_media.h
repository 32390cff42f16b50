#pragma once
// A picture or video from the computer, made into the data: address that a
// picture or video property holds, so the project and the exported page carry
// it along. A large picture is made smaller (Qt's image formats); a video is
// kept as it is, up to a limit. No widgets: safe on a worker thread.

#include <string>

#include <QString>
#include <QStringList>

#include "editor/core/media_address.h"

namespace tovani {

// A picture's longest side in the page.
inline constexpr int MAX_PICTURE_SIDE = 1600;
// A picture file up to this size, no larger than the side above and in a
// format every browser shows, keeps its own bytes.
inline constexpr qint64 PICTURE_KEPT_BYTES = 500 * 1024;
// JPEG quality of a picture made smaller.
inline constexpr int PICTURE_QUALITY = 85;
// The largest video put into a project: its address is a third larger, and
// every change regenerates the page with it.
inline constexpr qint64 MAX_VIDEO_BYTES = 20 * 1024 * 1024;

struct LocalMedia {
    std::string address;  // "data:image/png;base64,…"; empty when refused
    QString refusal;      // why not, in the user's words
};

// Reads the file at `path` as a picture or a video.
LocalMedia read_local_media(MediaKind kind, const QString& path);

// The file chooser's filters for that kind, in the order shown.
QStringList local_media_filters(MediaKind kind);

}  // namespace tovani
