// SPDX-License-Identifier: GPL-3.0-or-later
// The preview popover of a 24-megapixel photo, from the command to the picture drawn in it,
// against decoding the same file at the same reduced size alone (its floor). Runs on the
// offscreen platform.
#include "BenchHome.h"
#include "BenchMain.h"
#include "BenchPhoto.h"
#include "FloorRatio.h"
#include "HBPreviewContent.h"
#include "HBPreviewPopover.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_Preview24MegapixelPicture(benchmark::State &state)
{
    const QString path = benchPhotoFile(QStringLiteral("24mp.jpg"), {6000, 4000});
    const QRect row(0, 300, 120, 60);
    FloorRatio pairs;
    QSize shownSize;
    for (auto _ : state) {
        auto popover = std::make_unique<HBPreviewPopover>();
        pairs.measure(state, [&] {
            popover->showForRow(path, QStringLiteral("24mp.jpg"), row, true);
            auto *view = qobject_cast<HBPreviewPictureView *>(popover->contentView());
            if (!view) {
                state.SkipWithError("no picture view");
                return;
            }
            while (!view->isLoaded())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            // Drawn, not only decoded.
            view->repaint();
            shownSize = view->image().size();
        });
        // The same file at the same size, decoded alone.
        const QSize box = popover->contentView()->size();
        pairs.floor([&] {
            QImageReader reader(path);
            reader.setScaledSize(HBPreviewPictureView::fittedSize(reader.size(), box));
            benchmark::DoNotOptimize(reader.read());
        });
        pairs.aside("close", [&] { popover.reset(); });
    }
    state.counters["shown_width"] = shownSize.width();
    state.counters["target_ms"] = 100;
    pairs.report(state);
}
BENCHMARK(BM_Preview24MegapixelPicture)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksOffscreen<QApplication>(argc, argv);
}
