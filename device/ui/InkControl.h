#pragma once

// The ink editor: one writing page that holds typed text and ink strokes, shown
// in one of two views.
//
// - Typing view: the text takes the keys; the pen (or the left mouse button)
//   places the cursor and selects text. The ink shows over the text.
// - Drawing view: the pen draws strokes in the current pen style; the text
//   shows under the ink and does not take the keys.
// - Recording ("Rec"), in either view: the pen always writes ink, so a user
//   can jot over the typed text without leaving the typing view; the keys
//   still type.
//
// Text and ink live in page coordinates (pixels at 100 % zoom); zoom scales
// both together, from 75 % to 300 %. The page is as wide as the control's
// viewport at 100 % times the page-width setting, and as tall as its lowest
// text or ink plus half a view, so there is always room to write further
// down.
//
// Every change of text or ink is one step of one undo history (undoStack()),
// typing and drawing alike. Loading a stream starts a new history.
//
// The content saves to a note stream (data/NoteStream.h) and loads from one;
// any bytes load, keeping what can be read.

#include "data/NoteStream.h"

#include <QWidget>

class QTextEdit;
class QUndoStack;
class QScrollArea;
class InkLayer;
class InkPage;

class InkControl : public QWidget
{
    Q_OBJECT

public:
    enum class View { Typing = 0, Drawing = 3 };

    // The look of the writing page, five whole numbers in this order.
    struct PageSettings
    {
        int lineSpacing = 15;      // ruled lines this many page pixels apart; 0: no lines
        int leftMargin = 0;        // page pixels left blank at the left (a margin line when > 0)
        int pageWidthPercent = 100;// page width as a percentage of the view's width (50..400)
        int topMargin = 16;        // page pixels above the first line
        int background = 0;        // 0 ruled lines, 1 squared grid, 2 plain

        friend bool operator==(const PageSettings &, const PageSettings &) = default;
    };

    static constexpr int MinZoom = 75;
    static constexpr int MaxZoom = 300;
    // The clipboard type of copied strokes (the drawing section of a note
    // stream, data/NoteStream.h); a picture of them goes beside it.
    static constexpr const char *InkMimeType = "application/x-telvane-ink";

    explicit InkControl(QWidget *parent = nullptr);
    ~InkControl() override;

    // Replaces the content with the note `stream` (any bytes; what cannot be
    // read is dropped), clears the selection, puts the caret at the start of
    // the text and starts a new undo history. View, style, zoom, recording and
    // page settings stay. The text is laid out from the top as far as it
    // shows; the rest follows while the event loop is idle, and the page grows
    // with it. A text holding an unbroken run longer than MaxUnbrokenRun
    // (data/LineWrap.h) wraps anywhere, so does one into which such a run is
    // put, until the next load.
    void loadStream(QByteArrayView stream);
    // The content as a note stream: the stream loaded, byte for byte, while
    // the content is what it read to; after an edit, what a later version
    // wrote into it that this one does not read goes on unchanged, and so does
    // the whole drawing section while the ink is not changed
    // (encodeNoteOver).
    QByteArray saveStream() const;
    NoteContent content() const;

    // Shows the typing or the drawing view; the content stays.
    void setView(View view);
    View view() const { return m_view; }
    // Whether the typed text takes the keys and shows its cursor (on for the
    // typing view, off for the drawing view; the notes dialog sets it with the
    // view).
    void setTextInput(bool on);
    bool textInput() const { return m_textInput; }

    // The pen style of new strokes (InkPen); an unknown value draws as Fine.
    void setStyle(int style);
    int style() const { return m_style; }

    // Zoom in percent; a value outside 75..300 is taken to the nearer bound.
    void setZoom(int percent);
    int zoom() const { return m_zoom; }

    // Erases all text and ink, as one undoable step.
    void eraseAll();

    // Sets the page's look; values out of range are taken to the nearest sound
    // value. The content stays.
    void setPageSettings(const PageSettings &settings);
    PageSettings pageSettings() const { return m_page; }

