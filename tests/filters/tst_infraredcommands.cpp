// Send IR and Rec IR through the running program: the beam folders of real
// data roots, the real store, the list rebuilt by the filter in force and the
// selection kept by position; and a contact beamed from one data root into
// another arriving whole.

#include "support/UiSupport.h"

#include "app/CMainFrame.h"
#include "browser/ui/CContactListBox.h"
#include "browser/ui/CTelvaneView.h"
#include "data/ContactStore.h"
#include "data/vcard/VCardCodec.h"
#include "device/Device.h"
#include "data/NoteStream.h"
#include "editor/ContactEdit.h"
#include "filters/InfraredExchange.h"
#include "res/ids.h"
#include "settings/AppSettings.h"
#include "support/ContactBuilder.h"
#include "support/FileSupport.h"
#include "widgets/CommandMap.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fills in one vCard: card("Dunn", "Dee", "Business") gives N:Dunn;Dee and FN:Dee Dunn. Nothing is
// escaped, so a comma in `categories` separates two of them, and an empty string leaves a
// CATEGORIES line without a value. Cards can be joined with + because each ends in its own line
// break.
QByteArray card(const QString &last, const QString &first, const QString &categories)
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:%1;%2;;;\r\nFN:%2 %1\r\nCATEGORIES:%3\r\nEND:VCARD\r\n")
        .arg(last, first, categories)
        .toUtf8();
}

// Sorted by name, so the result can be compared with a literal list. Subfolders such as Received
// are left out, and a folder that does not exist gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Every property of `record` as ident -> value, object id left out.
QMap<std::uint16_t, QVariant> propertiesOf(const ContactRecord &record)
{
    QMap<std::uint16_t, QVariant> properties;
    // The kinds are tried in order, blob, then time, with text as the fallback. Two maps are equal
    // only when both records hold the same idents with equal values, so a lost or an added
    // property shows.
    for (const std::uint16_t ident : record.idents()) {
        if (const auto blob = record.blob(ident))
            properties.insert(ident, *blob);
        else if (const auto time = record.fileTime(ident))
            properties.insert(ident, QVariant::fromValue(*time));
        else
            properties.insert(ident, record.text(ident));
    }
    return properties;
}

// Opens a device and store of its own, so it sees what was written to the data root and not what
// the running program holds in memory. A store that does not open gives an empty list and an
// unreadable record is skipped; either shows up in the callers' count.
QList<ContactRecord> storedRecords(const DataRoot &root)
{
    device::Device device(root);
    ContactStore store;
    QList<ContactRecord> records;
    if (!store.open(device))
        return records;
    for (int i = 0; i < store.recordCount(); ++i) {
        if (store.seekToPosition(i) && store.readCurrent())
            records.append(store.currentRecord());
    }
    return records;
}

} // namespace

// Each test prepares the data root first (contacts, settings, inbox files), then starts the
// program, dispatches a command and compares the list, the folders, the messages and the store. Qt
// Test runs init() and cleanup() around each test and each data row, so no state passes from one
// to the next.
class TestInfraredCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_program.reset(); }

    void receiveAddsEveryReadableFileAndKeepsThePosition();
    void receiveRebuildsUnderTheFilterInForce();
    void emptyInboxRebuildsTheListUnchanged();
    void sendBeamsTheRowsContactUnderAFilter();
    void sendWithAnEmptyListDoesNothing();
    void aFailedSendIsTold();
    void aContactBeamedToAnotherDataRootArrivesWhole();
    void openingWithVCardFilesImportsThem_data();
    void openingWithVCardFilesImportsThem();
    void receivedMessageTellsEveryKindOfFile_data();
    void receivedMessageTellsEveryKindOfFile();

private:
    CTelvaneView *start();
    void seed();
    // The result tells whether the command was handled, not whether it achieved anything: a send
    // with an empty list and a send that fails are both expected to return true.
    bool dispatch(int id) { return m_program->app().mainFrame()->commandMap().dispatch(id); }
    QString inbox() const { return m_program->dataRoot().root().inboxDir(); }
    // Writes a file into the inbox as a writer long finished with it.
    void toInbox(const QString &name, const QByteArray &bytes)
    {
        // The folder is spelled out here while settle() goes through inbox(), so the two must name
        // the same place. A file written without settle() counts as still being written and is not
        // taken in.
        m_program->dataRoot().writeFile("Infrared/Inbox/" + name, bytes);
        QVERIFY(filetest::settle(inbox() + '/' + name));
    }

    std::unique_ptr<TestProgram> m_program;
};

