// The notes dialog through its real buttons and writing page: zoom, style,
// view, clear, recording, the note files, CANCEL's question and OK; and the
// browser's "Notes" button storing a contact's note in the contacts file.

#include "support/UiSupport.h"

#include "app/CMainFrame.h"
#include "browser/ui/CContactListBox.h"
#include "browser/ui/CTelvaneView.h"
#include "data/ContactStore.h"
#include "device/Device.h"
#include "data/NoteStream.h"
#include "notes/NoteFiles.h"
#include "notes/ui/CNotesDlg.h"
#include "res/ids.h"
#include "res/texts.h"
#include "settings/AppSettings.h"
#include "support/ContactBuilder.h"
#include "widgets/TitleRow.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <sys/stat.h>

namespace {

// Returns null when the id belongs to a control that is not a push button. The tests that use the
// result directly rely on passing an id the dialog really has; click() checks it first.
QPushButton *button(QWidget *dialog, int id)
{
    return qobject_cast<QPushButton *>(findControl(dialog, id));
}

// A failed check here leaves only this function: QVERIFY2 records the failure and returns, and the
// calling test runs on to its next line. A wrong id therefore shows up first as this failure, with
// the id as its text, and then perhaps as others that follow from the click that did not happen.
void click(QWidget *dialog, int id)
{
    QPushButton *pressed = button(dialog, id);
    QVERIFY2(pressed, qPrintable(QString::number(id)));
    QTest::mouseClick(pressed, Qt::LeftButton);
}

const QList<QPointF> Line{QPointF(20, 40), QPointF(60, 42), QPointF(120, 44), QPointF(200, 46)};

// A note of typed text and one stroke, as the dialog writes it.
QByteArray sampleNote()
{
    // The typed text ends in a character outside Latin-1, so each comparison with this note also
    // covers text that takes several bytes per character in UTF-8. Every call builds the same note
    // again, which lets cancelAsksFirst compare the dialog's noteData with a new call byte for
    // byte.
    return encodeNote(NoteContent{QStringLiteral("Ring before noon ☺"),
                                  {roundedToGrid(InkStroke{InkPen::Broad, InkPen::widthOf(InkPen::Broad),
                                                           InkPen::colourOf(InkPen::Broad), Line})}});
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before and cleanup()
// after each one, and again for each row that a _data slot supplies. No test or row therefore sees
// the zoom, text, files or recorded questions of another. A test changes the opened note by hiding
// the dialog, setting noteData and showing it again.
class TestNotesDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsAfreshAtEveryShow();
    void longNoteOpens_data();
    void longNoteOpens();
    void zoomButtons_data();
    void zoomButtons();
    void styleAndViewCycle();
    void clearAllAsksFirst_data();
    void clearAllAsksFirst();
    void recToggles();
    void bothFileKindsWriteTheSameBytes();
    void loadKeepsViewAndStyle();
    void fileErrorsAreTold_data();
    void fileErrorsAreTold();
    void cancelAsksFirst_data();
    void cancelAsksFirst();
    void okReturnsTheSerialisedNote();
    void okKeepsWhatALaterVersionWrote_data();
    void okKeepsWhatALaterVersionWrote();
    void pictureShowsButtonsAndInk();

private:
    std::unique_ptr<TempDataRoot> m_root;
    // Stands in for the user in message boxes and file dialogs. Answers are queued before the
    // click that needs them, because the question is asked and answered inside that click; what
    // was asked is then read from `asked`.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Built on the prompter and the documents folder, so it is declared after both and must go
    // before them.
    std::unique_ptr<CNotesDlg> m_dialog;
    QString documents() const { return m_root->root().documentsDir(); }
};

void TestNotesDialog::init()
{
    m_root = std::make_unique<TempDataRoot>();
    // The empty file is there to bring the "My Documents" folder into being. The tests write
    // straight into that folder, for example huge.psw and the pipe, and a save to it must find it
    // there.
    m_root->writeFile(QStringLiteral("My Documents/.keep"), QByteArray());
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_dialog = std::make_unique<CNotesDlg>(*m_prompter, documents());
    // Caption and note have to be set before show(), since the dialog takes them over when it is
    // shown. Set later, they would have no effect until the next show.
    m_dialog->caption = QStringLiteral("Notes-Baker, Ann");
    m_dialog->noteData = sampleNote();
    m_dialog->show();
    // The clicks and keys of the tests go to a real window, so it has to be on screen first. If
    // this fails, Qt Test skips the test function.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
}

void TestNotesDialog::cleanup()
{
    // Reverse order of init(): the dialog asks through the prompter and works in the folder, so
    // both must outlive it.
    m_dialog.reset();
    m_prompter.reset();
    m_root.reset();
}

void TestNotesDialog::startsAfreshAtEveryShow()
{
    CNotesDlg *dialog = m_dialog.get();
    InkControl *ink = dialog->inkControl();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Notes-Baker, Ann"));
    QCOMPARE(dialog->findChild<TitleRow *>()->caption()->text(), QStringLiteral("Notes-Baker, Ann"));
    // Compared as decoded content, not as bytes: what counts here is that text and strokes arrived
    // on the page.
    QVERIFY(decodeNote(ink->saveStream()) == decodeNote(sampleNote()));
    QCOMPARE(ink->geometry(), QRect(0, 47 + TitleRow::rowHeight(), 240, 222));
    QCOMPARE(ink->pageSettings(), (InkControl::PageSettings{15, 0, 100, 16, 0}));
    QCOMPARE(button(dialog, Ids::IDC_NOTE_VIEW)->text(), QStringLiteral("Type"));

    // Changed, then shown again: every setting is as at the start, the note reloaded.
    click(dialog, Ids::IDC_ZOOM_IN);
    // Together with the zoom click before it, this moves every setting checked below off its
    // starting value: zoom to 125, another style, the drawing view, and recording on. Without
    // that, the checks after the second show could pass with nothing reset.
    click(dialog, Ids::IDC_PEN_STYLE);
    click(dialog, Ids::IDC_NOTE_VIEW);
    click(dialog, Ids::IDC_NOTE_REC);
    QTest::keyClicks(ink->textEditor(), "more");
    // Hides without OK, so noteData still holds the sample note and the typed "more" is lost with
    // the next show.
    dialog->hide();
    // An empty caption shows that the title is taken anew at each show; a title kept from the
    // first show would fail the last check.
    dialog->caption.clear();
    dialog->show();
    QCOMPARE(ink->zoom(), 100);
    QCOMPARE(ink->style(), InkPen::Fine);
    QCOMPARE(ink->view(), InkControl::View::Typing);
    QVERIFY(ink->textInput());
    QVERIFY(!ink->isRecording());
    QCOMPARE(button(dialog, Ids::IDC_NOTE_VIEW)->text(), QStringLiteral("Type"));
    QCOMPARE(ink->typedText(), QStringLiteral("Ring before noon ☺"));
    QCOMPARE(dialog->windowTitle(), QString());
}

void TestNotesDialog::longNoteOpens_data()
{
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<bool>("wrapAnywhere");

    // 43690 times six bytes, 262140 in all, so four short of 256 KB. Each word ends in a blank.
    QByteArray words = QByteArray("words ").repeated(256 * 1024 / 6);
    // 72 is twelve words of six bytes, so index 71, and every 72nd after it, is a blank. Only
    // blanks become line ends: no word is cut, and each full line holds 71 characters.
    for (qsizetype at = 71; at < words.size(); at += 72)
        words[at] = '\n';
    QTest::newRow("256 KB without a blank") << QByteArray(256 * 1024, 'x') << true;
    QTest::newRow("256 KB of words in lines") << words << false;
    // The words end in a blank, so the 4096 letters form a run of their own on the last line. One
    // such run is enough to change the wrapping of the whole text, even though all before it could
    // wrap at words.
    QTest::newRow("a long run after the words") << words + QByteArray(4096, 'y') << true;
}

// A long note opens with its text whole: a run too long to be a word wrapped
// anywhere, the caret at the start, and the page reaching the end of the
// text once the rest is laid out.
void TestNotesDialog::longNoteOpens()
{
    QFETCH(QByteArray, note);
    QFETCH(bool, wrapAnywhere);
    m_dialog->hide();
    m_dialog->noteData = note;
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));

    InkControl *ink = m_dialog->inkControl();
    QTextEdit *edit = ink->textEditor();
    // The rows hold ASCII only, so Latin-1 and UTF-8 read them alike.
    QCOMPARE(ink->typedText(), QString::fromLatin1(note));
    QCOMPARE(edit->wordWrapMode(), wrapAnywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    QCOMPARE(edit->textCursor().position(), 0);
    // Shown: the first paragraph in lines no wider than the page.
    const QTextBlock first = edit->document()->firstBlock();
    // Holds for the row of words too: its first paragraph of 71 characters is wider than the page.
    QVERIFY(first.layout()->lineCount() > 1);
    // A block's length counts its paragraph separator, hence the 1 taken off. A first line shorter
    // than the rest proves that the text really was broken, not just that a second, empty line
    // exists.
    QVERIFY(first.layout()->lineAt(0).textLength() < first.length() - 1);
    QVERIFY(first.layout()->lineAt(0).naturalTextWidth() <= edit->lineWrapColumnOrWidth());
    QVERIFY(!m_dialog->grab().isNull());

    // The layout of a long text goes on in the event loop after the dialog is shown, and the last
    // block has no lines until its turn comes. QTRY_VERIFY keeps the events running while it
    // waits; a plain check would fail here.
    QTRY_VERIFY(edit->document()->lastBlock().layout()->lineCount() > 0);
    // Measured only now, since the document's height still grows while blocks are being laid out.
    // The pen surface has to reach this far, or the end of the text could not be drawn on.
    const double textBottom = edit->geometry().top() + edit->document()->size().height();
    QTRY_VERIFY(ink->penSurface()->height() >= textBottom);

    // OK without an edit gives the note back as it came.
    QTest::mouseClick(m_dialog->findChild<TitleRow *>()->okButton(), Qt::LeftButton);
    QCOMPARE(m_dialog->noteData, note);
}

