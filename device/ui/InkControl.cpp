#include "device/ui/InkControl.h"

#include "data/LineWrap.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabletEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <utility>

namespace {

constexpr double BaseFontPixels = 12.0; // the typed text at 100 % zoom
constexpr double TextInset = 4.0;       // page pixels between the margins and the text
constexpr double TabStop = 48.0;        // page pixels
constexpr int MaxExtent = 16'000'000;   // widget pixels; Qt's limit is 2^24 - 1
constexpr int MaxPictureSide = 2048;    // the clipboard picture of strokes, pixels
constexpr double PasteOffset = 8.0;     // page pixels
constexpr int LongParagraph = 65536;    // characters; see onContentsChange

bool isKnownStyle(int style)
{
    return style == InkPen::Fine || style == InkPen::Medium || style == InkPen::Broad
           || style == InkPen::Highlighter;
}

QRectF boundsOf(const InkStroke &stroke)
{
    if (stroke.points.isEmpty())
        return {};
    double left = stroke.points.first().x(), right = left;
    double top = stroke.points.first().y(), bottom = top;
    for (const QPointF &p : stroke.points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    const double half = stroke.width / 2;
    return QRectF(QPointF(left - half, top - half), QPointF(right + half, bottom + half));
}

void paintStroke(QPainter &painter, const InkStroke &stroke)
{
    if (stroke.points.isEmpty())
        return;
    const QColor colour = QColor::fromRgba(stroke.colour);
    if (stroke.points.size() == 1) {
        // A tap: a round dot as wide as the pen.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(stroke.points.first(), stroke.width / 2, stroke.width / 2);
        return;
    }
    painter.setPen(QPen(colour, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(stroke.points.constData(), int(std::min<qsizetype>(stroke.points.size(), INT_MAX)));
}

// Highlighter strokes first, so that they lie under the lines.
void paintStrokes(QPainter &painter, const QList<InkStroke> &strokes)
{
    for (const InkStroke &stroke : strokes)
        if (stroke.style == InkPen::Highlighter)
            paintStroke(painter, stroke);
    for (const InkStroke &stroke : strokes)
        if (stroke.style != InkPen::Highlighter)
            paintStroke(painter, stroke);
}

// A picture of `strokes` on white, at 100 % zoom, scaled down when larger than
// MaxPictureSide; a null image when there is nothing to draw.
QImage pictureOf(const QList<InkStroke> &strokes)
{
    QRectF box;
    for (const InkStroke &stroke : strokes)
        box |= boundsOf(stroke);
    if (box.isEmpty() && strokes.isEmpty())
        return {};
    box.adjust(-2, -2, 2, 2);
    const double longest = std::max(box.width(), box.height());
    const double scale = longest > MaxPictureSide ? MaxPictureSide / longest : 1.0;
    const QSize size(std::max(1, int(std::ceil(box.width() * scale))),
                     std::max(1, int(std::ceil(box.height() * scale))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.translate(-box.topLeft());
    paintStrokes(painter, strokes);
    return image;
}

// One step of the history made of two actions; the first redo is the push.
class InkStep : public QUndoCommand
{
public:
    InkStep(const QString &text, std::function<void()> redo, std::function<void()> undo)
        : QUndoCommand(text), m_redo(std::move(redo)), m_undo(std::move(undo))
    {
    }
    void redo() override { m_redo(); }
    void undo() override { m_undo(); }

private:
    std::function<void()> m_redo;
    std::function<void()> m_undo;
};

// One undo command of the text document, taken into the shared history. The
// document has already done it when it is pushed, so the first redo does
// nothing; later ones redo the document's own command.
class TextStep : public QUndoCommand
{
public:
    explicit TextStep(QTextDocument *document) : QUndoCommand(QObject::tr("Typing")), m_document(document) {}
    void redo() override
    {
        if (m_pushed) {
            m_pushed = false;
            return;
        }
        m_document->redo();
    }
    void undo() override { m_document->undo(); }

private:
    QTextDocument *m_document; // owned by the control's text editor, which outlives the stack's commands
    bool m_pushed = true;
};

} // namespace

// The writing page: paints the paper (lines, grid, margin line) under the
// text editor and the ink layer, which are its children.
class InkPage : public QWidget
{
public:
    InkPage(InkControl *control, QWidget *parent) : QWidget(parent), m(control) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        const double z = m->m_zoom / 100.0;
        const InkControl::PageSettings &page = m->m_page;
        // Only what is exposed, in page coordinates.
        const QRectF exposed(event->rect().x() / z, event->rect().y() / z, event->rect().width() / z,
                             event->rect().height() / z);
        painter.scale(z, z);
        QPen rule(QColor(0xa8, 0xc8, 0xe8));
        rule.setCosmetic(true);
        painter.setPen(rule);
        const double step = page.lineSpacing;
        if (page.background != 2 && step > 0) {
            const double first = page.topMargin + step;
            for (double y = first + std::max(0.0, std::ceil((exposed.top() - first) / step)) * step;
                 y <= exposed.bottom(); y += step)
                painter.drawLine(QPointF(exposed.left(), y), QPointF(exposed.right(), y));
            if (page.background == 1) {
                const double start = page.leftMargin;
                for (double x = start + std::max(0.0, std::ceil((exposed.left() - start) / step)) * step;
                     x <= exposed.right(); x += step)
                    painter.drawLine(QPointF(x, std::max(exposed.top(), double(page.topMargin))),
                                     QPointF(x, exposed.bottom()));
            }
        }
        if (page.leftMargin > 0) {
            QPen margin(QColor(0xe0, 0x90, 0x90));
            margin.setCosmetic(true);
            painter.setPen(margin);
            painter.drawLine(QPointF(page.leftMargin, exposed.top()), QPointF(page.leftMargin, exposed.bottom()));
        }
    }

private:
    InkControl *m;
};

// The ink over the page: paints the strokes and takes the pen when the
// control draws (drawing view or recording). Otherwise real mouse events pass
// through it to the text (it is transparent for them), and events sent to it
// directly are handed to the text editor.
class InkLayer : public QWidget
{
public:
    InkLayer(InkControl *control, QWidget *parent) : QWidget(parent), m(control) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double z = m->m_zoom / 100.0;
        painter.scale(z, z);
        paintStrokes(painter, m->m_strokes);
        if (m->m_penDown)
            paintStrokes(painter, {m->m_current});
        QPen dashed(QColor(0x30, 0x60, 0xd0), 1, Qt::DashLine);
        dashed.setCosmetic(true);
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        for (int index : std::as_const(m->m_selection))
            painter.drawRect(boundsOf(m->m_strokes.at(index)).adjusted(-2, -2, 2, 2));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (!m->penDraws())
            return toText(event);
        if (event->button() == Qt::LeftButton)
            m->beginStroke(toPage(event->position()));
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m->penDraws())
            return toText(event);
        if (event->buttons() & Qt::LeftButton)
            m->extendStroke(toPage(event->position()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m->penDraws())
            return toText(event);
        if (event->button() == Qt::LeftButton) {
            m->extendStroke(toPage(event->position()));
            m->finishStroke();
        }
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (!m->penDraws())
            return toText(event);
        mousePressEvent(event);
    }

    void tabletEvent(QTabletEvent *event) override
    {
        if (!m->penDraws()) {
            event->ignore(); // the platform then sends the same as mouse events
            return;
        }
        switch (event->type()) {
        case QEvent::TabletPress:
            m->beginStroke(toPage(event->position()));
            break;
        case QEvent::TabletMove:
            m->extendStroke(toPage(event->position()));
            break;
        case QEvent::TabletRelease:
            m->extendStroke(toPage(event->position()));
            m->finishStroke();
            break;
        default:
            break;
        }
        event->accept(); // no mouse events made from it
    }

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride && editingKey(static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }

    // The editing keys while the drawing view has the focus.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Undo))
            m->undo();
        else if (event->matches(QKeySequence::Redo))
            m->redo();
        else if (event->matches(QKeySequence::SelectAll))
            m->selectAll();
        else if (event->matches(QKeySequence::Copy))
            m->copy();
        else if (event->matches(QKeySequence::Cut))
            m->cut();
        else if (event->matches(QKeySequence::Paste))
            m->paste();
        else
            QWidget::keyPressEvent(event);
    }

private:
    static bool editingKey(QKeyEvent *event)
    {
        for (auto key : {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll, QKeySequence::Copy,
                         QKeySequence::Cut, QKeySequence::Paste})
            if (event->matches(key))
                return true;
        return false;
    }

    QPointF toPage(QPointF surfacePoint) const { return surfacePoint / (m->m_zoom / 100.0); }

    // The pen is the text's: the same event, at the same place, to the editor.
    void toText(QMouseEvent *event)
    {
        QWidget *target = m->m_edit->viewport();
        const QPointF at = target->mapFromGlobal(mapToGlobal(event->position()));
        if (event->type() == QEvent::MouseButtonPress && m->m_textInput)
            m->m_edit->setFocus(Qt::MouseFocusReason);
        QMouseEvent copy(event->type(), at, target->mapToGlobal(at), event->button(), event->buttons(),
                         event->modifiers(), event->pointingDevice());
        QApplication::sendEvent(target, &copy);
        event->setAccepted(copy.isAccepted());
    }

    InkControl *m;
};

InkControl::InkControl(QWidget *parent) : QWidget(parent), m_undo(new QUndoStack(this))
{
    setAccessibleName(tr("Note"));
    m_scroll = new QScrollArea(this);
    m_scroll->setAccessibleName(tr("Note page"));
    m_scroll->setWidgetResizable(false);
    // Always there, so the page width (taken from the viewport) does not
    // change when the content grows past one view.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    m_pageWidget = new InkPage(this, nullptr);
    m_pageWidget->setAccessibleName(tr("Writing page"));

    m_edit = new QTextEdit(m_pageWidget);
    m_edit->setAccessibleName(tr("Typed note"));
    m_edit->setAcceptRichText(false);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
    m_edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Its menu would undo the document behind the shared history's back.
    m_edit->setContextMenuPolicy(Qt::NoContextMenu);
    m_edit->viewport()->setAutoFillBackground(false);
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
    m_edit->document()->setDocumentMargin(0);
    m_edit->document()->clearUndoRedoStacks();
    m_edit->installEventFilter(this);

    m_layer = new InkLayer(this, m_pageWidget);
    m_layer->setAccessibleName(tr("Drawing"));

    m_scroll->setWidget(m_pageWidget);
    m_scroll->viewport()->installEventFilter(this);

    QTextDocument *document = m_edit->document();
    connect(document, &QTextDocument::undoCommandAdded, this, &InkControl::onTextUndoStep);
    connect(document, &QTextDocument::contentsChanged, this, [this] {
        if (!m_quiet)
            emit contentChanged();
    });
    // The layout tells its size as far as it has laid the text out: a long
    // text is laid out a part at a time, the visible part first, and the page
    // grows as the rest follows. Asking the document for its size would lay
    // out all of it at once.
    connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF &size) {
                m_textHeight = size.height();
                relayout();
            });
    connect(document, &QTextDocument::contentsChange, this, &InkControl::onContentsChange);
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &InkControl::showCaret);
    // The document merges typing that follows its last typing into that
    // command and then announces no new one. When the history's last step is
    // not that typing (an ink step, or an erase), the new typing must become
    // a step of its own, after it; the document merges only while it counts
    // itself modified, so it is told it is not.
    connect(m_undo, &QUndoStack::indexChanged, this, [this](int index) {
        if (index > 0 && !dynamic_cast<const TextStep *>(m_undo->command(index - 1)))
            m_edit->document()->setModified(false);
    });

    applyFont();
    applyInputState();
    relayout();
}