    // After a file was loaded: the cursor goes to the start of the text and
    // the view to the top of the page.
    void afterFileLoad();

    // Recording: while on, the pen writes ink in either view.
    void setRecording(bool on);
    bool isRecording() const { return m_recording; }

    // One history for typing and drawing.
    void undo();
    void redo();
    QUndoStack *undoStack() const { return m_undo; }

    // The editing commands act on the text in the typing view (when the text
    // takes the keys) and on the strokes in the drawing view. Cut and copy of
    // strokes put the selected strokes on the clipboard as InkMimeType plus a
    // picture; paste adds the clipboard's strokes, selected, moved a little
    // when they would land on themselves. Select all in the drawing view
    // selects every stroke.
    void selectAll();
    void cut();
    void copy();
    void paste();

    // The strokes and the indexes of the selected ones (in drawing order).
    const QList<InkStroke> &strokes() const { return m_strokes; }
    QList<int> selectedStrokes() const;
    QString typedText() const;

    // The parts, for tests and for the dialog's focus: the text editor, and
    // the widget that takes the pen (mouse and tablet events, in its own
    // coordinates; pageToSurface maps a page point onto it).
    QTextEdit *textEditor() const;
    QWidget *penSurface() const;
    QPointF pageToSurface(QPointF pagePoint) const;

signals:
    // The text or the ink changed (by the user, an undo, a load or erase).
    void contentChanged();

private:
    friend class InkLayer;
    friend class InkPage;

    bool penDraws() const { return m_view == View::Drawing || m_recording; }
    void applyInputState();
    void applyFont();
    // Sizes the page, the text and the ink layer from zoom, page settings,
    // the viewport and the content (its text at least `textBottomAtLeast`
    // widget pixels tall).
    void relayout(double textBottomAtLeast = 0);
    // The text as the document holds it, with its paragraphs parted by LF.
    QString documentText() const;
    void showCaret();
    void inkChanged();

    // The pen, in page coordinates.
    void beginStroke(QPointF pagePoint);
    void extendStroke(QPointF pagePoint);
    void finishStroke();

    // Undoable steps on the strokes. addStrokes appends (and selects them
    // when `select`); removeStrokes takes out `indexes` (ascending, valid).
    void pushAddStrokes(const QString &text, const QList<InkStroke> &added, bool select);
    void pushRemoveStrokes(const QString &text, const QList<int> &indexes, bool selectOnUndo);

    void copyStrokes();
    void pasteStrokes();
    void onContentsChange(int position, int removed, int added);
    void onTextUndoStep();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    View m_view = View::Typing;
    bool m_textInput = true;
    int m_style = InkPen::Fine;
    int m_zoom = 100;
    bool m_recording = false;
    PageSettings m_page;
    QList<InkStroke> m_strokes;
    // What the loaded stream holds besides text and strokes, written again
    // as it came.
    int m_inkVersion = InkVersion;
    QList<InkRecord> m_otherRecords;
    QByteArray m_loadedStream;    // the stream as loaded, for saveStream
    QList<int> m_selection;       // ascending indexes into m_strokes
    bool m_penDown = false;       // a stroke is being drawn into m_current
    InkStroke m_current;
    bool m_quiet = false;         // font changes and loads: no contentChanged from the document
    bool m_inRelayout = false;
    double m_textHeight = 0;      // of the text laid out so far, widget pixels
    // The typed text as last loaded, and as the document read it back: while
    // the document still reads so, saving gives the loaded text unchanged
    // (its line ends and every character), not the document's reading of it.
    QString m_loadedTyped;
    QString m_loadedRead;
    QUndoStack *m_undo = nullptr; // child, owned by this control
    QScrollArea *m_scroll = nullptr;
    InkPage *m_pageWidget = nullptr;
    QTextEdit *m_edit = nullptr;
    InkLayer *m_layer = nullptr;
};