void TestNotesDialog::zoomButtons_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("zoom");

    const int out = Ids::IDC_ZOOM_OUT, in = Ids::IDC_ZOOM_IN, reset = Ids::IDC_ZOOM_100;
    QTest::newRow("out once") << QList<int>{out} << 75;
    QTest::newRow("no lower than 75") << QList<int>{out, out, out} << 75;
    QTest::newRow("in once") << QList<int>{in} << 125;
    // Eight steps of 25 from 100 reach 300 exactly; the twelve of the next row would come to 400
    // if nothing stopped them.
    QTest::newRow("in to 300") << QList<int>(8, in) << 300;
    QTest::newRow("no higher than 300") << QList<int>(12, in) << 300;
    // Surplus clicks at the limit are not remembered: after twelve steps in, one step out gives
    // 275 at once, not 375 cut down to 300.
    QTest::newRow("back down from the top") << (QList<int>(12, in) << out) << 275;
    QTest::newRow("100% after zooming") << QList<int>{in, in, reset} << 100;
}

void TestNotesDialog::zoomButtons()
{
    QFETCH(QList<int>, clicks);
    QFETCH(int, zoom);
    for (int id : clicks)
        click(m_dialog.get(), id);
    QCOMPARE(m_dialog->inkControl()->zoom(), zoom);
}

