// A contact's note from the browser: the "Notes" button opens the dialog on the
// selected contact's note, and OK stores it in that contact's record (read back
// by a fresh program), where the detail box and the search find its text. A
// note that cannot be stored is told and kept.

#include "support/UiSupport.h"

#include "app/CMainFrame.h"
#include "browser/ui/CContactListBox.h"
#include "browser/ui/CTelvaneView.h"
#include "data/ContactStore.h"
#include "device/Device.h"
#include "data/NoteStream.h"
#include "notes/ui/CNotesDlg.h"
#include "res/ids.h"
#include "settings/AppSettings.h"
#include "support/ContactBuilder.h"
#include "widgets/TitleRow.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace {

// The note property of every contact, by last name, as a fresh program reads it.
QHash<QString, std::optional<QByteArray>> storedNotes(const TempDataRoot &root)
{
    device::Device device(root.root());
    ContactStore store;
    QHash<QString, std::optional<QByteArray>> notes;
    if (!store.open(device))
        return notes;
    for (int i = 0; i < store.recordCount(); ++i) {
        if (store.seekToPosition(i) && store.readCurrent())
            notes.insert(store.currentRecord().text(PropId::LastName), store.currentRecord().blob(PropId::Note));
    }
    return notes;
}

// A note as a later version writes it: a record and stroke bytes this
// version does not read.
QByteArray laterVersionNote()
{
    QFile golden(QFINDTESTDATA("data/golden/later-version.note"));
    return golden.open(QIODevice::ReadOnly) ? golden.readAll() : QByteArray();
}

// Plays the user in the notes dialog: types `text`, draws one stroke in the
// drawing view, then OK. Records what the dialog showed when it opened.
std::function<int(QDialog &)> writeNote(const QString &text, QString *caption = nullptr, QByteArray *opened = nullptr)
{
    return [=](QDialog &dialog) {
        auto &notes = static_cast<CNotesDlg &>(dialog);
        InkControl *ink = notes.inkControl();
        if (caption)
            *caption = notes.windowTitle();
        if (opened)
            *opened = ink->saveStream();
        QTest::keyClicks(ink->textEditor(), text);
        QTest::mouseClick(qobject_cast<QPushButton *>(findControl(&dialog, Ids::IDC_NOTE_VIEW)), Qt::LeftButton);
        drawStroke(ink, {QPointF(30, 80), QPointF(90, 95)});
        QTest::mouseClick(notes.findChild<TitleRow *>()->okButton(), Qt::LeftButton);
        return dialog.result();
    };
}

} // namespace

class TestContactNotes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_program.reset(); }

    void notesButtonStoresTheSelectedContactsNote();
    void anExistingNoteOpensAndCancelChangesNothing();
    void aNoteThatCannotBeStoredIsToldAndKept();
    void aLaterVersionsNoteIsKept_data();
    void aLaterVersionsNoteIsKept();

private:
    CTelvaneView *start();
    void selectContact(CTelvaneView *view, const QString &lastName);

    std::unique_ptr<TestProgram> m_program;
};

void TestContactNotes::init()
{
    m_program = std::make_unique<TestProgram>();
    device::Device device(m_program->dataRoot().root());
    ContactStore store;
    QVERIFY(store.open(device));
    ContactBuilder().last("Ames").fileAs("Ames, Ann").addTo(store);
    ContactBuilder().last("Baker").fileAs("Baker, Bob").addTo(store);
    ContactRecord cole = ContactBuilder().last("Cole").fileAs("Cole, Cy").record();
    cole.setBlob(PropId::Note, encodeNote(NoteContent{QStringLiteral("Owes a call"), {}}));
    ObjectId oid = 0;
    QVERIFY(store.add(cole, oid));
    ContactRecord dale = ContactBuilder().last("Dale").fileAs("Dale, Di").record();
    dale.setBlob(PropId::Note, laterVersionNote());
    QVERIFY(store.add(dale, oid));
}

CTelvaneView *TestContactNotes::start()
{
    // Page View on "Misc", where the "Notes" button shows.
    AppSettings settings;
    settings.pageTab = 5;
    if (!settings.save(m_program->dataRoot().root().settingsFile(), ViewMode::Page) || !m_program->start())
        return nullptr;
    return m_program->app().view();
}

void TestContactNotes::selectContact(CTelvaneView *view, const QString &lastName)
{
    const std::vector<QString> texts = view->rows().texts();
    const auto found = std::find_if(texts.begin(), texts.end(),
                                    [&](const QString &text) { return text.startsWith(lastName); });
    QVERIFY(found != texts.end());
    const int row = int(found - texts.begin());
    view->contactList()->setCurrentSelection(row);
    view->LoadSelectedContact();
    QCOMPARE(view->currentContact().text(PropId::LastName), lastName);
}

