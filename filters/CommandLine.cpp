/*
 * Turns the program's arguments into one import, export, query or text output and an exit status.
 * run() looks at the first argument only and hands the rest to one handler, which checks them
 * before it opens the contacts, so a badly given command touches no data. The import stores
 * through a Device and a PimAccess, while export and query read through a ContactsReader; the work
 * on the contacts is done in namespace exchange. Results go to `out` and messages to `err`, each
 * flushed before the handler that wrote to it returns. A failure with a message leaves through
 * fail() and so has the common prefix and status.
 */
#include "filters/CommandLine.h"

#include "data/DataRoot.h"
#include "data/PimAccess.h"
#include "device/ContactsDatabase.h"
#include "device/ContactsReader.h"
#include "device/Device.h"
#include "filters/ContactExchange.h"
#include "res/texts.h"

#include <QFileDevice>
#include <QTextStream>

namespace commandline {

namespace {

// Arguments are compared with these words exactly, case included. A new command word has to be
// added both to isCommandLine() and to run(): run() treats a word that passes the first and meets
// none of its own tests as a query.
const QString Import = QStringLiteral("--import");
const QString Export = QStringLiteral("--export");
const QString Query = QStringLiteral("--query");
const QString Help = QStringLiteral("--help");
const QString ShortHelp = QStringLiteral("-h");
const QString Version = QStringLiteral("--version");
const QString Category = QStringLiteral("--category");
const QString VCard4 = QStringLiteral("--vcard4");
// The file name that means the standard output.
const QString StandardOutput = QStringLiteral("-");

QString counted(int n, const char *one, const char *many)
{
    // Only 1 takes the singular, so 0 gives "0 contacts". The number goes in first, and as digits
    // hold no place marker the second arg() can fill only %2.
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// A field of a query line. Tabs and line breaks would break the line apart,
// and the other controls (C0, DEL, C1: escape sequences, NUL, form feeds,
// NEL) would reach the terminal or the mail program as commands: each
// becomes a blank, as do the line and paragraph separators.
QString oneLine(QString text)
{
    // Units are replaced one for one, so the length stays. Characters beyond 16 bits survive, as
    // their surrogate units lie in 0xd800 .. 0xdfff, outside all the ranges tested. A name with a
    // tab between Ann and Lee comes out as "Ann Lee", which leaves the query line with just its
    // two separating tabs.
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return text;
}

// The contacts of the environment's data root, opened only to read them (see
// device/ContactsReader.h for the checks that makes).
Status openToRead(std::unique_ptr<device::ContactsReader> &out)
{
    return device::ContactsReader::open(DataRoot::fromEnvironment().databaseFile(), out);
}

int runImport(const QStringList &files, QTextStream &out, QTextStream &err)
{
    if (files.isEmpty())
        return usage(err, QStringLiteral("--import needs at least one vCard file."));
    // The import only adds: the contacts already stored are not read. The
    // check of every page of the file, which a writer makes before it
    // writes, runs on a thread of its own while the files are read; the
    // contacts are stored only once it has passed.
    device::Device device(DataRoot::fromEnvironment());
    // Both choices are made before logon() is handed the device, so that they are in place when it
    // is opened.
    device.checkIntegrityAfterOpen(true);
    device.readNoContacts(true);
    PimAccess pim;
    if (Status status = pim.logon(device); !status)
        return fail(err, status.message());
    exchange::ImportOutcome outcome;
    if (Status status = exchange::importFiles(pim, files, outcome); !status) {
        // A damaged file is told as the open tells it, whatever else failed.
        if (Status integrity = device.database()->awaitIntegrity(); !integrity)
            return fail(err, integrity.message());
        // The added sentence covers the files read before the failing one too, since importFiles()
        // stores only after the last file has been read.
        return fail(err, status.message() + QStringLiteral(" Nothing was imported."));
    }
    for (const QString &note : std::as_const(outcome.skippedNotes))
        err << "telvane: " << note << '\n';
    // Flushed before the summary is written, so that on a terminal showing both streams the
    // skipped cards are told first.
    err.flush();
    out << "Imported " << counted(outcome.contacts, "contact", "contacts") << " from "
        << counted(outcome.files, "file", "files") << ".\n";
    out.flush();
    // One skipped card in one file is enough for CardsSkipped, although the contacts are stored:
    // with 30 contacts and 1 unreadable card the summary tells 30 and the status is 2.
    return outcome.skippedNotes.isEmpty() ? Success : CardsSkipped;
}

// The file, --category with its name and --vcard4 may come in any order: "--category Work out.vcf"
// and "out.vcf --category Work" do the same. A null QString stands for "not given yet" in both
// texts.
int runExport(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QString file;
    QString category; // null: every contact
    vcard::Version version = vcard::Version::V30;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == Category) {
            if (i + 1 >= arguments.size())
                return usage(err, QStringLiteral("--category needs a category name."));
            // Null, not empty, marks a category that was not given; exportCards() reads null the
            // same way, as every contact.
            if (!category.isNull())
                return usage(err, QStringLiteral("--category can be given once."));
            // The next argument is taken as the name whatever it looks like, so "--category
            // --vcard4" asks for a category of that name and leaves the version at 3.0. Advancing
            // `i` keeps the loop from taking the name for the file as well.
            category = arguments[++i];
            // inCategory() answers false to a blank name for every contact, so letting one through
            // would export nothing and still report success.
            if (category.trimmed().isEmpty())
                return usage(err, QStringLiteral("--category needs a category name."));
        } else if (argument == VCard4) {
            version = vcard::Version::V40;
        } else if (file.isNull() && !argument.isEmpty()) {
            file = argument;
        } else {
            return usage(err, QStringLiteral("--export takes one file; \"%1\" is one too many.").arg(argument));
        }
    }
    if (file.isNull())
        return usage(err, QStringLiteral("--export needs the file to write."));
    std::unique_ptr<device::ContactsReader> contacts;
    if (Status status = openToRead(contacts); !status)
        return fail(err, status.message());
    int count = 0;
    if (file == StandardOutput) {
        // The cards are the output; what was done goes to the error output.
        QByteArray bytes;
        if (Status status = exchange::exportCards(*contacts, category, version, bytes, count); !status)
            return fail(err, status.message());
        // The cards are finished UTF-8 bytes and go to the device directly, past the text stream.
        // What the stream still buffers has to leave first, or it would land behind the cards.
        out.flush();
        bool written = true;
        if (QIODevice *device = out.device()) {
            // A short write and the -1 of an error both differ from the size, so one comparison
            // catches both.
            written = device->write(bytes) == bytes.size();
            // flush() stands on the left so that it runs even after a short write. A buffered file
            // can accept all bytes in write() and meet a full disk or a closed pipe only when
            // flushed.
            if (auto *file = qobject_cast<QFileDevice *>(device))
                written = file->flush() && written;
        } else {
            // A stream over a string has no device; the cards are put into it as text, and
            // `written` stays true.
            out << QString::fromUtf8(bytes);
            out.flush();
        }
        if (!written)
            return fail(err, QStringLiteral("The contacts could not be written to the standard output."));
        err << "Exported " << counted(count, "contact", "contacts") << " to the standard output.\n";
        // The warning goes to the error output to keep the cards on the standard output intact,
        // and it does not change the exit status.
        if (const QString warning = exchange::exportSizeWarning(bytes.size()); !warning.isEmpty())
            err << warning << '\n';
        err.flush();
        return Success;
    }
    qint64 size = 0;
    if (Status status = exchange::exportFile(*contacts, file, category, version, count, size); !status)
        return fail(err, status.message());
    // A category that no contact is in is not an error by itself: the line then reads "Exported 0
    // contacts" and the status is Success.
    out << "Exported " << counted(count, "contact", "contacts") << " to " << file << ".\n";
    out.flush();
    if (const QString warning = exchange::exportSizeWarning(size); !warning.isEmpty()) {
        err << warning << '\n';
        err.flush();
    }
    return Success;
}

int runQuery(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // A text of several words must arrive as one argument; two unquoted words are refused, not
    // joined. An empty text is accepted and finds every contact that has an address.
    if (arguments.size() != 1)
        return usage(err, QStringLiteral("--query needs exactly one text to look for."));
    std::unique_ptr<device::ContactsReader> contacts;
    if (Status status = openToRead(contacts); !status)
        return fail(err, status.message());
    std::vector<exchange::QueryLine> lines;
    int matched = 0;
    if (Status status = exchange::query(*contacts, arguments.first(), lines, matched); !status)
        return fail(err, status.message());
    // No line also means `matched` is 0, as query() counts only contacts that gave a line. A
    // contact that holds the text but has no e-mail address therefore ends here too, with status 1
    // and nothing on the error output.
    if (lines.empty()) {
        out << "No matching contacts.\n";
        out.flush();
        return Failure;
    }
    out << "Telvane: " << counted(matched, "matching contact", "matching contacts") << '\n';
    // There can be more lines than the number in the first line tells, one for each address of a
    // contact. Each field is cleaned on its own, so the tabs written here are the only ones.
    for (const exchange::QueryLine &line : lines)
        out << oneLine(line.address) << '\t' << oneLine(line.name) << '\t' << oneLine(line.category) << '\n';
    out.flush();
    return Success;
}

} // namespace