// Style goes 16, 2, 4, 32 and round; View toggles its caption and the page's
// view, and neither touches the content.
void TestNotesDialog::styleAndViewCycle()
{
    CNotesDlg *dialog = m_dialog.get();
    InkControl *ink = dialog->inkControl();
    const QByteArray before = ink->saveStream();
    QList<int> styles;
    // Five clicks for four styles, so that the last one shows the cycle starting again at 2.
    for (int i = 0; i < 5; ++i) {
        click(dialog, Ids::IDC_PEN_STYLE);
        styles << ink->style();
    }
    QCOMPARE(styles, (QList<int>{2, 4, 32, 16, 2}));

    click(dialog, Ids::IDC_NOTE_VIEW);
    QCOMPARE(button(dialog, Ids::IDC_NOTE_VIEW)->text(), QStringLiteral("Draw"));
    QCOMPARE(ink->view(), InkControl::View::Drawing);
    QVERIFY(!ink->textInput());
    click(dialog, Ids::IDC_NOTE_VIEW);
    QCOMPARE(button(dialog, Ids::IDC_NOTE_VIEW)->text(), QStringLiteral("Type"));
    QCOMPARE(ink->view(), InkControl::View::Typing);
    QVERIFY(ink->textInput());
    // Compared byte for byte: neither the five style clicks nor the two view clicks may leave a
    // trace in what would be stored. The strokes already on the page keep the style they were
    // drawn with.
    QCOMPARE(ink->saveStream(), before);
}