void TestContactNotes::notesButtonStoresTheSelectedContactsNote()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    selectContact(view, "Baker");
    QString caption;
    QByteArray opened;
    m_program->prompter().dialogAnswers << writeNote(QStringLiteral("Lunch on Friday"), &caption, &opened);
    QVERIFY(view->notesButton()->isVisible());
    QTest::mouseClick(view->notesButton(), Qt::LeftButton);

    // A contact without a note opens an empty page.
    QCOMPARE(caption, QStringLiteral("Notes-Baker, Bob"));
    QVERIFY(decodeNote(opened) == NoteContent());

    // Stored in Baker's record alone, as a fresh program reads it.
    const auto notes = storedNotes(m_program->dataRoot());
    QVERIFY(notes.value("Baker").has_value());
    const NoteContent stored = decodeNote(*notes.value("Baker"));
    QCOMPARE(stored.typed, QStringLiteral("Lunch on Friday"));
    QCOMPARE(stored.strokes.size(), 1);
    QCOMPARE(stored.strokes.first().points.first(), QPointF(30, 80));
    QVERIFY(!notes.value("Ames").has_value());
    QCOMPARE(noteTypedText(*notes.value("Cole")), QStringLiteral("Owes a call"));

    // The contact is shown afresh: the detail box shows the typed text.
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Baker"));
    QCOMPARE(view->detailBox()->toPlainText(), QStringLiteral("Lunch on Friday"));

    // And the search finds it.
    m_program->prompter().dialogAnswers << [](QDialog &dialog) {
        QTest::keyClicks(qobject_cast<QLineEdit *>(findControl(&dialog, Ids::IDC_SEARCH_TEXT)), "friday");
        QTest::mouseClick(qobject_cast<QPushButton *>(findControl(&dialog, Ids::IDOK)), Qt::LeftButton);
        return dialog.result();
    };
    findCommand(m_program->app().mainFrame(), Ids::ID_SEARCH)->trigger();
    QCOMPARE(view->rows().texts().size(), size_t(1));
    QVERIFY(view->rows().texts().front().startsWith(QStringLiteral("Baker")));
}

void TestContactNotes::anExistingNoteOpensAndCancelChangesNothing()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    selectContact(view, "Cole");
    QString typed;
    m_program->prompter().dialogAnswers << [&typed](QDialog &dialog) {
        auto &notes = static_cast<CNotesDlg &>(dialog);
        typed = notes.inkControl()->typedText();
        QTest::keyClicks(notes.inkControl()->textEditor(), "changed ");
        QTest::mouseClick(qobject_cast<QPushButton *>(findControl(&dialog, Ids::IDCANCEL)), Qt::LeftButton);
        return dialog.result();
    };
    m_program->prompter().buttonAnswers << QMessageBox::Ok;
    const auto before = storedNotes(m_program->dataRoot());
    QTest::mouseClick(view->notesButton(), Qt::LeftButton);
    QCOMPARE(typed, QStringLiteral("Owes a call"));
    QCOMPARE(storedNotes(m_program->dataRoot()), before);
}

// The contact was deleted by another program while its note was open: the
// user is told, the dialog opens again with what was written, and cancelling
// stores nothing.
void TestContactNotes::aNoteThatCannotBeStoredIsToldAndKept()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    selectContact(view, "Ames");
    {
        device::Device other(m_program->dataRoot().root());
        ContactStore store;
        QVERIFY(store.open(other));
        QVERIFY(store.remove(view->currentContact().oid));
    }
    QByteArray reopened;
    m_program->prompter().dialogAnswers << writeNote(QStringLiteral("Keep this")) << [&reopened](QDialog &dialog) {
        reopened = static_cast<CNotesDlg &>(dialog).inkControl()->saveStream();
        dialog.reject();
        return dialog.result();
    };
    m_program->prompter().buttonAnswers << QMessageBox::Ok;
    QTest::mouseClick(view->notesButton(), Qt::LeftButton);

    const auto &asked = m_program->prompter().asked;
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.first().kind, ScriptedPrompter::Kind::Information);
    QVERIFY2(asked.first().text.startsWith(QStringLiteral("The note was not stored.")), qPrintable(asked.first().text));
    QCOMPARE(noteTypedText(reopened), QStringLiteral("Keep this"));
    QCOMPARE(decodeNote(reopened).strokes.size(), 1);
    QVERIFY(!storedNotes(m_program->dataRoot()).contains("Ames"));
}

void TestContactNotes::aLaterVersionsNoteIsKept_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");

    const QByteArray later = laterVersionNote();
    QVERIFY(later.startsWith(QByteArray("v2\0", 3)));
    QTest::newRow("OK without an edit") << QString() << later;
    QTest::newRow("typed") << QStringLiteral("Note: ") << "Note: " + later;
}

// OK on a note a later version wrote: without an edit nothing is written to
// the contacts; with one, the note keeps everything this version does not
// read.
void TestContactNotes::aLaterVersionsNoteIsKept()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    CTelvaneView *view = start();
    QVERIFY(view);
    selectContact(view, "Dale");
    const std::uint64_t revision = view->store().revision();
    m_program->prompter().dialogAnswers << [typed](QDialog &dialog) {
        auto &notes = static_cast<CNotesDlg &>(dialog);
        QTest::keyClicks(notes.inkControl()->textEditor(), typed);
        QTest::mouseClick(notes.findChild<TitleRow *>()->okButton(), Qt::LeftButton);
        return dialog.result();
    };
    QTest::mouseClick(view->notesButton(), Qt::LeftButton);

    QCOMPARE(storedNotes(m_program->dataRoot()).value("Dale"), std::optional<QByteArray>(stored));
    QCOMPARE(view->store().revision() == revision, typed.isEmpty());
}

QTEST_MAIN(TestContactNotes)
#include "tst_contactnotes.moc"