bool isCommandLine(const QStringList &arguments)
{
    // The program's name alone leaves no arguments[1] to look at.
    if (arguments.size() < 2)
        return false;
    // This argument alone decides: in "telvane a.vcf --export b.vcf" it is a file name, so the
    // answer is false although a command word follows.
    const QString &first = arguments[1];
    return first == Import || first == Export || first == Query || first == Help || first == ShortHelp
           || first == Version;
}

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // Tested again so that run() can be given any list: from here on arguments[1] exists and is
    // one of the known words.
    if (!isCommandLine(arguments))
        return usage(err, QStringLiteral("Unknown command."));
    const QString &command = arguments[1];
    // With nothing after the command this is an empty list, which the import, export and query
    // handlers each answer with a usage message.
    const QStringList rest = arguments.mid(2);
    // Help and version are answered without opening the contacts, and further arguments are
    // ignored.
    if (command == Help || command == ShortHelp) {
        out << helpText();
        out.flush();
        return Success;
    }
    if (command == Version) {
        out << Texts::AboutVersion << '\n';
        out.flush();
        return Success;
    }
    if (command == Import)
        return runImport(rest, out, err);
    if (command == Export)
        return runExport(rest, out, err);
    return runQuery(rest, out, err);
}

QString helpText()
{
    // The 64 MiB are written out in this text, while exportSizeWarning() works from
    // device::MaxVCardFileSize; when that constant changes, the wording here has to follow by
    // hand.
    return QStringLiteral(
        "Usage:\n"
        "  telvane [FILE.vcf...]\n"
        "      Opens the address book. vCard files named here are imported into it\n"
        "      when it starts.\n"
        "  telvane --import FILE...\n"
        "      Adds the contacts of the vCard files (2.1, 3.0 or 4.0) to the address\n"
        "      book. Every file is read first: when one is missing, unreadable, over\n"
        "      64 MiB or gives no contact, nothing is stored. Otherwise all contacts\n"
        "      of all files are stored at once. Cards that cannot be read are\n"
        "      skipped and counted.\n"
        "  telvane --export FILE [--category NAME] [--vcard4]\n"
        "      Writes every contact (or those in the category NAME, compared\n"
        "      without regard to case) to FILE as vCard 3.0 (4.0 with --vcard4).\n"
        "      The file is replaced only once it is written whole. A pipe or a\n"
        "      terminal is written directly; FILE - writes to the standard output.\n"
        "      An export over 64 MiB, which an import would refuse, is told.\n"
        "  telvane --query TEXT\n"
        "      For a mail program's address query: the first line tells how many\n"
        "      contacts match, then one line per e-mail address of each contact\n"
        "      whose name, file-as name, company or e-mail address holds TEXT\n"
        "      (case does not matter): ADDRESS<tab>NAME<tab>CATEGORY.\n"
        "  telvane --sync-add URL --user NAME [--addressbook NAME] [--password-stdin]\n"
        "                [--allow-http]\n"
        "      Finds the address books of the CardDAV server at URL, lists them, and\n"
        "      syncs the one named (by its name or address) or the first, now and at\n"
        "      every --sync. The password is kept in the desktop's secret store when\n"
        "      one runs. Plain http is taken only for this machine's own addresses,\n"
        "      or with --allow-http.\n"
        "  telvane --sync [--password-stdin]\n"
        "      Syncs every account both ways and prints what it did in one line.\n"
        "  telvane --sync-accounts\n"
        "      Lists the sync accounts.\n"
        "  telvane --sync-remove [NAME]\n"
        "      Stops syncing the address book NAME (or every one); the contacts stay.\n"
        "      A password the secret store does not hold is read from the standard\n"
        "      input with --password-stdin (one line per account), else asked for on\n"
        "      the terminal; it is never given on the command line.\n"
        "  telvane --help       Shows this text.\n"
        "  telvane --version    Shows the version.\n"
        "\n"
        "Exit status: 0 on success; 1 on failure (the reason is written to the\n"
        "error output; an import stores nothing then) and when a query matches no\n"
        "contact; 2 when an import stored its contacts but skipped cards that could\n"
        "not be read; 3 when a sync filed conflicting versions under the category\n"
        "Conflict.\n"
        "\n"
        "The address book lives in $TELVANE_ROOT when set, else in\n"
        "$XDG_DATA_HOME/Telvane (usually ~/.local/share/Telvane). The commands work\n"
        "while the program runs; when it holds the address book longer than the\n"
        "wait allows, the command says so and changes nothing.\n");
}

// Returning the status lets a handler report and leave in one statement, `return fail(...)`. The
// flush puts the message out before the caller goes on.
int fail(QTextStream &err, const QString &message)
{
    err << "telvane: " << message << '\n';
    err.flush();
    return Failure;
}

// Goes through fail(), so a wrongly given command ends with status 1 like any other failure and
// cannot be told from one by the status.
int usage(QTextStream &err, const QString &message)
{
    return fail(err, message + QStringLiteral(" (see telvane --help)"));
}

} // namespace commandline