void TestNotesDialog::clearAllAsksFirst_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("erased");

    QTest::newRow("yes") << QMessageBox::Yes << true;
    QTest::newRow("no") << QMessageBox::No << false;
    // Closing the box without choosing a button must count as "no", so erasing depends on a
    // definite Yes.
    QTest::newRow("box closed") << QMessageBox::NoButton << false;
}

void TestNotesDialog::clearAllAsksFirst()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, erased);
    InkControl *ink = m_dialog->inkControl();
    // Moves the zoom off 100 first. That it is still 125 at the end shows that clearing empties
    // the page without resetting its settings, whatever the answer.
    click(m_dialog.get(), Ids::IDC_ZOOM_IN);
    m_prompter->buttonAnswers << answer;
    click(m_dialog.get(), Ids::IDC_CLEAR_ALL);

    QCOMPARE(m_prompter->asked.size(), 1);
    QCOMPARE(m_prompter->asked.first().text, QStringLiteral("Are You Sure You Want To Erase All?..."));
    QCOMPARE(m_prompter->asked.first().caption, QStringLiteral("CLEAR ALL"));
    QCOMPARE(m_prompter->asked.first().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(ink->typedText().isEmpty(), erased);
    QCOMPARE(ink->strokes().isEmpty(), erased);
    QCOMPARE(ink->zoom(), 125);
    if (erased) {
        // One step of the history brings it all back.
        click(m_dialog.get(), Ids::IDC_NOTE_UNDO);
        // Text and strokes return together after a single undo, so the clearing is one entry in
        // the history and not one for each kind of content.
        QVERIFY(decodeNote(ink->saveStream()) == decodeNote(sampleNote()));
    }
}

void TestNotesDialog::recToggles()
{
    InkControl *ink = m_dialog->inkControl();
    click(m_dialog.get(), Ids::IDC_NOTE_REC);
    QVERIFY(ink->isRecording());
    // Recording: the pen writes ink in the typing view.
    const qsizetype strokes = ink->strokes().size();
    drawStroke(ink, {QPointF(30, 100), QPointF(80, 120)});
    QCOMPARE(ink->strokes().size(), strokes + 1);
    QCOMPARE(ink->view(), InkControl::View::Typing);
    click(m_dialog.get(), Ids::IDC_NOTE_REC);
    QVERIFY(!ink->isRecording());
}

