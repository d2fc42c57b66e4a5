// The command line, run as the built program in a process of its own on a
// temporary data root with no display: import (all files or nothing), export
// (every contact or one category), the address query of mail programs (from
// the list forms, and the record where another program changed it), help,
// the messages and exit statuses of failures, and the libraries each command
// loads.

#include "data/ContactStore.h"
#include "data/FieldCatalogue.h"
#include "device/Device.h"
#include "device/InfraredFolder.h"
#include "filters/ContactExchange.h"
#include "support/ContactBuilder.h"
#include "support/FileSupport.h"
#include "support/SqlSupport.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

#include <thread>

namespace {

// Runs the built program as a child process on a throwaway data root and compares its exit status,
// its two output streams and the resulting files or database with expected values. A test seeds
// the store or changes the database file directly, calls telvane() with the arguments, and then
// judges the returned Run. What was stored is read back in this process through storedTexts() or
// plain SQL, so the check does not depend on what the program says about itself. Rows come from
// the _data slots, whose column names must match the QFETCH names of the slot they feed. Tests
// share no state, but within one the order matters: seed, run, and only then open the store to
// look.
struct Run
{
    // Stays -1 when the child did not start, ran out of time or crashed. No test expects -1, so
    // comparing the exit status also catches those cases.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program with `arguments` on the data root `root`, without a display,
// with `extra` added to its environment.
Run telvane(const QStringList &arguments, const QString &root, const QMap<QString, QString> &extra = {})
{
    QProcess process;
    // The child inherits the environment of the test run, and the entries below replace or remove
    // single variables in it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TELVANE_ROOT"), root);
    // Inserted after TELVANE_ROOT, so an entry of the same name would win, but before the
    // removals, so a display named here would be dropped again.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        environment.insert(it.key(), it.value());
    // QT_QPA_PLATFORM goes as well: a test run with an offscreen platform set would otherwise let
    // the program open a window unnoticed.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // Has to come before start(), since a running child keeps the environment it was started with.
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TELVANE_EXECUTABLE), arguments);
    Run run;
    // The limit is 120000 ms, two minutes. A crash counts as finished for waitForFinished(), so
    // the exit status type is asked separately. On a timeout the QProcess destructor kills the
    // child when this function returns.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    // QProcess collects both streams while it waits, so a long output cannot block the child, and
    // both can still be read after it has ended.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Gives the smallest named vCard 3.0: card("Adams", "Ann") holds "N:Adams;Ann;;;" and "FN:Ann
// Adams". The names go in without escaping, so they must not contain a semicolon, comma, backslash
// or line break.
QByteArray card(const QString &last, const QString &first)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + last.toUtf8() + ';' + first.toUtf8() + ";;;\r\nFN:" + first.toUtf8()
           + ' ' + last.toUtf8() + "\r\nEND:VCARD\r\n";
}

// A card holding nothing a contact keeps.
const QByteArray EmptyCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\n";

// The text `ident` of every contact stored under `root`, in store order.
QStringList storedTexts(const DataRoot &root, std::uint16_t ident)
{
    device::Device device(root);
    ContactStore store;
    // A store that does not open gives one telling entry instead of an empty list, which a test
    // could take for a store without contacts.
    if (!store.open(device))
        return {QStringLiteral("<store did not open>")};
    QStringList texts;
    // A position that cannot be read adds nothing, so an unreadable record shows up as a list that
    // is too short.
    for (int i = 0; i < store.recordCount(); ++i) {
        if (store.seekToPosition(i) && store.readCurrent())
            texts.append(store.currentRecord().text(ident));
    }
    return texts;
}

QStringList storedLastNames(const DataRoot &root) { return storedTexts(root, PropId::LastName); }
QStringList storedUids(const DataRoot &root) { return storedTexts(root, PropId::Uid); }