void TestInfraredCommands::init()
{
    // Only created, not started: the store and the settings file must be in place before start()
    // is called.
    m_program = std::make_unique<TestProgram>();
}

void TestInfraredCommands::seed()
{
    // This device and store are local, so they are gone before the program starts on the same
    // root.
    device::Device device(m_program->dataRoot().root());
    ContactStore store;
    QVERIFY(store.open(device));
    // Ames, Baker and Cole become store positions 0, 1 and 2. Under "Business" only Ames and Cole
    // show, so Cole is row 1 there but position 2 in the store; the filter tests rely on that
    // difference.
    ContactBuilder().last("Ames").first("Ann").fileAs("Ames, Ann").categories("Business").addTo(store);
    ContactBuilder().last("Baker").first("Bob").fileAs("Baker, Bob").categories("Work").addTo(store);
    ContactBuilder().last("Cole").first("Cy").fileAs("Cole, Cy").categories("Business").addTo(store);
}

// Returns null on failure because QVERIFY cannot be used in a function that returns a value; the
// callers check the pointer.
CTelvaneView *TestInfraredCommands::start()
{
    seed();
    AppSettings settings;
    settings.sortMode = SortMode::Name;
    // The settings are saved first, and if that fails the program is not started at all. Sorting
    // by name makes the row order predictable for the position checks.
    if (!settings.save(m_program->dataRoot().root().settingsFile(), ViewMode::Select) || !m_program->start())
        return nullptr;
    return m_program->app().view();
}

void TestInfraredCommands::receiveAddsEveryReadableFileAndKeepsThePosition()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    // Two contacts in one file, so that the counts of files and contacts differ: with one.VCF it
    // makes 3 contacts from 2 files.
    toInbox("two.vcf",
                                    card("Dunn", "Dee", "Business") + card("Evans", "Eve", "Home"));
    // The upper-case extension must be accepted as well.
    toInbox("one.VCF", card("Abel", "Al", ""));
    toInbox("bad.vcf", "this is no vCard\r\n");
    // A valid card under another extension: it must be neither read nor moved, so only the name
    // can keep it out.
    toInbox("notes.txt", card("Txt", "Tom", ""));
    // Just written: it may still be being written, and waits.
    m_program->dataRoot().writeFile("Infrared/Inbox/late.vcf", card("Late", "Lu", ""));
    view->contactList()->setCurrentSelection(1);
    view->LoadSelectedContact();
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Baker"));

    QVERIFY(dispatch(Ids::ID_REC_IR));

    // Three seeded contacts plus three received. Neither Txt nor Late may appear.
    QCOMPARE(lastNames(view), (QStringList{"Abel", "Ames", "Baker", "Cole", "Dunn", "Evans"}));
    // The same row position, now another contact.
    QCOMPARE(view->contactList()->currentSelection(), 1);
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Ames"));
    QCOMPARE(filesIn(inbox()), (QStringList{"late.vcf", "notes.txt"}));
    QCOMPARE(filesIn(inbox() + "/Received"), (QStringList{"one.VCF", "two.vcf"}));
    QCOMPARE(filesIn(inbox() + "/Rejected"), QStringList{"bad.vcf"});
    // One message, after the rebuild.
    QCOMPARE(m_program->prompter().asked.size(), 1);
    const QString told = m_program->prompter().asked.first().text;
    QVERIFY2(told.startsWith("3 contacts came in from 2 files."), qPrintable(told));
    QVERIFY2(told.contains("1 file could not be read") && told.contains("bad.vcf"), qPrintable(told));
    QVERIFY2(told.contains(" 1 file is still being written and waits for the next receive."), qPrintable(told));
    // The new contacts must be in the store, not just in the list.
    QCOMPARE(storedRecords(m_program->dataRoot().root()).size(), 6);
}

