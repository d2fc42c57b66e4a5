// Note benchmarks: a note of 2 000 strokes of 50 points each and a paragraph
// of typed text.
// NoteRoundTrip: the stream written from the content and read back.
// NoteEditorRoundTrip: the ink editor loading the stream and saving it again
//   (what opening the notes dialog and confirming it cost), offscreen.

#include "bench/BenchMain.h"
#include "data/NoteStream.h"
#include "device/ui/InkControl.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

NoteContent bigNote()
{
    NoteContent note;
    note.typed = QStringLiteral("Met at the fair; call about the order before the end of the month. ").repeated(20);
    const int styles[] = {InkPen::Fine, InkPen::Medium, InkPen::Broad, InkPen::Highlighter};
    for (int s = 0; s < 2000; ++s) {
        InkStroke stroke{styles[s % 4], InkPen::widthOf(styles[s % 4]), InkPen::colourOf(styles[s % 4]), {}};
        for (int p = 0; p < 50; ++p)
            stroke.points.append(QPointF((s * 7 + p * 3) % 240 + 0.25, (s / 10) * 4 + p * 0.5));
        note.strokes.append(roundedToGrid(std::move(stroke)));
    }
    return note;
}

void NoteRoundTrip(benchmark::State &state)
{
    const NoteContent note = bigNote();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray stream = encodeNote(note);
        const NoteContent read = decodeNote(stream);
        bytes = stream.size();
        benchmark::DoNotOptimize(read.strokes.size());
    }
    state.counters["bytes"] = double(bytes);
}

void NoteEditorRoundTrip(benchmark::State &state)
{
    const QByteArray stream = encodeNote(bigNote());
    InkControl editor;
    editor.resize(240, 222);
    for (auto _ : state) {
        editor.loadStream(stream);
        const QByteArray saved = editor.saveStream();
        benchmark::DoNotOptimize(saved.size());
    }
}

} // namespace

BENCHMARK(NoteRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(NoteEditorRoundTrip)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    useOffscreenUnlessSet();
    QApplication app(argc, argv);
    return runRegisteredBenchmarks(argc, argv);
}