// QVERIFY and QCOMPARE return only from the function they stand in. A failure here marks the test
// as failed, but the caller still goes on to its next line.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// Qt Test finds the private slots by name: it calls a slot ending in _data first, and then the
// slot without that ending once for each row. Renaming one of a pair without the other separates
// the rows from their test.
class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void helpAndVersion();
    void import_storesEveryFileOrNothing_data();
    void import_storesEveryFileOrNothing();
    void import_storeHeldByAnotherProgram_saysSoAndStoresNothing();
    void export_writesEveryContactOrOneCategory_data();
    void export_writesEveryContactOrOneCategory();
    void export_toAPipeOrTheStandardOutput_data();
    void export_toAPipeOrTheStandardOutput();
    void export_overTheImportBoundIsTold();
    void importAndExport_carryTheUid();
    void query_givesAnAddressLinePerMatchingAddress_data();
    void query_givesAnAddressLinePerMatchingAddress();
    void query_readsTheRecordOfAContactChangedElsewhere_data();
    void query_readsTheRecordOfAContactChangedElsewhere();
    void readers_refuseAFileAsTheOpenDoes_data();
    void readers_refuseAFileAsTheOpenDoes();
    void commands_loadNoWindowLibrary_data();
    void commands_loadNoWindowLibrary();
};

// The help text is checked for its key parts only, so its wording may change freely, while the
// version line has to match to the last character, line end included.
void CommandLineTest::helpAndVersion()
{
    TempDataRoot root;
    const Run help = telvane({QStringLiteral("--help")}, root.path());
    QCOMPARE(help.exitCode, 0);
    for (const char *part : {"telvane [FILE.vcf...]", "--import FILE...", "--export FILE [--category NAME] [--vcard4]",
                             "--query TEXT", "Exit status"})
        QVERIFY2(help.out.contains(QLatin1String(part)), part);
    const Run version = telvane({QStringLiteral("--version")}, root.path());
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.out, QStringLiteral("Telvane Version 1.0\n"));
    // Options the command line does not know get a message, not a window.
    const Run wrong = telvane({QStringLiteral("--export")}, root.path());
    // The option is known here but lacks its file, and that alone is enough for status 1 and a
    // message on the error output.
    QCOMPARE(wrong.exitCode, 1);
    QVERIFY2(wrong.err.contains(QLatin1String("--export needs the file")), qPrintable(wrong.err));
}

void CommandLineTest::import_storesEveryFileOrNothing_data()
{
    QTest::addColumn<QStringList>("files"); // in the test's folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    // An empty text demands an empty error output; any other text only has to occur in it, with %1
    // replaced by the test's folder.
    QTest::addColumn<QString>("errHolds");
    QTest::addColumn<QStringList>("stored"); // after the contact stored before

    // The stored order follows the order of the arguments and then of the cards within a file:
    // Adams and Brown from two.vcf, then Clark from one.VCF. The upper-case ending makes no
    // difference.
    QTest::newRow("two good files") << QStringList{"two.vcf", "one.VCF"} << 0
                                    << "Imported 3 contacts from 2 files.\n" << ""
                                    << QStringList{"Stored", "Adams", "Brown", "Clark"};
    // Status 2 means the import went through but left something out: of the three cards in
    // mixed.vcf the empty middle one is skipped and the other two are stored.
    QTest::newRow("a card that gives no contact")
        << QStringList{"mixed.vcf"} << 2 << "Imported 2 contacts from 1 file.\n"
        << "1 card of %1/mixed.vcf could not be read and was skipped." << QStringList{"Stored", "Dunn", "Evans"};
    // A byte-order mark in front of the first card, a NUL in a name, a card
    // cut off before its END (told, exit 2) and a UTF-16 file.
    QTest::newRow("a marked file with a card cut off, and a UTF-16 file")
        << QStringList{"marked.vcf", "utf16.vcf"} << 2 << "Imported 3 contacts from 2 files.\n"
        << "1 card of %1/marked.vcf could not be read and was skipped."
        << QStringList{"Stored", "Fox", "Gray", "Hill"};
    // The good file is named first on purpose in this and the next two rows: Adams and Brown must
    // not stay in the store when a later file fails.
    QTest::newRow("a missing file") << QStringList{"two.vcf", "missing.vcf"} << 1 << ""
                                    << "%1/missing.vcf\" was not imported" << QStringList{"Stored"};
    // A file without a single usable card fails the whole import with status 1, whereas one bad
    // card among good ones gives status 2.
    QTest::newRow("a file giving no contact") << QStringList{"two.vcf", "nocard.vcf"} << 1 << ""
                                              << "%1/nocard.vcf\" was not imported" << QStringList{"Stored"};
    QTest::newRow("a folder") << QStringList{"two.vcf", "folder.vcf"} << 1 << ""
                              << "%1/folder.vcf\" was not imported" << QStringList{"Stored"};
    QTest::newRow("no file named") << QStringList{} << 1 << "" << "--import needs at least one vCard file"
                                   << QStringList{"Stored"};
}