void TestInfraredCommands::receiveRebuildsUnderTheFilterInForce()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    choose(view->categoryBox(), "Business");
    QCOMPARE(lastNames(view), (QStringList{"Ames", "Cole"}));
    // Row 1 of the filtered list is Cole. Once Adams arrives the rows are Adams, Ames, Cole, so
    // the kept position 1 now means Ames.
    view->contactList()->setCurrentSelection(1);
    view->LoadSelectedContact();
    toInbox("in.vcf",
                                    card("Adams", "Al", "Business") + card("Evans", "Eve", "Home"));

    QVERIFY(dispatch(Ids::ID_REC_IR));

    QCOMPARE(view->categoryBox()->currentText(), QStringLiteral("Business"));
    QCOMPARE(lastNames(view), (QStringList{"Adams", "Ames", "Cole"}));
    QCOMPARE(view->contactList()->currentSelection(), 1);
    QCOMPARE(view->currentContact().text(PropId::LastName), QStringLiteral("Ames"));
    // Evans has the category Home and was hidden by the filter; lifting it shows that the contact
    // was stored all the same.
    choose(view->categoryBox(), "ALL");
    QCOMPARE(lastNames(view), (QStringList{"Adams", "Ames", "Baker", "Cole", "Evans"}));
}

void TestInfraredCommands::emptyInboxRebuildsTheListUnchanged()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    // The last row, which would be the first to go out of range if the rebuilt list came out
    // shorter.
    view->contactList()->setCurrentSelection(2);
    view->LoadSelectedContact();

    QVERIFY(dispatch(Ids::ID_REC_IR));

    QCOMPARE(lastNames(view), (QStringList{"Ames", "Baker", "Cole"}));
    QCOMPARE(view->contactList()->currentSelection(), 2);
    QCOMPARE(m_program->prompter().asked.size(), 1);
    QVERIFY(m_program->prompter().asked.first().text.startsWith("No contacts came in"));
}

void TestInfraredCommands::sendBeamsTheRowsContactUnderAFilter()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    choose(view->categoryBox(), "Business");
    view->contactList()->setCurrentSelection(1); // Cole, the third contact of the store
    view->LoadSelectedContact();

    QVERIFY(dispatch(Ids::ID_SEND_IR));

    const QString outbox = m_program->dataRoot().root().outboxDir();
    // The file is named after the contact's File As text. Beaming by row number instead of by the
    // row's contact would have sent Baker, who is at store position 1.
    QCOMPARE(filesIn(outbox), QStringList{"Cole, Cy.vcf"});
    QFile sent(outbox + "/Cole, Cy.vcf");
    QVERIFY(sent.open(QIODevice::ReadOnly));
    const vcard::ReadContacts read = vcard::readContacts(sent.readAll());
    QCOMPARE(read.contacts.size(), size_t(1));
    QCOMPARE(read.contacts.front().text(PropId::LastName), QStringLiteral("Cole"));
    // The list and the selection stay; nothing is told.
    QCOMPARE(view->contactList()->currentSelection(), 1);
    QVERIFY(m_program->prompter().asked.isEmpty());
    // A second beam of the same contact does not overwrite the first.
    QVERIFY(dispatch(Ids::ID_SEND_IR));
    // Only the number of files is checked; the name given to the second one is left open.
    QCOMPARE(filesIn(outbox).size(), 2);
}

void TestInfraredCommands::sendWithAnEmptyListDoesNothing()
{
    // start() is not used here because it seeds contacts, and this test needs an empty store.
    AppSettings settings;
    QVERIFY(settings.save(m_program->dataRoot().root().settingsFile(), ViewMode::Select));
    QVERIFY(m_program->start());
    QVERIFY(dispatch(Ids::ID_SEND_IR));
    QVERIFY(filesIn(m_program->dataRoot().root().outboxDir()).isEmpty());
    QVERIFY(m_program->prompter().asked.isEmpty());
}

void TestInfraredCommands::aFailedSendIsTold()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    // The outbox's place is taken by a file.
    m_program->dataRoot().writeFile("Infrared/Outbox", "in the way");
    // A contact is selected, so the message must come from the blocked outbox and not from having
    // nothing to send.
    view->contactList()->setCurrentSelection(0);
    view->LoadSelectedContact();

    QVERIFY(dispatch(Ids::ID_SEND_IR));

    QCOMPARE(m_program->prompter().asked.size(), 1);
    QVERIFY2(m_program->prompter().asked.first().text.startsWith("The contact was not sent."),
             qPrintable(m_program->prompter().asked.first().text));
}