// "Sv Word" and "Sv Note" write the same bytes (a name without an extension
// gets the kind's own); "Ld Note" brings the note back as it was.
void TestNotesDialog::bothFileKindsWriteTheSameBytes()
{
    CNotesDlg *dialog = m_dialog.get();
    InkControl *ink = dialog->inkControl();
    // The caret stands at the start when a note opens; without this key the words would go in
    // front of the text.
    QTest::keyClick(ink->textEditor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(ink->textEditor(), " and after two");
    // In the typing view, with recording off, the pen would not write ink, so the view is changed
    // before the stroke is drawn.
    click(dialog, Ids::IDC_NOTE_VIEW);
    drawStroke(ink, {QPointF(10, 150), QPointF(90, 170), QPointF(150, 160)});
    const QByteArray written = ink->saveStream();

    // One answer for each of the two saves, used in this order. The first has no extension and
    // must end up as Baker.psw; the second has one and is taken as it is.
    m_prompter->fileAnswers << documents() + "/Baker" << documents() + "/Baker.pwi";
    click(dialog, Ids::IDC_SAVE_WORD);
    click(dialog, Ids::IDC_SAVE_NOTE);
    QCOMPARE(m_prompter->asked.at(0).filter, QStringLiteral("Pocket Word (*.psw)"));
    QCOMPARE(m_prompter->asked.at(1).filter, QStringLiteral("Pocket Notes (*.pwi)"));
    QCOMPARE(m_prompter->asked.at(0).directory, documents());
    QFile word(documents() + "/Baker.psw");
    QFile note(documents() + "/Baker.pwi");
    QVERIFY(word.open(QIODevice::ReadOnly));
    QVERIFY(note.open(QIODevice::ReadOnly));
    QCOMPARE(word.readAll(), written);
    QCOMPARE(note.readAll(), written);
    QCOMPARE(ink->zoom(), 100);

    // Empties the page before loading, so that the content compared afterwards can only have come
    // from the file.
    m_prompter->buttonAnswers << QMessageBox::Yes;
    click(dialog, Ids::IDC_CLEAR_ALL);
    QVERIFY(ink->typedText().isEmpty());
    m_prompter->fileAnswers << documents() + "/Baker.pwi";
    click(dialog, Ids::IDC_LOAD_NOTE);
    QCOMPARE(ink->saveStream(), written);
    QCOMPARE(ink->typedText(), QStringLiteral("Ring before noon ☺ and after two"));
}

// A load leaves the View caption and the style as they were.
void TestNotesDialog::loadKeepsViewAndStyle()
{
    CNotesDlg *dialog = m_dialog.get();
    InkControl *ink = dialog->inkControl();
    // Plain text with no drawing section behind it: such a file loads as typed text without
    // strokes, and the sample note's own stroke must be gone.
    m_root->writeFile(QStringLiteral("My Documents/old.psw"), QByteArray("Typed by an earlier version"));
    click(dialog, Ids::IDC_NOTE_VIEW);
    // Two clicks take the style from its start through 2 to 4, the broad pen checked at the end.
    click(dialog, Ids::IDC_PEN_STYLE);
    click(dialog, Ids::IDC_PEN_STYLE);
    m_prompter->fileAnswers << documents() + "/old.psw";
    click(dialog, Ids::IDC_LOAD_WORD);
    QCOMPARE(m_prompter->asked.last().filter, QStringLiteral("Pocket Word (*.psw)"));
    QCOMPARE(ink->typedText(), QStringLiteral("Typed by an earlier version"));
    QVERIFY(ink->strokes().isEmpty());
    QCOMPARE(button(dialog, Ids::IDC_NOTE_VIEW)->text(), QStringLiteral("Draw"));
    QCOMPARE(ink->view(), InkControl::View::Drawing);
    QCOMPARE(ink->style(), InkPen::Broad);
}

void TestNotesDialog::fileErrorsAreTold_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("file"); // below My Documents
    QTest::addColumn<QString>("told"); // the start of the message

    QTest::newRow("missing file") << Ids::IDC_LOAD_NOTE << "gone.pwi" << "The file could not be opened.";
    QTest::newRow("a folder") << Ids::IDC_LOAD_WORD << "folder.psw" << "The file could not be opened.";
    QTest::newRow("a pipe") << Ids::IDC_LOAD_NOTE << "pipe.pwi" << "The file could not be opened.";
    QTest::newRow("too large") << Ids::IDC_LOAD_WORD << "huge.psw" << "The file is too large to be a note";
    QTest::newRow("no such folder to save in") << Ids::IDC_SAVE_NOTE << "missing/folder/x.pwi"
                                               << "The note could not be saved to";
}

// A file that cannot be read or written is told in words; the page keeps its
// content.
void TestNotesDialog::fileErrorsAreTold()
{
    QFETCH(int, command);
    QFETCH(QString, file);
    QFETCH(QString, told);
    // Writing a file inside "folder.psw" makes that name a folder, so the file question returns a
    // path that exists but cannot be read as a note.
    m_root->writeFile(QStringLiteral("My Documents/folder.psw/inside"), QByteArray("x"));
    QFile huge(documents() + "/huge.psw");
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // One byte over the limit, the smallest size that has to be refused. Resizing sets the length
    // without writing the content out.
    QVERIFY(huge.resize(NoteFiles::MaxSize + 1));
    huge.close();
    // Opening a pipe for reading normally waits until someone writes to it, and here nobody does.
    // A load that simply opened the path would hang the program, so the message has to come
    // without that wait.
    QVERIFY(::mkfifo(QFile::encodeName(documents() + "/pipe.pwi").constData(), 0600) == 0);

    const QByteArray before = m_dialog->inkControl()->saveStream();
    m_prompter->fileAnswers << documents() + "/" + file;
    click(m_dialog.get(), command);
    // Exactly two entries: the file question, then the message. A second message, or a file dialog
    // opened again, would fail here.
    QCOMPARE(m_prompter->asked.size(), 2);
    QCOMPARE(m_prompter->asked.last().kind, ScriptedPrompter::Kind::Information);
    QVERIFY2(m_prompter->asked.last().text.startsWith(told), qPrintable(m_prompter->asked.last().text));
    QCOMPARE(m_dialog->inkControl()->saveStream(), before);
}