void CommandLineTest::import_storesEveryFileOrNothing()
{
    QFETCH(QStringList, files);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, errHolds);
    QFETCH(QStringList, stored);
    TempDataRoot root;
    // A contact from before the import shows that a failed run leaves existing data alone and that
    // a good run adds behind it.
    seedContacts(root, {ContactBuilder().last("Stored")});
    QTemporaryDir folder;
    writeFile(folder.filePath("two.vcf"), card("Adams", "Ann") + card("Brown", "Bob"));
    writeFile(folder.filePath("one.VCF"), card("Clark", "Cy"));
    writeFile(folder.filePath("mixed.vcf"), card("Dunn", "Di") + EmptyCard + card("Evans", "Eve"));
    writeFile(folder.filePath("nocard.vcf"), EmptyCard + "this is no card\r\n");
    // The name is joined from QString parts because a plain C string would end at the NUL. The
    // card carries "Fo", NUL, "x", and the row expects "Fox", so the NUL is dropped and the rest
    // of the name kept. The last card has a name but no END line.
    writeFile(folder.filePath("marked.vcf"), "\xEF\xBB\xBF" + card(QStringLiteral("Fo") + QChar(0) + u'x', "Flo")
                                                 + card("Gray", "Gus") + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cut;Off;;;\r\n");
    // The encoder writes a byte-order mark only when given this flag.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    writeFile(folder.filePath("utf16.vcf"), utf16(QString::fromUtf8(card("Hill", "Hal"))));
    // A folder whose name ends like a vCard file: the path exists, but there is no file content to
    // read.
    QVERIFY(QDir().mkpath(folder.filePath("folder.vcf")));

    QStringList arguments{QStringLiteral("--import")};
    for (const QString &file : std::as_const(files))
        arguments.append(folder.filePath(file));
    const Run run = telvane(arguments, root.path());
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, out);
    // arg() puts the folder's path in place of %1; the one expected text without a %1 is compared
    // as it stands.
    if (errHolds.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.contains(errHolds.arg(folder.path())), qPrintable(run.err));
    QCOMPARE(storedLastNames(root.root()), stored);
    // Every contact has its list form, of its own stamp; the clock is the
    // last stamp given.
    const sqltest::Connection db(root.root().databaseFile());
    QCOMPARE(sqltest::listFormFaults(db.get()), QStringList());
    // Two contacts sharing a stamp would make the distinct count too small. After the row with two
    // good files there are 4 contacts and so 4 stamps; after a failed import there is 1, and the
    // clock must still stand at that one.
    QCOMPARE(db.number("SELECT count(DISTINCT stamp) FROM contact_changes"), stored.size());
    QCOMPARE(db.number("SELECT value FROM sync_clock"), db.number("SELECT max(stamp) FROM contact_changes"));
}

