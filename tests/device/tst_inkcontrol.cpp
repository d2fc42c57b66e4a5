// The ink editor driven as a user drives it, offscreen: strokes drawn with
// mouse and tablet events on its pen surface, text typed into its editor, one
// undo history across both, zoom, views, saving and loading, the clipboard
// and erasing all.

#include "device/ui/InkControl.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPointingDevice>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QUndoStack>

// Exercises an InkControl by sending it synthetic input and reading the result back through its
// strokes, typed text, saved stream, undo stack and the clipboard. The tests take page
// coordinates; draw() turns them into surface positions at the current zoom, so one list of points
// serves at different zooms. Expected strokes come from stroke(), which applies the same grid
// rounding the control's own strokes are compared under. A control is shown before its geometry is
// used, and signal spies are attached after the set-up whose signals must not count. The metatype
// declarations let these types be columns of the data tables.
Q_DECLARE_METATYPE(InkControl::PageSettings)
Q_DECLARE_METATYPE(InkStroke)

namespace {

// Picks which family of events draw() sends; the resulting stroke is expected to be the same
// either way.
enum class Pen { Mouse, Tablet };

} // namespace

// Q_DECLARE_METATYPE specialises a Qt template and has to stand at global scope, which is why the
// unnamed namespace is closed before it and opened again after.
Q_DECLARE_METATYPE(Pen)