void TestInfraredCommands::aContactBeamedToAnotherDataRootArrivesWhole()
{
    // Every field the editor knows, the UID, both dates, categories, a note with
    // handwriting, the view choice, and a photo that came in with a card.
    ContactBuilder full;
    int n = 0;
    // The counter makes each value different, so two swapped fields would show. Comma, semicolon
    // and backslash have a meaning of their own in a vCard and must survive escaping; the ü tests
    // the encoding.
    for (const std::uint16_t property : editorTextProperties())
        full.text(property, QStringLiteral("Value %1 ü, ; \\ x").arg(++n));
    // Set after the loop, so these values win over any the loop put there. The name of the sent
    // file below depends on the File As text.
    full.last("Zeta").fileAs("Zeta, Zed");
    full.birthday(CalendarDateTime{1971, 3, 4, 0, 0, 0, 0}).anniversary(CalendarDateTime{1999, 12, 31, 0, 0, 0, 0});
    full.categories("Business, Golf").viewPreference("1213112");
    InkStroke stroke{InkPen::Fine, 1.5, 0xff000000u, {QPointF(1, 2), QPointF(30.5, 40.25)}};
    full.note(encodeNote(NoteContent{QStringLiteral("Met at the fair.\nCall back."), {roundedToGrid(stroke)}}));
    // The photo goes through the vCard reader, so the CardExtras blob has the form that reader
    // produces and is not built by hand.
    const vcard::ReadContacts photo = vcard::readContacts(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Zeta;Zed;;;\r\nPHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\r\nEND:VCARD\r\n");
    QCOMPARE(photo.contacts.size(), size_t(1));
    const std::optional<QByteArray> extras = photo.contacts.front().blob(PropId::CardExtras);
    QVERIFY(extras);
    ContactRecord sentRecord = full.record();
    sentRecord.setBlob(PropId::CardExtras, *extras);
    {
        // The inner block closes this store before the program opens the same root.
        device::Device device(m_program->dataRoot().root());
        ContactStore store;
        QVERIFY(store.open(device));
        ObjectId oid = 0;
        QVERIFY(store.add(sentRecord, oid));
    }
    AppSettings settings;
    QVERIFY(settings.save(m_program->dataRoot().root().settingsFile(), ViewMode::Select));
    QVERIFY(m_program->start());
    CTelvaneView *view = m_program->app().view();
    view->contactList()->setCurrentSelection(0);
    view->LoadSelectedContact();
    QVERIFY(dispatch(Ids::ID_SEND_IR));
    const QStringList sent = filesIn(m_program->dataRoot().root().outboxDir());
    QCOMPARE(sent, QStringList{"Zeta, Zed.vcf"});

    // The file goes into the inbox of another data root.
    TestProgram other;
    // QFile::copy does not create folders, and the other program has not started yet, so the inbox
    // is made here.
    QVERIFY(QDir().mkpath(other.dataRoot().root().inboxDir()));
    QVERIFY(QFile::copy(m_program->dataRoot().root().outboxDir() + "/" + sent.first(),
                        other.dataRoot().root().inboxDir() + "/" + sent.first()));
    // A fresh copy would count as still being written, and the receive would leave it waiting.
    QVERIFY(filetest::settle(other.dataRoot().root().inboxDir() + "/" + sent.first()));
    QVERIFY(settings.save(other.dataRoot().root().settingsFile(), ViewMode::Select));
    QVERIFY(other.start());
    QVERIFY(other.app().mainFrame()->commandMap().dispatch(Ids::ID_REC_IR));

    // It arrives as the sender holds it, with the UID the sender's store gave it.
    const QList<ContactRecord> held = storedRecords(m_program->dataRoot().root());
    QCOMPARE(held.size(), 1);
    QVERIFY(!held.first().text(PropId::Uid).isEmpty());
    const QList<ContactRecord> received = storedRecords(other.dataRoot().root());
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().text(PropId::Uid), held.first().text(PropId::Uid));
    // This compares receiver with sender after the beam. The check below, with the UID taken out,
    // compares with the record as first built, so a property that the sender's own store changed
    // would show too.
    QCOMPARE(propertiesOf(received.first()), propertiesOf(held.first()));
    ContactRecord withoutUid = received.first();
    withoutUid.remove(PropId::Uid);
    QCOMPARE(propertiesOf(withoutUid), propertiesOf(sentRecord));
    QCOMPARE(other.app().view()->rows().size(), size_t(1));
}