void CommandLineTest::import_storeHeldByAnotherProgram_saysSoAndStoresNothing()
{
    TempDataRoot root;
    seedContacts(root, {ContactBuilder().last("Stored")});
    QTemporaryDir folder;
    writeFile(folder.filePath("two.vcf"), card("Adams", "Ann") + card("Brown", "Bob"));
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(root.root().databaseFile()).constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing anything, and the open
    // transaction holds it for the whole run of the program.
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const Run run = telvane({QStringLiteral("--import"), folder.filePath("two.vcf")}, root.path());
    // Released before the first check, because a failing check leaves the function at once and
    // would keep the lock and the connection open. The store is also opened again below to read
    // the names.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QLatin1String("in use by another program")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QLatin1String("Nothing was imported")), qPrintable(run.err));
    QCOMPARE(storedLastNames(root.root()), QStringList{"Stored"});
}

void CommandLineTest::export_writesEveryContactOrOneCategory_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("exported"); // last names in the file
    QTest::addColumn<QByteArray>("version");

    const QStringList everyone{"Adams", "Brown", "Clark", "Dunn"};
    QTest::newRow("every contact") << QStringList{} << 0 << everyone << QByteArray("VERSION:3.0");
    // One name of the categories, without regard to case; "Homework" is not
    // the category "work".
    QTest::newRow("one category") << QStringList{"--category", "work"} << 0 << QStringList{"Adams", "Brown"}
                                  << QByteArray("VERSION:3.0");
    // The options are accepted in either order, and GOLF finds the "Golf" in Adams' list "Golf,
    // Work".
    QTest::newRow("a category, as 4.0") << QStringList{"--vcard4", "--category", "GOLF"} << 0
                                        << QStringList{"Adams"} << QByteArray("VERSION:4.0");
    // A category without contacts is still a successful export with status 0, unlike a query
    // without a match, which gives 1. There is no card and so no version to look for.
    QTest::newRow("a category nobody is in") << QStringList{"--category", "Chess"} << 0 << QStringList{}
                                             << QByteArray();
}

void CommandLineTest::export_writesEveryContactOrOneCategory()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, exported);
    QFETCH(QByteArray, version);
    TempDataRoot root;
    seedContacts(root, {ContactBuilder().last("Adams").categories("Golf, Work"),
                        ContactBuilder().last("Brown").categories("work"),
                        ContactBuilder().last("Clark").categories("Homework"), ContactBuilder().last("Dunn")});
    QTemporaryDir folder;
    const QString file = folder.filePath("out.vcf");
    // The target already exists, so the export has to deal with an older file in its place.
    writeFile(file, "the old export");

    const Run run = telvane(QStringList{QStringLiteral("--export"), file} + options, root.path());
    QCOMPARE(run.exitCode, exitCode);
    // The singular is used for exactly one contact: "0 contacts", "1 contact", "2 contacts". The
    // last two values go in with one arg() call, so a percent sign in the path is not taken for a
    // place to fill.
    QCOMPARE(run.out, QStringLiteral("Exported %1 %2 to %3.\n")
                          .arg(exported.size())
                          .arg(exported.size() == 1 ? "contact" : "contacts", file));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QCOMPARE(bytes.count("BEGIN:VCARD"), exported.size());
    if (!version.isEmpty())
        QVERIFY(bytes.contains(version));
    // Checks both directions: an expected name must be there and any of the others must not. The
    // semicolon ties the match to a whole last name in the N line.
    for (const char *last : {"Adams", "Brown", "Clark", "Dunn"})
        QCOMPARE(bytes.contains("N:" + QByteArray(last) + ';'), exported.contains(QLatin1String(last)));
    // Hidden entries are listed too, since a temporary file may well have a name starting with a
    // dot.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"out.vcf"}); // no temporary file left

    // A file that cannot be written says so and leaves nothing.
    const QString nowhere = folder.filePath("missing/out.vcf");
    const Run failed = telvane(QStringList{QStringLiteral("--export"), nowhere} + options, root.path());
    QCOMPARE(failed.exitCode, 1);
    QVERIFY2(failed.err.contains(nowhere), qPrintable(failed.err));
    QVERIFY(!QFile::exists(nowhere));
}

void CommandLineTest::export_toAPipeOrTheStandardOutput_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("-") << "-";
    QTest::newRow("a named pipe") << "pipe";
}

