// Pictures and videos of the computer put into the project: making a photo
// smaller, keeping a video, the entry's label of a large address, and the
// page generated around a large video on every change.
// Run offscreen: QT_QPA_PLATFORM=offscreen ./build/bench/bin/local_media_bench
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "editor/core/brick_builder.h"
#include "editor/core/media_address.h"
#include "editor/generator/page_generator.h"
#include "editor/views/local_media.h"
#include "tests/support/builtin_catalogue.h"

using tovani::testing::builtin_catalogue;

namespace tovani::bench {
namespace {

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// A photo's worth of detail: smooth colours with noise on top.
QString photo(int width, int height) {
    const QString path = scratch().filePath(QStringLiteral("photo_%1x%2.jpg").arg(width).arg(height));
    if (QFile::exists(path)) return path;
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(3);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = static_cast<int>(random.bounded(32));
            line[x] = qRgb((x * 255 / width + n) & 255, (y * 255 / height + n) & 255, (128 + n) & 255);
        }
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(92);
    writer.write(image);
    return path;
}

QString video(qint64 bytes) {
    const QString path = scratch().filePath(QStringLiteral("clip_%1.mp4").arg(bytes));
    if (QFile::exists(path)) return path;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray chunk(1 << 20, '\0');
    for (int i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131);
    for (qint64 left = bytes; left > 0; left -= chunk.size()) file.write(chunk.left(std::min<qint64>(left, chunk.size())));
    return path;
}

void BM_PhotoMadeSmaller(benchmark::State& state) {
    const QString path = photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)) * 3 / 4);
    std::size_t bytes = 0;
    for (auto _ : state) bytes = read_local_media(MediaKind::Picture, path).address.size();
    state.counters["file_KB"] = static_cast<double>(QFile(path).size()) / 1024;
    state.counters["address_KB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_PhotoMadeSmaller)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_VideoKept(benchmark::State& state) {
    const QString path = video(state.range(0) << 20);
    for (auto _ : state) benchmark::DoNotOptimize(read_local_media(MediaKind::Video, path).address.size());
}
BENCHMARK(BM_VideoKept)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// Asked for every card drawn and every value put back.
void BM_LabelOfAVideoAddress(benchmark::State& state) {
    const std::string address = "data:video/mp4;base64," + std::string((20 << 20) / 3 * 4, 'A');
    for (auto _ : state) benchmark::DoNotOptimize(local_media_label(address));
}
BENCHMARK(BM_LabelOfAVideoAddress)->Unit(benchmark::kMicrosecond);

// Every change regenerates the page, the video's address with it.
void BM_PageWithA20MBVideo(benchmark::State& state) {
    BrickStore store;
    BrickBuilder builder(store);
    const BrickId page = builder.create(builtin_catalogue(), "page");
    const BrickId clip = builder.create(builtin_catalogue(), "video");
    builder.set_prop(clip, "src", "data:video/mp4;base64," + std::string((20 << 20) / 3 * 4, 'A'));
    builder.append_child(page, "body", clip);
    std::string out;
    for (auto _ : state) {
        generate_page_into(out, store, store.at(page), builtin_catalogue());
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_PageWithA20MBVideo)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovani::bench

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);  // Qt's image formats come as plugins
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