InkControl::~InkControl()
{
    // The commands refer to the document; drop them while it still exists.
    m_undo->clear();
}

void InkControl::applyFont()
{
    const double z = m_zoom / 100.0;
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferNoHinting);
    const int dpi = std::max(1, m_edit->logicalDpiY());
    font.setPointSizeF(BaseFontPixels * z * 72.0 / dpi);
    m_quiet = true;
    m_edit->setFont(font);
    m_edit->setTabStopDistance(TabStop * z);
    m_quiet = false;
}

void InkControl::applyInputState()
{
    if (m_penDown && !penDraws())
        finishStroke(); // a stroke cut off by a change of view is kept as far as it went
    m_edit->setTextInteractionFlags(m_textInput ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
    m_edit->setFocusPolicy(m_textInput ? Qt::StrongFocus : Qt::NoFocus);
    m_layer->setAttribute(Qt::WA_TransparentForMouseEvents, !penDraws());
    // The keys go to the text when it takes them, else (drawing) to the ink.
    const bool inkKeys = m_view == View::Drawing && !m_textInput;
    m_layer->setFocusPolicy(inkKeys ? Qt::StrongFocus : Qt::NoFocus);
    const bool hadFocus = hasFocus() || isAncestorOf(QApplication::focusWidget());
    setFocusProxy(inkKeys ? static_cast<QWidget *>(m_layer) : m_edit);
    if (hadFocus)
        setFocus();
    m_layer->setCursor(penDraws() ? Qt::CrossCursor : Qt::IBeamCursor);
}

void InkControl::relayout(double textBottomAtLeast)
{
    if (m_inRelayout)
        return;
    m_inRelayout = true;
    const double z = m_zoom / 100.0;
    const QSize view = m_scroll->viewport()->size();
    const double pageWidth = std::max(60.0, std::max(view.width(), 60) * m_page.pageWidthPercent / 100.0);
    const double textLeft = m_page.leftMargin + TextInset;
    const double textWidth = std::max(20.0, pageWidth - textLeft - TextInset);
    const int editX = int(std::lround(textLeft * z));
    const int editY = int(std::lround(m_page.topMargin * z));
    const int wrap = std::max(1, int(std::lround(textWidth * z)));
    if (m_edit->lineWrapColumnOrWidth() != wrap)
        m_edit->setLineWrapColumnOrWidth(wrap);

    // The caret's paragraph is laid out (the text editor does that to show
    // the caret), so the page reaches it even while later text waits; not
    // while a load puts the text in and the caret passes its end.
    double textBottom = std::max(m_textHeight, textBottomAtLeast);
    if (!m_quiet)
        textBottom = std::max(
            textBottom, m_edit->document()->documentLayout()->blockBoundingRect(m_edit->textCursor().block()).bottom());
    double bottom = m_page.topMargin + textBottom / z;
    for (const InkStroke &stroke : std::as_const(m_strokes))
        for (const QPointF &p : stroke.points)
            bottom = std::max(bottom, p.y() + stroke.width / 2);
    const double viewHeight = std::max(view.height(), 40) / z;
    const double pageHeight = std::max(viewHeight, bottom + viewHeight / 2);
    const int width = int(std::min<double>(std::ceil(pageWidth * z), MaxExtent));
    const int height = int(std::min<double>(std::ceil(pageHeight * z), MaxExtent));
    m_pageWidget->resize(width, height);
    m_layer->setGeometry(0, 0, width, height);
    m_edit->setGeometry(editX, editY, std::max(wrap, 1), std::max(1, height - editY));
    m_inRelayout = false;
}

void InkControl::showCaret()
{
    // Not while a load puts the text in: the caret passes the end of the
    // text, which would have all of it laid out at once.
    if (!m_textInput || m_quiet)
        return;
    const QRect caret = m_edit->cursorRect().translated(m_edit->pos());
    m_scroll->ensureVisible(caret.center().x(), caret.center().y(), std::max(8, caret.width()),
                            std::max(8, caret.height()));
}

void InkControl::inkChanged()
{
    relayout();
    m_layer->update();
    emit contentChanged();
}

void InkControl::loadStream(QByteArrayView stream)
{
    NoteContent note = decodeNote(stream);
    m_penDown = false;
    m_quiet = true;
    // Wrapping at word boundaries costs time in the square of an unbroken
    // run's length, so a text with a long run is never laid out that way:
    // the old text goes before the wrap changes, the new one comes after.
    const QTextOption::WrapMode wrap =
        wrapsAnywhere(note.typed) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (m_edit->wordWrapMode() != wrap) {
        m_edit->document()->clear();
        m_edit->setWordWrapMode(wrap);
    }
    // Through the editor, which keeps its caret out of the way while the text
    // goes in and then puts it at the start: only what shows there needs to
    // be laid out before the page can be drawn.
    m_edit->setPlainText(note.typed);
    m_edit->document()->clearUndoRedoStacks();
    m_loadedStream = stream.toByteArray();
    m_loadedTyped = note.typed;
    m_loadedRead = documentText();
    m_quiet = false;
    m_strokes = std::move(note.strokes);
    m_inkVersion = note.inkVersion;
    m_otherRecords = std::move(note.otherRecords);
    m_selection.clear();
    m_undo->clear();
    inkChanged();
    showCaret();
}

QByteArray InkControl::saveStream() const
{
    return encodeNoteOver(m_loadedStream, content());
}

NoteContent InkControl::content() const
{
    return NoteContent{typedText(), m_strokes, m_inkVersion, m_otherRecords};
}

QString InkControl::documentText() const
{
    // The raw text keeps every character (a no-break space stays one); its
    // paragraph separators are the line breaks.
    QString text = m_edit->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QString InkControl::typedText() const
{
    QString text = documentText();
    if (text == m_loadedRead)
        return m_loadedTyped;
    if (m_loadedTyped.contains(QLatin1String("\r\n")))
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n")); // the line ends the note came with
    return text;
}

void InkControl::setView(View view)
{
    if (view != View::Typing && view != View::Drawing)
        view = View::Typing;
    if (view == m_view)
        return;
    m_view = view;
    applyInputState();
}

void InkControl::setTextInput(bool on)
{
    if (on == m_textInput)
        return;
    m_textInput = on;
    applyInputState();
}

void InkControl::setRecording(bool on)
{
    if (on == m_recording)
        return;
    m_recording = on;
    applyInputState();
}

void InkControl::setStyle(int style)
{
    m_style = style;
}

void InkControl::setZoom(int percent)
{
    percent = std::clamp(percent, MinZoom, MaxZoom);
    if (percent == m_zoom)
        return;
    // The page point at the view's top left stays there.
    QScrollBar *h = m_scroll->horizontalScrollBar();
    QScrollBar *v = m_scroll->verticalScrollBar();
    const double ratio = double(percent) / m_zoom;
    const double x = h->value() * ratio;
    const double y = v->value() * ratio;
    // The text is laid out afresh a part at a time; the part down to the
    // paragraph at the view's bottom at once, so the page is tall enough for
    // the view to stay where it was.
    QWidget *text = m_edit->viewport();
    const QTextBlock shown =
        m_edit->cursorForPosition(text->mapFrom(m_scroll->viewport(), QPoint(0, m_scroll->viewport()->height())))
            .block();
    m_zoom = percent;
    applyFont();
    relayout(m_edit->document()->documentLayout()->blockBoundingRect(shown).bottom());
    h->setValue(int(std::lround(x)));
    v->setValue(int(std::lround(y)));
    m_pageWidget->update();
    m_layer->update();
}

void InkControl::setPageSettings(const PageSettings &settings)
{
    PageSettings page = settings;
    page.lineSpacing = page.lineSpacing <= 0 ? 0 : std::clamp(page.lineSpacing, 6, 200);
    page.leftMargin = std::clamp(page.leftMargin, 0, 200);
    page.topMargin = std::clamp(page.topMargin, 0, 200);
    page.pageWidthPercent = std::clamp(page.pageWidthPercent, 50, 400);
    page.background = std::clamp(page.background, 0, 2);
    if (page == m_page)
        return;
    m_page = page;
    relayout();
    m_pageWidget->update();
}

void InkControl::afterFileLoad()
{
    QTextCursor cursor = m_edit->textCursor();
    cursor.movePosition(QTextCursor::Start);
    m_edit->setTextCursor(cursor);
    m_scroll->horizontalScrollBar()->setValue(0);
    m_scroll->verticalScrollBar()->setValue(0);
}

void InkControl::eraseAll()
{
    QTextDocument *document = m_edit->document();
    if (document->isEmpty() && m_strokes.isEmpty())
        return;
    m_undo->beginMacro(tr("Erase all"));
    if (!document->isEmpty()) {
        // Through a cursor, so the document records it (onTextUndoStep).
        QTextCursor cursor(document);
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
    }
    if (!m_strokes.isEmpty()) {
        QList<int> all(m_strokes.size());
        std::iota(all.begin(), all.end(), 0);
        pushRemoveStrokes(tr("Erase all"), all, false);
    }
    m_undo->endMacro();
}

void InkControl::undo()
{
    m_undo->undo();
}

void InkControl::redo()
{
    m_undo->redo();
}

void InkControl::onContentsChange(int position, int, int added)
{
    if (added <= 0)
        return;
    // Text put in by the user (a paste, a drop) that makes a long unbroken
    // run switches the page to wrapping anywhere before the layout sees it;
    // it stays so until the next load, which chooses afresh.
    const bool checkWrap = !m_quiet && m_edit->wordWrapMode() != QTextOption::WrapAnywhere;
    bool anywhere = false;
    QTextDocument *document = m_edit->document();
    const QTextBlock last = document->findBlock(position + added);
    for (QTextBlock block = document->findBlock(position); block.isValid(); block = block.next()) {
        // A long paragraph keeps what its layout found: without it every look
        // at the caret in it (each blink) would shape all of it again.
        if (block.length() > LongParagraph)
            block.layout()->setCacheEnabled(true);
        if (checkWrap && !anywhere && block.length() > MaxUnbrokenRun)
            anywhere = wrapsAnywhere(block.text());
        if (block == last)
            break;
    }
    if (anywhere)
        m_edit->setWordWrapMode(QTextOption::WrapAnywhere);
}

void InkControl::onTextUndoStep()
{
    m_undo->push(new TextStep(m_edit->document()));
}

void InkControl::pushAddStrokes(const QString &text, const QList<InkStroke> &added, bool select)
{
    const qsizetype at = m_strokes.size();
    m_undo->push(new InkStep(
        text,
        [this, at, added, select] {
            for (qsizetype i = 0; i < added.size(); ++i)
                m_strokes.insert(at + i, added.at(i));
            m_selection.clear();
            if (select)
                for (qsizetype i = 0; i < added.size(); ++i)
                    m_selection.append(int(at + i));
            inkChanged();
        },
        [this, at, added] {
            m_strokes.remove(at, added.size());
            m_selection.clear();
            inkChanged();
        }));
}

void InkControl::pushRemoveStrokes(const QString &text, const QList<int> &indexes, bool selectOnUndo)
{
    QList<InkStroke> removed;
    for (int index : indexes)
        removed.append(m_strokes.at(index));
    m_undo->push(new InkStep(
        text,
        [this, indexes] {
            for (auto it = indexes.crbegin(); it != indexes.crend(); ++it)
                m_strokes.removeAt(*it);
            m_selection.clear();
            inkChanged();
        },
        [this, indexes, removed, selectOnUndo] {
            for (qsizetype i = 0; i < indexes.size(); ++i)
                m_strokes.insert(indexes.at(i), removed.at(i));
            m_selection = selectOnUndo ? indexes : QList<int>{};
            inkChanged();
        }));
}

void InkControl::beginStroke(QPointF pagePoint)
{
    const int style = isKnownStyle(m_style) ? m_style : InkPen::Fine;
    m_current = InkStroke{style, InkPen::widthOf(style), InkPen::colourOf(style), {pagePoint}};
    m_penDown = true;
    if (!m_selection.isEmpty())
        m_selection.clear();
    m_layer->update();
}

void InkControl::extendStroke(QPointF pagePoint)
{
    if (!m_penDown)
        return;
    m_current.points.append(pagePoint);
    m_layer->update();
}

void InkControl::finishStroke()
{
    if (!m_penDown)
        return;
    m_penDown = false;
    // Kept on the stream's grid, so what is saved is what is shown; points
    // that fall together on the grid are kept once.
    InkStroke stroke = roundedToGrid(std::move(m_current));
    m_current = {};
    stroke.points.erase(std::unique(stroke.points.begin(), stroke.points.end()), stroke.points.end());
    pushAddStrokes(tr("Draw"), {stroke}, false);
}

QList<int> InkControl::selectedStrokes() const
{
    return m_selection;
}

QTextEdit *InkControl::textEditor() const
{
    return m_edit;
}

QWidget *InkControl::penSurface() const
{
    return m_layer;
}

QPointF InkControl::pageToSurface(QPointF pagePoint) const
{
    return pagePoint * (m_zoom / 100.0);
}

void InkControl::selectAll()
{
    if (m_view == View::Drawing) {
        m_selection.resize(m_strokes.size());
        std::iota(m_selection.begin(), m_selection.end(), 0);
        m_layer->update();
    } else if (m_textInput) {
        m_edit->selectAll();
    }
}

void InkControl::copy()
{
    if (m_view == View::Drawing)
        copyStrokes();
    else if (m_textInput)
        m_edit->copy();
}

void InkControl::cut()
{
    if (m_view == View::Drawing) {
        if (m_selection.isEmpty())
            return;
        copyStrokes();
        pushRemoveStrokes(tr("Cut"), m_selection, true);
    } else if (m_textInput) {
        m_edit->cut();
    }
}

void InkControl::paste()
{
    if (m_view == View::Drawing)
        pasteStrokes();
    else if (m_textInput)
        m_edit->paste();
}

void InkControl::copyStrokes()
{
    if (m_selection.isEmpty())
        return;
    QList<InkStroke> chosen;
    for (int index : std::as_const(m_selection))
        chosen.append(m_strokes.at(index));
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(InkMimeType), encodeInk(chosen));
    const QImage picture = pictureOf(chosen);
    if (!picture.isNull())
        mime->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(mime);
}

void InkControl::pasteStrokes()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(QString::fromLatin1(InkMimeType)))
        return;
    QList<InkStroke> pasted = decodeInk(mime->data(QString::fromLatin1(InkMimeType)));
    if (pasted.isEmpty())
        return;
    // Strokes that would land exactly on themselves go a little down and
    // right, as often as needed (at most once per stroke already there).
    const auto landsOnItself = [this, &pasted] {
        return std::any_of(pasted.cbegin(), pasted.cend(),
                           [this](const InkStroke &stroke) { return m_strokes.contains(stroke); });
    };
    for (qsizetype moves = 0; moves <= m_strokes.size() && landsOnItself(); ++moves)
        for (InkStroke &stroke : pasted)
            for (QPointF &p : stroke.points)
                p += QPointF(PasteOffset, PasteOffset);
    pushAddStrokes(tr("Paste"), pasted, true);
}

bool InkControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        // Undo and redo keys go to the shared history, not the document's.
        auto *key = static_cast<QKeyEvent *>(event);
        const bool undoKey = key->matches(QKeySequence::Undo);
        const bool redoKey = key->matches(QKeySequence::Redo);
        if (undoKey || redoKey) {
            if (event->type() == QEvent::KeyPress)
                undoKey ? undo() : redo();
            event->accept();
            return true;
        }
    } else if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void InkControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}