// A pipe stays a pipe and gets the cards; "-" is the standard output, and
// the message then goes to the error output.
void CommandLineTest::export_toAPipeOrTheStandardOutput()
{
    QFETCH(QString, target);
    TempDataRoot root;
    seedContacts(root, {ContactBuilder().last("Adams"), ContactBuilder().last("Brown")});
    QTemporaryDir folder;
    QString file = target;
    QByteArray received;
    std::thread reader;
    if (target == "pipe") {
        file = folder.filePath("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        // Opening a named pipe blocks until the other end is opened too, so the reading has to
        // happen beside the run. No check that can return may stand between here and the join,
        // because destroying a thread that is still joinable ends the whole test program.
        reader = std::thread([&] {
            QFile pipe(file);
            if (pipe.open(QIODevice::ReadOnly))
                received = pipe.readAll();
        });
    }
    const Run run = telvane({QStringLiteral("--export"), file}, root.path());
    // The join makes `received` complete and ready to read in this thread. For "-" no thread was
    // started, hence the question first.
    if (reader.joinable())
        reader.join();
    QCOMPARE(run.exitCode, 0);
    if (target == "-") {
        received = run.out.toUtf8();
        QCOMPARE(run.err, QStringLiteral("Exported 2 contacts to the standard output.\n"));
    } else {
        QCOMPARE(run.out, QStringLiteral("Exported 2 contacts to %1.\n").arg(file));
        // An export that wrote a temporary file and renamed it over the target would leave a
        // regular file here instead of the pipe.
        struct stat info = {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
        // QDir leaves named pipes out of a listing unless System is asked for.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList{"pipe"});
    }
    QCOMPARE(received.count("BEGIN:VCARD"), 2);
    QVERIFY(received.contains("N:Adams;") && received.contains("N:Brown;"));
}

void CommandLineTest::query_givesAnAddressLinePerMatchingAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");

    // The head line counts contacts, not addresses: Ann is one contact with two lines. Each line
    // holds address, name and category with tabs between, and of "Golf, Work" only the first
    // category is given.
    QTest::newRow("a last name, any case")
        << "ADAMS" << 0
        << "Telvane: 1 matching contact\nann@example.org\tAnn Adams\tGolf\na2@work.example\tAnn Adams\tGolf\n";
    // Without a category the last field is empty, but its tab is still written.
    QTest::newRow("a company") << "acme" << 0 << "Telvane: 1 matching contact\nbob@example.org\tBob Brown\t\n";
    QTest::newRow("an address") << "example.org" << 0
                                << "Telvane: 2 matching contacts\nann@example.org\tAnn Adams\tGolf\n"
                                   "a2@work.example\tAnn Adams\tGolf\nbob@example.org\tBob Brown\t\n";
    // With no first or last name the file-as name fills the name field, and an address in the
    // third place counts even though the first two are empty.
    QTest::newRow("a file-as name") << "shop" << 0 << "Telvane: 1 matching contact\ndee@shop.test\tDee's Shop\tWork\n";
    // Clark is in the store, but a contact without an address is of no use to the asker and counts
    // as no match, with status 1.
    QTest::newRow("a contact without address") << "clark" << 1 << "No matching contacts.\n";
    QTest::newRow("nobody") << "zzz" << 1 << "No matching contacts.\n";
    // Escape sequences, NUL, form feeds and NEL from a received card reach
    // the terminal as blanks.
    QTest::newRow("controls become blanks") << "ctl.test" << 0
                                            << "Telvane: 1 matching contact\neve@ctl.test\tE ]0;x ve Vance  \tWork\n";
}

void CommandLineTest::query_givesAnAddressLinePerMatchingAddress()
{
    QFETCH(QString, text);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    TempDataRoot root;
    // In the last contact each control character of the name becomes one blank: ESC and BEL inside
    // "E ]0;x ve", NEL and NUL as the two blanks behind "Vance". The form feed behind "Work"
    // leaves nothing in the category field.
    seedContacts(root, {ContactBuilder().first("Ann").last("Adams").categories("Golf, Work")
                            .text(PropId::Email1, "ann@example.org").text(PropId::Email2, "a2@work.example"),
                        ContactBuilder().first("Bob").last("Brown").company("Acme").text(PropId::Email1, "bob@example.org"),
                        ContactBuilder().first("Cy").last("Clark"),
                        ContactBuilder().fileAs("Dee's Shop").categories("Work").text(PropId::Email3, "dee@shop.test"),
                        ContactBuilder().first(QStringLiteral("E\x1b]0;x\x07ve")).last(QStringLiteral("Vance\u0085") + QChar(0))
                            .categories("Work\x0c").text(PropId::Email1, "eve@ctl.test")});
    const Run run = telvane({QStringLiteral("--query"), text}, root.path());
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, out);
    // Finding nobody is an answer and not an error: the message stands on the standard output and
    // the error output stays empty.
    QCOMPARE(run.err, QString());
}

