// Note benchmarks: a note of 2 000 strokes of 50 points each and a paragraph
// of typed text.
// NoteRoundTrip: the stream written from the content and read back.
// NoteEditorRoundTrip: the ink editor loading the stream and saving it again
//   (what opening the notes dialog and confirming it cost), offscreen.
// NotesDialogOpen/<note>: the notes dialog opened on a note of typed text alone
//   and drawn once, offscreen: a 256 KB and a 1 MB note without a blank, and
//   4 MB of words in one paragraph and in lines.

#include "bench/BenchMain.h"
#include "data/NoteStream.h"
#include "device/ui/InkControl.h"
#include "notes/ui/CNotesDlg.h"
#include "widgets/Prompter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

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

enum class Typed { OneRun, Words, WordsInLines };

// A typed note of `bytes` bytes: one run of letters; or five-letter words
// parted by blanks, in one paragraph or in lines of 72.
QByteArray typedNote(qsizetype bytes, Typed typed)
{
    QByteArray text(bytes, 'x');
    if (typed == Typed::OneRun)
        return text;
    for (qsizetype at = 5; at < bytes; at += 6)
        text[at] = typed == Typed::WordsInLines && at % 72 == 71 ? '\n' : ' ';
    return text;
}

void NotesDialogOpen(benchmark::State &state, qsizetype bytes, Typed typed)
{
    const QByteArray note = typedNote(bytes, typed);
    Prompter prompter;
    for (auto _ : state) {
        CNotesDlg dialog(prompter, QString());
        dialog.noteData = note;
        dialog.show();
        const QPixmap shown = dialog.grab();
        benchmark::DoNotOptimize(shown.cacheKey());
    }
}

} // namespace

BENCHMARK_CAPTURE(NotesDialogOpen, run256KB, qsizetype(256) << 10, Typed::OneRun)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NotesDialogOpen, run1MB, qsizetype(1) << 20, Typed::OneRun)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NotesDialogOpen, words4MB, qsizetype(4) << 20, Typed::Words)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NotesDialogOpen, lines4MB, qsizetype(4) << 20, Typed::WordsInLines)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(NoteRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(NoteEditorRoundTrip)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    useOffscreenUnlessSet();
    QApplication app(argc, argv);
    return runRegisteredBenchmarks(argc, argv);
}