void TestNotesDialog::cancelAsksFirst_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("closed");

    QTest::newRow("OK") << QMessageBox::Ok << true;
    QTest::newRow("Cancel") << QMessageBox::Cancel << false;
}

// CANCEL, and the window's close button alike, ask; only OK closes, and the
// note given stays as it was.
void TestNotesDialog::cancelAsksFirst()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, closed);
    InkControl *ink = m_dialog->inkControl();
    // Unsaved text, so that the Cancel row can show it is still on the page after the question.
    QTest::keyClicks(ink->textEditor(), "edit ");

    // Both ways of closing run on the same dialog. After an OK answer the first pass has closed
    // it, so it is shown again for the second, which loads the given note afresh; after Cancel it
    // is still open and the second pass works on the same edit.
    for (bool byCloseButton : {false, true}) {
        if (!m_dialog->isVisible())
            m_dialog->show();
        m_prompter->buttonAnswers << answer;
        if (byCloseButton)
            m_dialog->close();
        else
            click(m_dialog.get(), Ids::IDCANCEL);
        const ScriptedPrompter::Asked &asked = m_prompter->asked.last();
        QCOMPARE(asked.text, QStringLiteral("ANY CHANGES WILL BE LOST, PRESS OK TO CONTINUE"));
        QCOMPARE(asked.caption, Texts::AppTitle);
        QCOMPARE(asked.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(m_dialog->isVisible(), !closed);
        QCOMPARE(m_dialog->noteData, sampleNote());
        if (closed)
            QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
        else
            QVERIFY(ink->typedText().contains(QStringLiteral("edit ")));
    }
}