// An export an import would refuse (over 64 MiB, some 190 000 contacts) is
// told with the way out; one that an import reads is not.
void CommandLineTest::export_overTheImportBoundIsTold()
{
    // Only a size is passed, so no file this large has to be made. The bound itself is still
    // allowed.
    QCOMPARE(exchange::exportSizeWarning(device::MaxVCardFileSize), QString());
    // One byte over the bound is told as 65 MiB, so the size is rounded up; rounded down, the
    // message would set 64 MiB against a bound of 64 MiB.
    const QString over = exchange::exportSizeWarning(device::MaxVCardFileSize + 1);
    QVERIFY2(over.contains(QLatin1String("65 MiB")) && over.contains(QLatin1String("64 MiB"))
                 && over.contains(QLatin1String("--category")),
             qPrintable(over));
}

// An imported card keeps its own UID, a card without one gets a new one, and
// --export writes them, so that importing the export elsewhere gives the same
// UIDs.
void CommandLineTest::importAndExport_carryTheUid()
{
    TempDataRoot first;
    QTemporaryDir folder;
    const QString cards = folder.filePath("in.vcf");
    // "END:VCARD" occurs once in the card, so the replacement puts a single UID line just before
    // the end. The second card stays without one.
    writeFile(cards, card("Own", "Ann").replace("END:VCARD", "UID:urn:uuid:5c1f0d2a-1b2c-4d3e-8f90-a1b2c3d4e5f6\r\nEND:VCARD")
                         + card("None", "Bo"));
    QCOMPARE(telvane({QStringLiteral("--import"), cards}, first.path()).exitCode, 0);
    const QStringList uids = storedUids(first.root());
    QCOMPARE(uids.size(), 2);
    // Store order is import order, so the first entry belongs to the card that brought its own
    // UID.
    QCOMPARE(uids.at(0), QStringLiteral("urn:uuid:5c1f0d2a-1b2c-4d3e-8f90-a1b2c3d4e5f6"));
    QVERIFY(!uids.at(1).isEmpty() && uids.at(1) != uids.at(0));

    const QString exported = folder.filePath("out.vcf");
    QCOMPARE(telvane({QStringLiteral("--export"), exported}, first.path()).exitCode, 0);
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const QString &uid : uids)
        QVERIFY2(bytes.contains("PRODID:-//Telvane//Telvane//EN\r\nUID:" + uid.toUtf8() + "\r\n"), bytes.constData());

    // The second root starts out empty. Equal lists show that the UID made for the second card
    // travelled in the export and was not made anew on this import.
    TempDataRoot second;
    QCOMPARE(telvane({QStringLiteral("--import"), exported}, second.path()).exitCode, 0);
    QCOMPARE(storedUids(second.root()), uids);
}