void TestInfraredCommands::openingWithVCardFilesImportsThem_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("told");

    // `names` is the whole list expected after the start, seeded contacts included; `told` is only
    // the beginning of the message.
    QTest::newRow("two files") << QStringList{"a.vcf", "b.VCF"} << QStringList{"Ames", "Baker", "Cole", "Dunn", "Evans"}
                               << "2 contacts came in from a.vcf, b.VCF.";
    // One missing file stops the whole import: a.vcf is readable, yet Dunn must not appear.
    QTest::newRow("one missing: none") << QStringList{"a.vcf", "missing.vcf"} << QStringList{"Ames", "Baker", "Cole"}
                                       << "No contacts were imported.";
}

void TestInfraredCommands::openingWithVCardFilesImportsThem()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, names);
    QFETCH(QString, told);
    // Seeded directly, because start() would launch the program without the file arguments.
    seed();
    AppSettings settings;
    settings.sortMode = SortMode::Name;
    QVERIFY(settings.save(m_program->dataRoot().root().settingsFile(), ViewMode::Select));
    QTemporaryDir elsewhere;
    QFile a(elsewhere.filePath("a.vcf"));
    QVERIFY(a.open(QIODevice::WriteOnly) && a.write(card("Dunn", "Dee", "")));
    // Closing writes out the buffered card, which must be on disk before the program reads it.
    a.close();
    QFile b(elsewhere.filePath("b.VCF"));
    QVERIFY(b.open(QIODevice::WriteOnly) && b.write(card("Evans", "Eve", "")));
    b.close();
    // The first argument is the program's name, as on a command line; the files follow with their
    // full paths.
    QStringList arguments{"telvane"};
    for (const QString &file : files)
        arguments << elsewhere.filePath(file);

    QVERIFY(m_program->start(arguments));

    QCOMPARE(lastNames(m_program->app().view()), names);
    QCOMPARE(m_program->prompter().asked.size(), 1);
    QVERIFY2(m_program->prompter().asked.first().text.startsWith(told),
             qPrintable(m_program->prompter().asked.first().text));
    // The files stay where they were.
    QVERIFY(a.exists() && b.exists());
}

void TestInfraredCommands::receivedMessageTellsEveryKindOfFile_data()
{
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QStringList>("rejected");
    QTest::addColumn<QString>("told");

    QTest::newRow("nothing there") << 0 << 0 << QStringList()
                                   << "No contacts came in: /in holds no vCard files (*.vcf).";
    QTest::newRow("only files still being written")
        << 0 << 2 << QStringList() << "No contacts came in. 2 files are still being written and wait for the next receive.";
    // The test counts three contacts for each received file, so one file gives "3 contacts". The
    // row also covers the singular wording, "1 file is" and "waits", against the plural in the row
    // above.
    QTest::newRow("received, waiting and rejected")
        << 1 << 1 << QStringList{"bad.vcf: it holds no contact"}
        << "3 contacts came in from 1 file. 1 file is still being written and waits for the next receive.\n\n"
           "1 file could not be read and was moved to /in/Rejected:\nbad.vcf: it holds no contact";
}

void TestInfraredCommands::receivedMessageTellsEveryKindOfFile()
{
    QFETCH(int, received);
    QFETCH(int, waiting);
    QFETCH(QStringList, rejected);
    QFETCH(QString, told);
    device::ReceiveReport report;
    report.filesReceived = received;
    report.contactsAdded = received * 3;
    report.filesWaiting = waiting;
    report.rejected = rejected;
    // The message is built from the report alone, so no data root is used and "/in" is merely
    // text. The whole message is compared here, where the tests above check only parts of it.
    QCOMPARE(receivedMessage(report, "/in"), told);
}

// Creates the QApplication that the widgets need. The class is declared in this source file, so
// its moc output has to be included after it.
QTEST_MAIN(TestInfraredCommands)
#include "tst_infraredcommands.moc"