void TestNotesDialog::okReturnsTheSerialisedNote()
{
    CNotesDlg *dialog = m_dialog.get();
    InkControl *ink = dialog->inkControl();
    // Puts the caret at the very start of the text, so that the result reads "Urgent: " followed
    // by the old words.
    QTest::keyClick(ink->textEditor(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(ink->textEditor(), "Urgent: ");
    click(dialog, Ids::IDC_NOTE_VIEW);
    drawStroke(ink, {QPointF(5, 200), QPointF(100, 210)});
    QTest::mouseClick(dialog->findChild<TitleRow *>()->okButton(), Qt::LeftButton);

    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    const NoteContent note = decodeNote(dialog->noteData);
    QCOMPARE(note.typed, QStringLiteral("Urgent: Ring before noon ☺"));
    QCOMPARE(note.strokes.size(), 2);
    // New strokes go behind those already in the note, so the last one is the one just drawn. Its
    // style was never changed, hence Fine, while the sample's own stroke is broad.
    QCOMPARE(note.strokes.last().points.first(), QPointF(5, 200));
    QCOMPARE(note.strokes.last().style, InkPen::Fine);
    QCOMPARE(dialog->noteData, ink->saveStream());
}

void TestNotesDialog::okKeepsWhatALaterVersionWrote_data()
{
    QTest::addColumn<QString>("typed"); // put in at the start of the text
    QTest::addColumn<bool>("draws");

    QTest::newRow("no edit") << QString() << false;
    QTest::newRow("typed") << QStringLiteral("Urgent ") << false;
    // In the stored note the first zero byte ends the typed text and the drawing section follows.
    // A zero stored inside the text would end it after "Ur" and make "gent " look like the start
    // of that section, so it has to be left out on storing.
    QTest::newRow("typed with a zero character") << QStringLiteral("Ur") + QChar(u'\0') + QStringLiteral("gent ")
                                                << false;
    QTest::newRow("drawn") << QString() << true;
}

// A note a later version wrote comes back from OK byte for byte without an
// edit; after one, with the records and stroke bytes this version does not
// read, and never with a zero character in its typed text.
void TestNotesDialog::okKeepsWhatALaterVersionWrote()
{
    QFETCH(QString, typed);
    QFETCH(bool, draws);
    QFile golden(QFINDTESTDATA("data/golden/later-version.note"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QByteArray later = golden.readAll();
    m_dialog->hide();
    m_dialog->noteData = later;
    m_dialog->show();
    InkControl *ink = m_dialog->inkControl();
    // Inserted directly at the caret, which is at the start after a show, so that the zero
    // character reaches the page as well.
    ink->textEditor()->insertPlainText(typed);
    QCOMPARE(ink->typedText(), typed + decodeNote(later).typed); // the page holds what was put in
    if (draws) {
        click(m_dialog.get(), Ids::IDC_NOTE_VIEW);
        drawStroke(ink, {QPointF(30, 100), QPointF(80, 120)});
    }
    QTest::mouseClick(m_dialog->findChild<TitleRow *>()->okButton(), Qt::LeftButton);

    const QByteArray kept = m_dialog->noteData;
    const NoteContent read = decodeNote(kept);
    const NoteContent before = decodeNote(later);
    // The page still held the zero character; it is dropped on the way into the note, and the rest
    // of the typed text stays in order.
    QCOMPARE(read.typed, QString(typed).remove(QChar(u'\0')) + before.typed);
    QCOMPARE(read.inkVersion, before.inkVersion);
    QVERIFY(read.otherRecords == before.otherRecords);
    // The earlier strokes must come first and unchanged, with a drawn one added behind them.
    // first() needs at least that many strokes to be there.
    QVERIFY(read.strokes.first(before.strokes.size()) == before.strokes);
    QCOMPARE(read.strokes.size(), before.strokes.size() + (draws ? 1 : 0));
    // Without an edit, the text and the rest join up to the original note again. With "Urgent "
    // typed, only the part before the first zero byte grows and everything from that byte on is
    // the same. A drawn stroke changes the section itself, so that row is left out.
    if (!draws) // the drawing section as it came, behind the text
        QCOMPARE(kept, read.typed.toUtf8() + later.sliced(later.indexOf('\0')));
}

// The grabbed dialog shows the buttons on their colours and the ink where it
// was drawn.
void TestNotesDialog::pictureShowsButtonsAndInk()
{
    CNotesDlg *dialog = m_dialog.get();
    InkControl *ink = dialog->inkControl();
    click(dialog, Ids::IDC_NOTE_VIEW);
    for (int i = 0; i < 2; ++i)
        click(dialog, Ids::IDC_PEN_STYLE); // broad
    const QList<QPointF> line{QPointF(20, 150), QPointF(200, 150)};
    drawStroke(ink, line);
    const QImage picture = dialog->grab().toImage();

    for (int id : {Ids::IDC_ZOOM_OUT, Ids::IDC_SAVE_NOTE, Ids::IDC_NOTE_REC}) {
        QPushButton *shown = button(dialog, id);
        QVERIFY(shown->isVisible());
        // Less than a third is asked for, because the caption and the edges cover part of the
        // button's area.
        QVERIFY2(shareOf(picture, shown->geometry(), CNotesDlg::buttonColour()) > 0.3, qPrintable(shown->text()));
    }
    QVERIFY(shareOf(picture, button(dialog, Ids::IDCANCEL)->geometry(), CNotesDlg::cancelColour()) > 0.3);

    // Along the stroke the page is dark; well above it, not.
    const QPoint from = ink->penSurface()->mapTo(dialog, ink->pageToSurface(line.first()).toPoint());
    const QPoint to = ink->penSurface()->mapTo(dialog, ink->pageToSurface(line.last()).toPoint());
    // A band four pixels high, from one above the line to two below, and ten pixels short at both
    // ends so that the stroke's ends do not count.
    const QRect along(from + QPoint(10, -1), to - QPoint(10, -2));
    QVERIFY(shareOf(picture, along, Qt::black) > 0.5);
    // Forty pixels up is about 110 on the page, between the sample stroke at 40 to 46 and the new
    // one at 150, so no ink should be there.
    QVERIFY(shareOf(picture, along.translated(0, -40), Qt::black) < 0.1);
}

QTEST_MAIN(TestNotesDialog)
#include "tst_notesdlg.moc"