// Another program's change to the file (a record rewritten, a list form
// removed or made stale) shows in the query as the record now reads.
void CommandLineTest::query_readsTheRecordOfAContactChangedElsewhere_data()
{
    // The statements address contacts by oid and rely on the seeding order of the test: Ann is 1
    // and Bob is 2.
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("out");

    // Ann's record becomes a copy of Bob's: its list form is stale.
    const QByteArray annIsBob = "UPDATE contacts SET props = (SELECT props FROM contacts WHERE oid = 2) WHERE oid = 1";
    // Both records now read as Bob, so two contacts match and the same line appears twice.
    QTest::newRow("a record rewritten, found by its new name")
        << annIsBob << "brown"
        << "Telvane: 2 matching contacts\nbob@example.org\tBob Brown\t\nbob@example.org\tBob Brown\t\n";
    // The stale list form still says Adams; a match here would mean the query had trusted it over
    // the record.
    QTest::newRow("a record rewritten, not by its old one") << annIsBob << "adams" << "No matching contacts.\n";
    // With its list form gone the contact must still be found, which is possible only by reading
    // the record itself.
    QTest::newRow("a list form removed")
        << QByteArray("DELETE FROM contact_list WHERE oid = 1") << "adams"
        << "Telvane: 1 matching contact\nann@example.org\tAnn Adams\tGolf\n";
    // A list form that tells another name, no longer of the contact's stamp.
    QTest::newRow("a list form of another stamp")
        << QByteArray("UPDATE contact_list SET props = (SELECT props FROM contact_list WHERE oid = 2),"
                      " stamp = stamp - 1 WHERE oid = 1")
        << "adams" << "Telvane: 1 matching contact\nann@example.org\tAnn Adams\tGolf\n";
}

void CommandLineTest::query_readsTheRecordOfAContactChangedElsewhere()
{
    QFETCH(QByteArray, sql);
    QFETCH(QString, text);
    QFETCH(QString, out);
    TempDataRoot root;
    seedContacts(root, {ContactBuilder().first("Ann").last("Adams").categories("Golf").text(PropId::Email1, "ann@example.org"),
                        ContactBuilder().first("Bob").last("Brown").text(PropId::Email1, "bob@example.org")});
    {
        // The inner block closes this connection before the program starts. exec() gives the error
        // text, which is empty when the statement worked.
        const sqltest::Connection other(root.root().databaseFile());
        QCOMPARE(other.exec(sql.constData()), QString());
    }
    const Run run = telvane({QStringLiteral("--query"), text}, root.path());
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, QString());
}

// A file the program does not open (not ours, of a newer version, damaged)
// is refused by --query and --export in the words of the program's own open,
// and left as it was.
void CommandLineTest::readers_refuseAFileAsTheOpenDoes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("sql"); // run on a new file; none: our store, damaged

    const QByteArray songs = "CREATE TABLE songs(title TEXT); INSERT INTO songs VALUES ('Blue');";
    const QByteArray newer = "PRAGMA user_version=7; CREATE TABLE contacts(oid INTEGER PRIMARY KEY, props BLOB);";
    // Two commands with three kinds of file each give six rows.
    for (const QString command : {"--query", "--export"}) {
        QTest::addRow("%s, someone else's database", qPrintable(command)) << command << songs;
        QTest::addRow("%s, a newer version", qPrintable(command)) << command << newer;
        // Every page after the file's first overwritten.
        QTest::addRow("%s, our file damaged", qPrintable(command)) << command << QByteArray();
    }
}