namespace {

// Builds the stroke a test expects: width and colour follow from the style, and the points are
// rounded to the grid. Without the rounding, a row with points such as 10.01 would be compared
// with coordinates the control does not keep.
InkStroke stroke(int style, QList<QPointF> points)
{
    return roundedToGrid(InkStroke{style, InkPen::widthOf(style), InkPen::colourOf(style), std::move(points)});
}

// Takes the list by value, so the caller's points stay as they were. Shifting {20, 30} by 8 gives
// {28, 38}.
QList<QPointF> shifted(QList<QPointF> points, double by)
{
    for (QPointF &p : points)
        p += QPointF(by, by);
    return points;
}

// Shown at the notes dialog's ink-area size, so the page has its real extent.
void show(InkControl &control)
{
    control.resize(240, 222);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
}

// sendEvent delivers at once, so the effect can be checked as soon as this returns. `button` is
// the one that changed and `buttons` those held after the event: left and left for a press, none
// and left for a move, left and none for a release.
void sendMouse(QWidget *target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Has the same signature as sendMouse, so that draw() can choose between the two through one
// function pointer.
void sendTablet(QWidget *target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Static because the event keeps only a pointer to its device; this way one stylus outlives
    // every event and is the same device from press to release.
    static const QPointingDevice stylus(QStringLiteral("stylus"), 77, QInputDevice::DeviceType::Stylus,
                                        QPointingDevice::PointerType::Pen,
                                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
    // Half pressure, with no tilt, rotation or height.
    QTabletEvent event(type, &stylus, at, target->mapToGlobal(at), 0.5, 0, 0, 0, 0, 0, Qt::NoModifier, button,
                       buttons);
    QApplication::sendEvent(target, &event);
    QVERIFY(event.isAccepted()); // else the platform would make mouse events of it as well
}

// One stroke through `pagePoints`: press at the first, moves with the button
// held, release at the last.
void draw(InkControl &control, const QList<QPointF> &pagePoints, Pen pen = Pen::Mouse)
{
    QWidget *surface = control.penSurface();
    const auto send = pen == Pen::Mouse ? sendMouse : sendTablet;
    // Converted at each event rather than beforehand, so the current zoom applies: at 200 % the
    // page point (20, 30) is sent as (40, 60).
    const auto at = [&](qsizetype i) { return control.pageToSurface(pagePoints.at(i)); };
    send(surface, pen == Pen::Mouse ? QEvent::MouseButtonPress : QEvent::TabletPress, at(0), Qt::LeftButton,
         Qt::LeftButton);
    // Starts at the second point, since the press has sent the first. A list of one point
    // therefore sends no move at all, only press and release, which makes a tap. The list must not
    // be empty.
    for (qsizetype i = 1; i < pagePoints.size(); ++i)
        send(surface, pen == Pen::Mouse ? QEvent::MouseMove : QEvent::TabletMove, at(i), Qt::NoButton,
             Qt::LeftButton);
    // The release repeats the position of the last point; penDrawsStroke expects no extra point
    // from it.
    send(surface, pen == Pen::Mouse ? QEvent::MouseButtonRelease : QEvent::TabletRelease,
         at(pagePoints.size() - 1), Qt::LeftButton, Qt::NoButton);
}

// The keys go straight to the text editor, even while the pen is recording, so a test can
// alternate typing with draw().
void type(InkControl &control, const QString &text)
{
    control.textEditor()->setFocus();
    QTest::keyClicks(control.textEditor(), text);
}

// Includes fractions of a half, a quarter and a sixteenth, which a double holds exactly.
const QList<QPointF> Zigzag{{20, 30}, {30.5, 42.25}, {41, 30}, {52.0625, 44}};

} // namespace

// Qt Test runs the private slots in the order declared here, and calls a slot whose name ends in
// _data first to get the rows for the test of the same name. Renaming one of a pair without the
// other would cut that tie.
class TestInkControl : public QObject
{
    Q_OBJECT

private slots:
    void penDrawsStroke_data();
    void penDrawsStroke();
    void typingViewPressPlacesCursorUnlessRecording_data();
    void typingViewPressPlacesCursorUnlessRecording();
    void undoRedoAcrossTypingAndDrawing();
    void undoKeyInTheEditorUsesTheSharedHistory();
    void caretStaysInView();
    void zoomClampsAndScalesTogether_data();
    void zoomClampsAndScalesTogether();
    void zoomKeepsTheViewInALongNote();
    void pageSettingsAreClamped_data();
    void pageSettingsAreClamped();
    void streamRoundTrip_data();
    void streamRoundTrip();
    void loadStartsANewHistory();
    void viewSwitchKeepsContent();
    void cutAndPasteText();
    void longRunsWrapAnywhere_data();
    void longRunsWrapAnywhere();
    void cutCopyAndPasteStrokes();
    void eraseAllIsOneStep();
    void strokeShowsWhereItWasDrawn_data();
    void strokeShowsWhereItWasDrawn();
};

// The points are page coordinates and serve as both input and expectation, so a row passes only if
// zoom and device leave no trace in the stored stroke.
void TestInkControl::penDrawsStroke_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<Pen>("pen");
    QTest::addColumn<QList<QPointF>>("points");

    QTest::newRow("fine, mouse, 100 %") << InkPen::Fine << 100 << Pen::Mouse << Zigzag;
    QTest::newRow("medium, mouse, 200 %") << InkPen::Medium << 200 << Pen::Mouse << Zigzag;
    QTest::newRow("broad, tablet, 150 %") << InkPen::Broad << 150 << Pen::Tablet << Zigzag;
    QTest::newRow("highlighter, tablet, 75 %") << InkPen::Highlighter << 75 << Pen::Tablet << Zigzag;
    QTest::newRow("a tap is a dot") << InkPen::Broad << 100 << Pen::Mouse << QList<QPointF>{{60, 70}};
    // At 300 % the page value 10.01 is sent as 30.03 on the surface; after the way back and the
    // rounding it must land on the same grid point as rounding 10.01 directly.
    QTest::newRow("points between the grid's") << InkPen::Fine << 300 << Pen::Mouse
                                               << QList<QPointF>{{10.01, 10.02}, {17.3, 19.77}};
}

void TestInkControl::penDrawsStroke()
{
    QFETCH(int, style);
    QFETCH(int, zoom);
    QFETCH(Pen, pen);
    QFETCH(QList<QPointF>, points);

    InkControl control;
    show(control);
    // In the drawing view with text input off, the pen writes and selectAll() takes strokes
    // instead of text.
    control.setView(InkControl::View::Drawing);
    control.setTextInput(false);
    control.setStyle(style);
    control.setZoom(zoom);
    // Loaded after setStyle(), so the comparison below also needs the chosen style to survive a
    // load. The stroke loaded here gives selectAll() something to select, which the drawing must
    // then deselect.
    control.loadStream(encodeNote({QString(), {stroke(InkPen::Fine, {{5, 5}, {9, 9}})}}));
    control.selectAll();
    // Attached after loading and selecting, so that it counts only what the drawing emits.
    QSignalSpy changed(&control, &InkControl::contentChanged);

    draw(control, points, pen);

    QCOMPARE(control.strokes().size(), 2);
    QCOMPARE(control.strokes().last(), stroke(style, points));
    QVERIFY(control.selectedStrokes().isEmpty()); // a new stroke clears the selection
    QVERIFY(changed.count() > 0);
    // What is drawn is what is saved.
    InkControl reloaded;
    // The second control is never shown: loading and reading strokes back need no visible window.
    reloaded.loadStream(control.saveStream());
    QCOMPARE(reloaded.strokes(), control.strokes());
}

void TestInkControl::typingViewPressPlacesCursorUnlessRecording_data()
{
    QTest::addColumn<bool>("recording");
    QTest::newRow("not recording: the cursor moves") << false;
    QTest::newRow("recording: the pen writes") << true;
}

void TestInkControl::typingViewPressPlacesCursorUnlessRecording()
{
    QFETCH(bool, recording);

    InkControl control;
    show(control);
    // Bare text, not passed through encodeNote(), is a valid stream too and loads as typed text.
    control.loadStream(QByteArray("first line\nsecond line"));
    QTextEdit *edit = control.textEditor();
    // Puts the cursor far from where the press will land, so that a moved cursor can be told from
    // one left alone.
    edit->moveCursor(QTextCursor::End);
    control.setRecording(recording);

    // Where the start of the text is shown, on the pen surface.
    QTextCursor start(edit->document());
    // The editor's viewport and the pen surface are different widgets, so the point goes from one
    // to the other by way of global coordinates.
    const QPoint onScreen = edit->viewport()->mapToGlobal(edit->cursorRect(start).center());
    const QPointF at = control.penSurface()->mapFromGlobal(onScreen);
    sendMouse(control.penSurface(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(control.penSurface(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);

    QCOMPARE(control.strokes().size(), recording ? 1 : 0);
    // characterCount() includes the document's closing paragraph separator. The text has 22
    // characters and the count is 23, so an unmoved cursor stands at 22.
    QCOMPARE(edit->textCursor().position(), recording ? edit->document()->characterCount() - 1 : 0);
    QCOMPARE(control.typedText(), QStringLiteral("first line\nsecond line"));
}

void TestInkControl::undoRedoAcrossTypingAndDrawing()
{
    InkControl control;
    show(control);
    control.setRecording(true); // the pen writes while the keys type
    const QList<QPointF> second = shifted(Zigzag, 40);

    type(control, "abc");
    draw(control, Zigzag);
    type(control, "def");
    draw(control, second);

    struct State
    {
        QString text;
        qsizetype strokes;
    };
    // Entry i is what must be there after i steps. Three keys in a row make one step, so "abc", a
    // stroke, "def" and a stroke are four steps and five states.
    const QList<State> states{{"", 0}, {"abc", 0}, {"abc", 1}, {"abcdef", 1}, {"abcdef", 2}};
    // Compares before undoing, so the newest state is checked first and the empty one last, after
    // four undos.
    for (qsizetype i = states.size() - 1; i >= 0; --i) {
        QCOMPARE(control.typedText(), states.at(i).text);
        QCOMPARE(control.strokes().size(), states.at(i).strokes);
        if (i > 0)
            control.undo();
    }
    QVERIFY(!control.undoStack()->canUndo());
    for (qsizetype i = 1; i < states.size(); ++i) {
        control.redo();
        QCOMPARE(control.typedText(), states.at(i).text);
        QCOMPARE(control.strokes().size(), states.at(i).strokes);
    }
    // The counts alone would not show it: redo must bring back the very points, style, width and
    // colour.
    QCOMPARE(control.strokes().last(), stroke(InkPen::Fine, second));
    QVERIFY(!control.undoStack()->canRedo());

    // Typing after a stroke that was undone and redone is a step of its own.
    control.undo();
    control.redo();
    type(control, "g");
    // Takes back only the "g". Had it been merged into the earlier typing step, "def" would go
    // with it or the stroke would be passed over.
    control.undo();
    QCOMPARE(control.typedText(), QStringLiteral("abcdef"));
    QCOMPARE(control.strokes().size(), 2);
    control.undo();
    QCOMPARE(control.typedText(), QStringLiteral("abcdef"));
    QCOMPARE(control.strokes().size(), 1);
}

void TestInkControl::undoKeyInTheEditorUsesTheSharedHistory()
{
    InkControl control;
    show(control);
    control.setRecording(true);
    type(control, "kept");
    draw(control, Zigzag);

    // QTextEdit handles this key with its document's own history by default, which would take back
    // the typing; here the stroke has to go first.
    QTest::keyClick(control.textEditor(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(control.strokes().isEmpty()); // the last step, the stroke, went
    QCOMPARE(control.typedText(), QStringLiteral("kept"));
    QTest::keyClick(control.textEditor(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(control.strokes().size(), 1);
}

void TestInkControl::caretStaysInView()
{
    InkControl control;
    show(control);
    control.setZoom(200);
    type(control, "top");
    // Forty returns make 41 lines, far more than a window 222 pixels high shows at 200 %, so the
    // view has to scroll after the caret.
    for (int line = 0; line < 40; ++line)
        QTest::keyClick(control.textEditor(), Qt::Key_Return);
    type(control, "bottom");

    QTextEdit *edit = control.textEditor();
    // cursorRect() is relative to the editor's viewport, which can lie partly outside the visible
    // area, so it is mapped to the control before the check.
    const QRect caret(edit->viewport()->mapTo(&control, edit->cursorRect().topLeft()), edit->cursorRect().size());
    QVERIFY(control.rect().contains(caret));
    // Puts the cursor at the start and must scroll back up to it from the bottom.
    control.afterFileLoad();
    QCOMPARE(edit->textCursor().position(), 0);
    QVERIFY(control.rect().contains(edit->viewport()->mapTo(&control, edit->cursorRect().center())));
}

void TestInkControl::zoomClampsAndScalesTogether_data()
{
    // `asked` goes into setZoom() and `zoom` is what must come out: the range is 75 to 300, and
    // values beyond it go to the nearer end, so 50 gives 75 and 1000 gives 300.
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("zoom");

    QTest::newRow("below the least") << 50 << 75;
    QTest::newRow("least") << 75 << 75;
    QTest::newRow("between") << 175 << 175;
    QTest::newRow("most") << 300 << 300;
    QTest::newRow("above the most") << 1000 << 300;
    QTest::newRow("negative") << -100 << 75;
}

void TestInkControl::zoomClampsAndScalesTogether()
{
    QFETCH(int, asked);
    QFETCH(int, zoom);

    InkControl control;
    show(control);
    control.loadStream(encodeNote({QStringLiteral("Some words to wrap across the page, and more of them"),
                                   {stroke(InkPen::Fine, Zigzag)}}));
    // QFontInfo reports the font really in use. These three figures are taken before setZoom(), at
    // the starting zoom of 100 %, and are the base for the scaled ones.
    const double fontAt100 = QFontInfo(control.textEditor()->document()->defaultFont()).pixelSize();
    const int pageAt100 = control.penSurface()->width();
    const int linesAt100 = control.textEditor()->document()->lineCount();
    QSignalSpy changed(&control, &InkControl::contentChanged);

    control.setZoom(asked);

    QCOMPARE(control.zoom(), zoom);
    const double scale = zoom / 100.0;
    // At 175 % the page point (40, 10) must be shown at (70, 17.5).
    QCOMPARE(control.pageToSurface(QPointF(40, 10)), QPointF(40 * scale, 10 * scale));
    // Widths and font sizes are whole pixels, so a scaled value may be off by one through
    // rounding.
    QVERIFY(std::abs(control.penSurface()->width() - pageAt100 * scale) <= 1);
    QVERIFY(std::abs(QFontInfo(control.textEditor()->document()->defaultFont()).pixelSize() - fontAt100 * scale)
            <= 1);
    // Page and font grow by the same factor, so the words should wrap at nearly the same places;
    // one line of difference is allowed for the rounding.
    QVERIFY(std::abs(control.textEditor()->document()->lineCount() - linesAt100) <= 1);
    QCOMPARE(changed.count(), 0); // zoom is a way of looking, not a change
}

// Zoom lays a long text out afresh; the view stays on the part it showed.
void TestInkControl::zoomKeepsTheViewInALongNote()
{
    InkControl control;
    show(control);
    control.loadStream(encodeNote({QStringLiteral("a line of words to wrap on the page\n").repeated(5000), {}}));
    // Qt lays out a long document piece by piece from the event loop. Waiting for the last block
    // to have lines makes sure that the full height is known.
    QTRY_VERIFY(control.textEditor()->document()->lastBlock().layout()->lineCount() > 0);
    // QTextEdit is a QAbstractScrollArea but not a QScrollArea, so this finds the area around the
    // page and not the editor's own scroll bars.
    QScrollBar *down = control.findChild<QScrollArea *>()->verticalScrollBar();
    QTRY_VERIFY(down->maximum() > 50000);
    down->setValue(down->maximum() / 2);
    const int shown = down->value();

    control.setZoom(200);
    // The same part of the page lies twice as far down at 200 %. Going back to 100 % must give the
    // starting value exactly, without drift.
    QCOMPARE(down->value(), shown * 2);
    control.setZoom(100);
    QCOMPARE(down->value(), shown);
}

void TestInkControl::pageSettingsAreClamped_data()
{
    QTest::addColumn<InkControl::PageSettings>("asked");
    QTest::addColumn<InkControl::PageSettings>("taken");

    using Page = InkControl::PageSettings; // spacing, left margin, width %, top margin, background
    QTest::newRow("sound") << Page{20, 30, 150, 10, 1} << Page{20, 30, 150, 10, 1};
    // A spacing of 0 means no lines and is kept, though the least spacing with lines is 6.
    QTest::newRow("no lines") << Page{0, 0, 100, 0, 2} << Page{0, 0, 100, 0, 2};
    QTest::newRow("too small") << Page{-3, -1, 10, -9, -1} << Page{0, 0, 50, 0, 0};
    // A spacing of 2 is raised to 6, not dropped to 0. The other limits are 200 for both margins,
    // 50 to 400 for the width and 2 for the background.
    QTest::newRow("tiny spacing, too large") << Page{2, 900, 9000, 201, 7} << Page{6, 200, 400, 200, 2};
}

void TestInkControl::pageSettingsAreClamped()
{
    QFETCH(InkControl::PageSettings, asked);
    QFETCH(InkControl::PageSettings, taken);

    InkControl control;
    show(control);
    const QByteArray stream = encodeNote({QStringLiteral("text"), {stroke(InkPen::Broad, Zigzag)}});
    control.loadStream(stream);
    control.setPageSettings(asked);
    QCOMPARE(control.pageSettings(), taken);
    // The page settings are not part of the note: the stream stays the same byte for byte.
    QCOMPARE(control.saveStream(), stream);
    QVERIFY(control.penSurface()->width() > 0);
}

void TestInkControl::streamRoundTrip_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<InkStroke>>("strokes");

    const QList<InkStroke> two{stroke(InkPen::Highlighter, Zigzag), stroke(InkPen::Medium, {{3, 4}})};
    QTest::newRow("empty") << QString() << QList<InkStroke>{};
    QTest::newRow("text only") << QStringLiteral("Call back\nafter nine") << QList<InkStroke>{};
    QTest::newRow("strokes only") << QString() << two;
    // Holds letters outside ASCII and a character outside the Basic Multilingual Plane, which
    // QString stores as two units.
    QTest::newRow("both") << QStringLiteral("Grüße ☺ \U0001F4DE") << two;
    // Kept as they came, not as the text editor reads them.
    QTest::newRow("CR LF line ends") << QStringLiteral("one\r\ntwo\r\n") << two;
    // QTextDocument's plain text turns a no-break space into an ordinary one, so text read
    // straight from the document would fail here.
    QTest::newRow("no-break space and tab") << QStringLiteral("a\u00a0b\tc") << QList<InkStroke>{};
    // Far beyond any page Qt can show: the page stops growing, the picture
    // on the clipboard is scaled down.
    QTest::newRow("far-off stroke") << QStringLiteral("x")
                                    << QList<InkStroke>{stroke(InkPen::Broad, {{-5e7, -5e7}, {1e8, 1e8}})};
}

void TestInkControl::streamRoundTrip()
{
    QFETCH(QString, typed);
    QFETCH(QList<InkStroke>, strokes);
    const QByteArray stream = encodeNote({typed, strokes});

    InkControl control;
    show(control);
    // Attached before the load, because loading, unlike zooming, has to report a change, even for
    // the empty note.
    QSignalSpy changed(&control, &InkControl::contentChanged);
    control.loadStream(stream);
    QVERIFY(changed.count() > 0);
    QCOMPARE(control.typedText(), typed);
    QCOMPARE(control.strokes(), strokes);
    QCOMPARE(control.saveStream(), stream);

    // The greatest zoom gives the largest page, which is the hardest case for the far-off stroke.
    control.setZoom(InkControl::MaxZoom);
    control.setView(InkControl::View::Drawing);
    control.selectAll();
    control.copy();
    // With no strokes to select, copy() leaves the clipboard alone, and it may still hold the ink
    // of an earlier row.
    if (!strokes.isEmpty())
        QCOMPARE(decodeInk(QGuiApplication::clipboard()->mimeData()->data(InkControl::InkMimeType)), strokes);
    // Grabbing makes the control paint itself, so the far-off stroke goes through drawing as well.
    QVERIFY(!control.grab().isNull());
}

void TestInkControl::loadStartsANewHistory()
{
    InkControl control;
    show(control);
    control.setRecording(true);
    type(control, "old");
    draw(control, Zigzag);
    QVERIFY(control.undoStack()->canUndo());
    control.selectAll();

    control.loadStream(encodeNote({QStringLiteral("new"), {stroke(InkPen::Broad, {{1, 2}})}}));
    QCOMPARE(control.undoStack()->count(), 0);
    // With an empty history this must do nothing: neither the old note nor an empty one may come
    // back.
    control.undo();
    QCOMPARE(control.typedText(), QStringLiteral("new"));
    QCOMPARE(control.strokes().size(), 1);
    // The editor's document must offer no undo of its own either, or the load could be taken back
    // behind the shared history.
    QVERIFY(!control.textEditor()->document()->isUndoAvailable());
}

void TestInkControl::viewSwitchKeepsContent()
{
    InkControl control;
    show(control);
    const QByteArray stream = encodeNote({QStringLiteral("typed"), {stroke(InkPen::Fine, Zigzag)}});
    control.loadStream(stream);
    control.setView(InkControl::View::Drawing);
    control.setTextInput(false);
    // Changing the view and the text input alone must not alter the note.
    QCOMPARE(control.saveStream(), stream);
    draw(control, {{5, 5}, {6, 9}});
    control.setView(InkControl::View::Typing);
    control.setTextInput(true);
    QCOMPARE(control.typedText(), QStringLiteral("typed"));
    QCOMPARE(control.strokes().size(), 2);
    // Back in the typing view the pen places the cursor again.
    draw(control, {{5, 5}, {6, 9}});
    QCOMPARE(control.strokes().size(), 2);
}

void TestInkControl::cutAndPasteText()
{
    InkControl control;
    show(control);
    control.loadStream(encodeNote({QStringLiteral("hello world"), {stroke(InkPen::Fine, Zigzag)}}));

    // In the typing view this selects the text only, so the cut leaves the stroke.
    control.selectAll();
    control.cut();
    QCOMPARE(control.typedText(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hello world"));
    QCOMPARE(control.strokes().size(), 1); // the ink is not the text's
    control.paste();
    control.paste();
    QCOMPARE(control.typedText(), QStringLiteral("hello worldhello world"));
    control.undo();
    control.undo();
    QCOMPARE(control.typedText(), QString());
    // The two undos before this took back one paste each; this third one takes back the cut.
    control.undo();
    QCOMPARE(control.typedText(), QStringLiteral("hello world"));
}

void TestInkControl::longRunsWrapAnywhere_data()
{
    QTest::addColumn<QStringList>("loads");  // typed texts loaded one after another
    QTest::addColumn<QString>("pasted");     // then put in at the caret
    QTest::addColumn<bool>("anywhere");

    const QString run(2000, u'r');
    const QString words = QStringLiteral("a few words ").repeated(200);
    QTest::newRow("words") << QStringList{words} << QString() << false;
    QTest::newRow("a long run") << QStringList{words + run} << QString() << true;
    // Pins the limit from below: 1024 characters without a break still count as a word.
    QTest::newRow("a run at the limit") << QStringList{run.left(1024)} << QString() << false;
    // The first load switches to wrapping anywhere and the second must switch back.
    QTest::newRow("words after a long run") << QStringList{run, words} << QString() << false;
    QTest::newRow("a long run pasted") << QStringList{words} << run << true;
    // Neither part is too long alone, but 1000 and 100 join into a run of 1100, so the check has
    // to look at the text around the insertion and not just at what was put in.
    QTest::newRow("a pasted run joining one") << QStringList{run.left(1000)} << run.left(100) << true;
    QTest::newRow("words pasted") << QStringList{words} << words << false;
}

// A text that holds a run too long to be a word is wrapped anywhere, whether
// it was loaded or put in; the next load chooses afresh.
void TestInkControl::longRunsWrapAnywhere()
{
    QFETCH(QStringList, loads);
    QFETCH(QString, pasted);
    QFETCH(bool, anywhere);

    InkControl control;
    show(control);
    for (const QString &typed : std::as_const(loads))
        control.loadStream(encodeNote({typed, {}}));
    if (!pasted.isEmpty()) {
        // textCursor() returns a copy, so the moved cursor has to be set back before the insertion
        // happens there.
        QTextCursor end = control.textEditor()->textCursor();
        end.movePosition(QTextCursor::End);
        control.textEditor()->setTextCursor(end);
        control.textEditor()->insertPlainText(pasted);
    }
    QCOMPARE(control.typedText(), loads.last() + pasted);
    QCOMPARE(control.textEditor()->wordWrapMode(),
             anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void TestInkControl::cutCopyAndPasteStrokes()
{
    InkControl control;
    show(control);
    const QList<InkStroke> two{stroke(InkPen::Fine, Zigzag), stroke(InkPen::Highlighter, {{70, 80}, {90, 80}})};
    control.loadStream(encodeNote({QStringLiteral("text stays"), two}));
    control.setView(InkControl::View::Drawing);
    control.setTextInput(false);

    control.selectAll();
    // The extra parentheses keep the macro from reading the comma inside the braces as one between
    // its arguments.
    QCOMPARE(control.selectedStrokes(), (QList<int>{0, 1}));
    control.cut();
    QVERIFY(control.strokes().isEmpty());
    QCOMPARE(control.typedText(), QStringLiteral("text stays"));
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    QVERIFY(clip);
    QCOMPARE(decodeInk(clip->data(InkControl::InkMimeType)), two);
    // The strokes are also offered as a picture, beside the ink data.
    QVERIFY(clip->hasImage());
    QVERIFY(!qvariant_cast<QImage>(clip->imageData()).isNull());

    // Into an empty place they come back where they were, selected; onto
    // themselves they move 8 pixels down and right.
    control.paste();
    QCOMPARE(control.strokes(), two);
    QCOMPARE(control.selectedStrokes(), (QList<int>{0, 1}));
    control.paste();
    QCOMPARE(control.strokes().size(), 4);
    QCOMPARE(control.strokes().at(2).points, shifted(two.at(0).points, 8));
    QCOMPARE(control.strokes().at(3).points, shifted(two.at(1).points, 8));
    QCOMPARE(control.selectedStrokes(), (QList<int>{2, 3}));
    control.paste();
    // Three pastes of two strokes make six, so index 5 is the second stroke of the third paste.
    // Its places at offsets 0 and 8 are taken, so its start (70, 80) becomes (86, 96).
    QCOMPARE(control.strokes().at(5).points, shifted(two.at(1).points, 16));

    // Each paste is one step; the cut comes back selected.
    control.undo();
    control.undo();
    QCOMPARE(control.strokes(), two);
    control.undo();
    QVERIFY(control.strokes().isEmpty());
    control.undo();
    QCOMPARE(control.strokes(), two);
    QCOMPARE(control.selectedStrokes(), (QList<int>{0, 1}));

    // Copy leaves the strokes; with nothing selected it leaves the clipboard.
    control.copy();
    QCOMPARE(control.strokes(), two);
    // Replaces the ink copied just before, so that the next copy() can be seen to leave the
    // clipboard untouched.
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    control.setView(InkControl::View::Typing);
    control.setView(InkControl::View::Drawing);
    draw(control, {{1, 1}, {2, 2}}); // clears the selection
    control.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("words"));
    control.paste(); // no ink on the clipboard: nothing
    // The two restored strokes and the one just drawn; the paste added none.
    QCOMPARE(control.strokes().size(), 3);
}

void TestInkControl::eraseAllIsOneStep()
{
    InkControl control;
    show(control);
    control.setRecording(true);
    type(control, "gone");
    draw(control, Zigzag);
    const NoteContent before = control.content();
    // Compared as a difference, so the test does not depend on how many steps the typing and
    // drawing took.
    const int steps = control.undoStack()->count();

    control.eraseAll();
    QCOMPARE(control.content(), NoteContent{});
    // Text and strokes go under a single step, so the one undo below must bring back both.
    QCOMPARE(control.undoStack()->count(), steps + 1);
    control.undo();
    QCOMPARE(control.content(), before);
    control.redo();
    QCOMPARE(control.content(), NoteContent{});
    control.eraseAll(); // nothing left: no step
    // Undo and redo only move the position within the stack, so its count is still what the first
    // erasing left.
    QCOMPARE(control.undoStack()->count(), steps + 1);
}

void TestInkControl::strokeShowsWhereItWasDrawn_data()
{
    QTest::addColumn<int>("zoom");
    QTest::newRow("75 %") << 75;
    QTest::newRow("100 %") << 100;
    QTest::newRow("200 %") << 200;
}

void TestInkControl::strokeShowsWhereItWasDrawn()
{
    QFETCH(int, zoom);

    InkControl control;
    show(control);
    control.setZoom(zoom);
    control.setView(InkControl::View::Drawing);
    control.setTextInput(false);
    control.setStyle(InkPen::Broad);
    // A level line whose middle is (40, 40), the first point looked up below.
    draw(control, {{20, 40}, {60, 40}});
    draw(control, {{40, 80}}); // a dot

    const QImage shown = control.grab().toImage();
    // Goes from the page to the surface, then to the control, whose picture was grabbed. A stroke
    // painted with another offset or scale than pageToSurface() uses would miss the pixel.
    const auto colourAt = [&](QPointF page) {
        return shown.pixel(control.penSurface()->mapTo(&control, control.pageToSurface(page).toPoint()));
    };
    const QRgb black = qRgb(0, 0, 0);
    QCOMPARE(colourAt({40, 40}), black);
    QCOMPARE(colourAt({40, 80}), black);
    // Ten page units below the line, and next ten above the dot, there must be no ink. This
    // catches strokes painted too wide, or an area filled black, which the two checks above would
    // let through.
    QVERIFY(colourAt({40, 50}) != black);
    QVERIFY(colourAt({40, 70}) != black);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestInkControl)
#include "tst_inkcontrol.moc"