void CommandLineTest::readers_refuseAFileAsTheOpenDoes()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, sql);
    TempDataRoot root;
    const QString path = root.root().databaseFile();
    if (sql.isEmpty()) {
        QList<ContactBuilder> contacts;
        // Forty contacts with a company of 300 letters each carry 12000 letters of company text
        // alone, to give the file pages well beyond its first. The check below asks for more than
        // 8 * 4096 = 32768 bytes.
        for (int i = 0; i < 40; ++i)
            contacts << ContactBuilder().last(QStringLiteral("Smith %1").arg(i)).company(QString(300, u'c'));
        seedContacts(root, contacts);
        QByteArray bytes = filetest::contentOf(path);
        QVERIFY(bytes.size() > 8 * 4096);
        // The first 4096 bytes keep the SQLite header, so the file still looks like a database,
        // and the length stays the same; the damage shows only when later pages are read.
        bytes.replace(4096, bytes.size() - 4096, QByteArray(bytes.size() - 4096, '\xa5'));
        root.writeFile(QStringLiteral("Telvane.db"), bytes);
    } else {
        // sqlite3_open() creates the file, and the statements fill it. It is closed before the
        // content is taken for comparison.
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const QByteArray before = filetest::contentOf(path);
    QTemporaryDir folder;
    // Both commands get complete arguments, so a failure can only come from the database file and
    // not from the command line.
    const QStringList arguments = command == QLatin1String("--query")
                                      ? QStringList{command, QStringLiteral("smith")}
                                      : QStringList{command, folder.filePath(QStringLiteral("out.vcf"))};
    const Run run = telvane(arguments, root.path());
    // Compared before this process opens the file itself, so that a difference can only come from
    // the program's run.
    QCOMPARE(filetest::contentOf(path), before);
    const Status opened = device::Device(root.root()).open();
    // The open has to fail here too, as its message is what the program's error output is compared
    // with below.
    QVERIFY(!opened);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QStringLiteral("telvane: ") + opened.message() + u'\n');
}

// The command line loads no library of a window (Qt Gui and Widgets, OpenGL,
// the display's), and --import, --export and --query none of the network or
// the secret store either; the sync commands load theirs. What the dynamic
// linker loaded is read from its own log.
void CommandLineTest::commands_loadNoWindowLibrary_data()
{
    QTest::addColumn<QStringList>("arguments"); // %1: the test's folder
    QTest::addColumn<QStringList>("notLoaded");

    // The names carry no version ending, so libQt6Gui also stands for libQt6Gui.so.6.
    const QStringList window{"libQt6Gui", "libQt6Widgets", "libQt6OpenGL", "libGL", "libEGL", "libxcb", "libwayland"};
    const QStringList command = window + QStringList{"libQt6Network", "libQt6DBus", "keychain"};
    QTest::newRow("--query") << QStringList{"--query", "smith"} << command;
    QTest::newRow("--export") << QStringList{"--export", "%1/out.vcf"} << command;
    QTest::newRow("--import") << QStringList{"--import", "%1/in.vcf"} << command;
    QTest::newRow("--sync-accounts") << QStringList{"--sync-accounts"} << window;
}

void CommandLineTest::commands_loadNoWindowLibrary()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, notLoaded);
    TempDataRoot root;
    // The contact has the name and the address that "--query smith" needs to end with status 0.
    seedContacts(root, {ContactBuilder().first("Ann").last("Smith").text(PropId::Email1, "ann@example.org")});
    QTemporaryDir folder;
    writeFile(folder.filePath("in.vcf"), card("Adams", "Ann"));
    for (QString &argument : arguments)
        argument = argument.arg(folder.path());
    // With LD_DEBUG_OUTPUT set, the glibc linker writes to this path with a dot and the process id
    // added, which is why the logs are looked up as "ld.*".
    const QString log = folder.filePath(QStringLiteral("ld"));
    const Run run = telvane(arguments, root.path(),
                            {{QStringLiteral("LD_DEBUG"), QStringLiteral("files")}, {QStringLiteral("LD_DEBUG_OUTPUT"), log}});
    QCOMPARE(run.exitCode, 0);
    QString loaded;
    // A child process of the program writes a log of its own, so all logs found are joined and
    // searched together.
    for (const QString &file : QDir(folder.path()).entryList({QStringLiteral("ld.*")}, QDir::Files))
        loaded += QString::fromUtf8(filetest::contentOf(folder.filePath(file)));
    // Without this check a missing or empty log would let the search for unwanted libraries pass,
    // since nothing can be found in it.
    QVERIFY2(loaded.contains(QLatin1String("libQt6Core")), "the linker's log holds no library");
    for (const QString &library : std::as_const(notLoaded))
        QVERIFY2(!loaded.contains(QLatin1String("file=") + library), qPrintable(library));
}

// This main creates a QCoreApplication only, so the test program needs no display either. The moc
// file is included below because the class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
