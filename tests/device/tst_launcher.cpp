// Starting mail and the web: which addresses start what, the detail area's hit
// areas, starting a real program with its exact arguments, and the shipped
// mail helper.

#include "browser/LaunchTarget.h"
#include "browser/Selection.h"
#include "data/FieldCatalogue.h"
#include "device/Launcher.h"
#include "support/ModeText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <optional>

// Checks the launching of mail and web addresses in stages: address to command, click position to
// target, environment to program names, and finally real processes. The early stages compare plain
// values and start nothing. The later ones write small shell scripts into a temporary folder, run
// them through the launcher or the mail helper, and read back a log of what arrived. Because a
// started program may still be running when the call returns, those tests poll for an end marker
// before they compare the log. Variables changed in the test process are put back by a guard
// object.
Q_DECLARE_METATYPE(LaunchKind)

namespace {

// Written as the last line of a run. No test argument may equal it, or a half-written log ending
// in that argument would pass for a finished one.
const QString Marker = QStringLiteral("--end--");

// A folder of recording programs: each, when run, appends its own name, then
// each argument, then Marker to the log, one per line.
struct Recorder
{
    // Owns the scripts and the log, and deletes them when the Recorder goes, so a test has to wait
    // for its programs before it returns.
    QTemporaryDir dir;

    QString log() const { return dir.filePath(QStringLiteral("log")); }

    // Writes the executable recording program `name` into the folder; returns its path.
    QString program(const QString &name) const
    {
        // A null string comes back when the file can't be created. Callers check for that directly
        // or through the failing start that follows.
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // The three values go in with one arg() call, which replaces the markers in a single pass,
        // so a percent sign inside a value is not taken for another marker. The quoted "$@" in the
        // script keeps argument boundaries: "a b" is logged as one line, not two.
        const QString script = QStringLiteral("#!/bin/sh\n"
                                              "printf '%s\\n' '%1' >> '%2'\n"
                                              "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%2'; done\n"
                                              "printf '%s\\n' '%3' >> '%2'\n")
                                   .arg(name, log(), Marker);
        file.write(script.toUtf8());
        // Closing flushes the buffered script to disk, and a file still open for writing may be
        // refused by the system when it is run.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // The log's lines; empty while nothing was recorded.
    QStringList lines() const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Skipping empty parts drops the piece after the final newline. It would also drop an
        // empty argument, and an argument with a line break would become two lines, so recorded
        // arguments must be non-empty and on one line.
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The script writes the marker after its loop over the arguments, so a log ending in it holds
    // the complete run.
    bool finished() const { return lines().endsWith(Marker); }
};

// Restores the two program variables when it goes.
struct ProgramEnvironmentGuard
{
    // The values are captured when the guard is constructed, so it must exist before the first
    // call of set().
    const QByteArray mail = qgetenv("TELVANE_MAIL_PROGRAM");
    const QByteArray web = qgetenv("TELVANE_WEB_PROGRAM");
    // qgetenv gives an empty array both for an unset variable and for one set to nothing. The
    // flags keep the two apart, so that restoring does not turn "unset" into "empty".
    const bool mailSet = qEnvironmentVariableIsSet("TELVANE_MAIL_PROGRAM");
    const bool webSet = qEnvironmentVariableIsSet("TELVANE_WEB_PROGRAM");

    // Runs on leaving the test slot, including the early return of a failed QCOMPARE, so later
    // tests see the original environment.
    ~ProgramEnvironmentGuard()
    {
        restore("TELVANE_MAIL_PROGRAM", mailSet, mail);
        restore("TELVANE_WEB_PROGRAM", webSet, web);
    }
    static void set(const char *name, const QString &value)
    {
        // Null and empty differ here: a null string removes the variable, while "" leaves it set
        // with an empty value. The data rows "unset" and "empty" rely on this.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    static void restore(const char *name, bool wasSet, const QByteArray &value)
    {
        if (wasSet)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
};

// Plain names that are only compared, never started. They differ so that a mix-up of the two
// programs shows.
const LaunchPrograms Programs{QStringLiteral("mailer"), QStringLiteral("browser")};

// The four values differ from one another, so a hit on the wrong line of the detail area can't
// pass by chance.
const QString Address1 = QStringLiteral("ann@a.org");
const QString Address2 = QStringLiteral("bob@b.org");
const QString Address3 = QStringLiteral("cy@c.org");
const QString PageAddress = QStringLiteral("www.d.org");

// The command as one list, program first; empty when nothing is started.
QStringList commandLine(const std::optional<LaunchCommand> &command)
{
    // A command that exists gives at least one entry, its program, so an empty list can only mean
    // that there was no command.
    return command ? QStringList{command->program} + command->arguments : QStringList();
}

// PATH with `folder` searched first.
QString pathWithFirst(const QString &folder)
{
    return folder + u':' + qEnvironmentVariable("PATH");
}

// Runs the mail helper with `arguments` and the given PATH; returns its exit
// code (-1 when it did not run to its end) and, when asked, its stderr.
int runMailHelper(const QStringList &arguments, const QString &path, QByteArray *standardError = nullptr)
{
    // The changed PATH applies to the helper process alone; the test's own environment stays as it
    // is.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), path);
    QProcess helper;
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(TELVANE_MAIL_HELPER), arguments);
    // The wait has no time limit. It returns false when the helper could not be started, and the
    // second condition catches a crash; both give -1, which none of the tests expects.
    if (!helper.waitForFinished(-1) || helper.exitStatus() != QProcess::NormalExit)
        return -1;
    // Filled only after a normal exit; on the -1 path the caller's array is left untouched.
    if (standardError)
        *standardError = helper.readAllStandardError();
    return helper.exitCode();
}

} // namespace

// Qt Test runs the private slots in order and calls a slot once per row of the slot with the same
// name plus "_data". Column names and types there must match the QFETCH lines of the test.
class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    void webCommand_data();
    void webCommand();
    void mailCommand_data();
    void mailCommand();
    void commandForTarget_data();
    void commandForTarget();
    void targetAt_data();
    void targetAt();
    void programsFromEnvironment_data();
    void programsFromEnvironment();
    void startsWithExactArguments_data();
    void startsWithExactArguments();
    void failedStartIsReported();
    void helperHandsOverOneMailtoUri_data();
    void helperHandsOverOneMailtoUri();
    void helperRefusesWrongUsage_data();
    void helperRefusesWrongUsage();
    void helperFailsWithoutMailHandler();
};

void TestLauncher::webCommand_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("argument"); // null: nothing is started

    QTest::newRow("http") << "http://www.example.com" << "http://www.example.com";
    // Query, fragment and shell-like text such as $(id) must come through unchanged, as nothing is
    // to be quoted or expanded.
    QTest::newRow("https with query") << "https://x.org/a?b=1&c=$(id)#f" << "https://x.org/a?b=1&c=$(id)#f";
    QTest::newRow("ftp") << "ftp://h/f" << "ftp://h/f";
    QTest::newRow("scheme in capitals") << "HTTP://X.org" << "HTTP://X.org";
    QTest::newRow("user part") << "http://u@h.org/" << "http://u@h.org/";
    QTest::newRow("bare host") << "www.example.com" << "http://www.example.com";
    QTest::newRow("bare host, path") << "example.com/path?q=1" << "http://example.com/path?q=1";
    // A colon does not by itself make a scheme. Digits after it read as a port, so this is a bare
    // host, while "example.com:x" further down is refused.
    QTest::newRow("bare host, port") << "example.com:8080/x" << "http://example.com:8080/x";
    QTest::newRow("bare host, hyphen") << "a-b.example" << "http://a-b.example";
    // Blanks and tabs are cut from both ends before the address is judged, while a blank inside it
    // leads to refusal.
    QTest::newRow("blanks around") << " http://x.org/a \t" << "http://x.org/a";
    QTest::newRow("bare host, trailing tab") << "www.example.com\t" << "http://www.example.com";

    // Default-constructed and therefore null, which is how the test tells "no command" from an
    // argument.
    const QString nothing;
    QTest::newRow("empty") << "" << nothing;
    QTest::newRow("only blanks") << " \t " << nothing;
    // Shows that the option check sees the trimmed text: leading blanks must not hide the hyphen,
    // which a browser would read as an option.
    QTest::newRow("blanks around an option") << "  --help " << nothing;
    QTest::newRow("one slash") << "http:/x" << nothing;
    QTest::newRow("no slash") << "http:x" << nothing;
    QTest::newRow("no host") << "http://" << nothing;
    // The third slash ends the host part at once, so the host is empty and the address is refused
    // despite its http scheme.
    QTest::newRow("no host, path") << "http:///etc/passwd" << nothing;
    QTest::newRow("no host, port") << "http://:80/" << nothing;
    QTest::newRow("inner space") << "http://x.org/a b" << nothing;
    QTest::newRow("newline") << "http://x.org/\n--new-window" << nothing;
    QTest::newRow("format character") << "http://x.org/\u202Egpj.exe" << nothing;
    // Joined from a QChar because a string literal can't name a single surrogate with an escape.
    QTest::newRow("lone surrogate") << QStringLiteral("http://x.org/") + QChar(0xD800) << nothing;
    QTest::newRow("option") << "-x.org" << nothing;
    QTest::newRow("long option") << "--help" << nothing;
    QTest::newRow("leading dot") << ".x.org" << nothing;
    QTest::newRow("file") << "file:///etc/passwd" << nothing;
    QTest::newRow("javascript") << "javascript:alert(1)" << nothing;
    QTest::newRow("mailto") << "mailto:a@b.org" << nothing;
    QTest::newRow("other scheme") << "gopher://x.org" << nothing;
    QTest::newRow("absolute path") << "/etc/passwd" << nothing;
    QTest::newRow("home path") << "~/x" << nothing;
    QTest::newRow("relative path") << "./x" << nothing;
    QTest::newRow("port not digits") << "example.com:x" << nothing;
    QTest::newRow("user part without scheme") << "a@example.com" << nothing;
}

void TestLauncher::webCommand()
{
    QFETCH(QString, address);
    QFETCH(QString, argument);

    // Tests for null, not for empty, since null is the table's sign that nothing starts.
    const QStringList expected = argument.isNull() ? QStringList() : QStringList{QStringLiteral("browser"), argument};
    // The leading :: is needed because the test slot of the same name hides the free function.
    QCOMPARE(commandLine(::webCommand(address, Programs)), expected);
}

void TestLauncher::mailCommand_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("started");

    QTest::newRow("plain") << "ann@a.org" << true;
    // The address is an argument of its own after "-to", so a hyphen at its start is no ground for
    // refusal, unlike in the web rows.
    QTest::newRow("leading hyphen") << "-oProxyCommand=x@a.org" << true;
    QTest::newRow("quotes and spaces") << "a \"b\" -c@a.org" << true;
    // Mail addresses are passed as they are, without trimming: a single space still starts the
    // mailer, and only the empty string does not.
    QTest::newRow("only a space") << " " << true;
    QTest::newRow("empty") << "" << false;
}

void TestLauncher::mailCommand()
{
    QFETCH(QString, address);
    QFETCH(bool, started);

    const QStringList expected = started ? QStringList{QStringLiteral("mailer"), QStringLiteral("-to"), address}
                                         : QStringList();
    QCOMPARE(commandLine(::mailCommand(address, Programs)), expected);
}

void TestLauncher::commandForTarget_data()
{
    QTest::addColumn<LaunchKind>("kind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("expected"); // program and arguments; empty: nothing is started

    QTest::newRow("mail") << LaunchKind::Mail << "a@b.org" << QStringList{"mailer", "-to", "a@b.org"};
    QTest::newRow("web") << LaunchKind::Web << "b.org" << QStringList{"browser", "http://b.org"};
    QTest::newRow("refused web") << LaunchKind::Web << "file:///x" << QStringList();
    // The address would do for the web, so the result shows that the kind alone decides here.
    QTest::newRow("none") << LaunchKind::None << "b.org" << QStringList();
}

void TestLauncher::commandForTarget()
{
    QFETCH(LaunchKind, kind);
    QFETCH(QString, address);
    QFETCH(QStringList, expected);

    QCOMPARE(commandLine(launchCommandFor({kind, address}, Programs)), expected);
}

void TestLauncher::targetAt_data()
{
    QTest::addColumn<ViewMode>("viewMode");
    QTest::addColumn<int>("pageTab");
    QTest::addColumn<QString>("webField");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("emptied"); // the property left empty, 0 for none
    QTest::addColumn<LaunchKind>("kind");
    QTest::addColumn<QString>("address");

    const LaunchKind None = LaunchKind::None, Mail = LaunchKind::Mail, Web = LaunchKind::Web;
    const ViewMode Select = ViewMode::Select, Page = ViewMode::Page;
    const QString nothing;
    const int Email1 = PropId::Email1, Email2 = PropId::Email2, WebPage = PropId::WebPage;

    // Select View: one line, x 49..240, y 210..224, showing the Web group's field.
    QTest::newRow("S Email2") << Select << 0 << "Email2" << QPoint(100, 215) << 0 << Mail << Address2;
    // The field is shown but the contact has no text for it, so the hit inside the line gives no
    // target.
    QTest::newRow("S Email1 empty") << Select << 0 << "Email1" << QPoint(100, 215) << Email1 << None << nothing;
    // The page tab is 4 here and 0 in the neighbouring rows; Select View finds its field by name
    // either way.
    QTest::newRow("S Email3") << Select << 4 << "Email3" << QPoint(100, 215) << 0 << Mail << Address3;
    QTest::newRow("S Web") << Select << 0 << "Web" << QPoint(100, 215) << 0 << Web << PageAddress;
    QTest::newRow("S Web empty") << Select << 0 << "Web" << QPoint(100, 215) << WebPage << None << nothing;
    QTest::newRow("S other field") << Select << 0 << "Cat" << QPoint(100, 215) << 0 << None << nothing;
    // The edge rows pin half-open ranges: x 48 misses, 49 hits, 240 misses. Likewise y 210 is the
    // first row that hits and 224 the first one past the line.
    QTest::newRow("S x 48") << Select << 0 << "Web" << QPoint(48, 215) << 0 << None << nothing;
    QTest::newRow("S x 49") << Select << 0 << "Web" << QPoint(49, 215) << 0 << Web << PageAddress;
    QTest::newRow("S x 240") << Select << 0 << "Web" << QPoint(240, 215) << 0 << None << nothing;
    QTest::newRow("S y 209") << Select << 0 << "Web" << QPoint(100, 209) << 0 << None << nothing;
    QTest::newRow("S y 210") << Select << 0 << "Web" << QPoint(100, 210) << 0 << Web << PageAddress;
    QTest::newRow("S y 224") << Select << 0 << "Web" << QPoint(100, 224) << 0 << None << nothing;
    // The same point is the first address line in Page View, so this guards against using one
    // view's areas in the other.
    QTest::newRow("S on a Page View line") << Select << 4 << "Web" << QPoint(100, 170) << 0 << None << nothing;

    // Page View, Web page: x 50..240; web page 238..266, addresses 168..182, 185..199, 204..218.
    QTest::newRow("P x 49") << Page << 4 << "" << QPoint(49, 170) << 0 << None << nothing;
    QTest::newRow("P x 50") << Page << 4 << "" << QPoint(50, 170) << 0 << Mail << Address1;
    QTest::newRow("P x 239") << Page << 4 << "" << QPoint(239, 170) << 0 << Mail << Address1;
    QTest::newRow("P x 240") << Page << 4 << "" << QPoint(240, 170) << 0 << None << nothing;
    QTest::newRow("P y 167") << Page << 4 << "" << QPoint(100, 167) << 0 << None << nothing;
    QTest::newRow("P y 168") << Page << 4 << "" << QPoint(100, 168) << 0 << Mail << Address1;
    // Each address line is 14 high and 3 apart: 168 to 181 belongs to the first, 182 to 184 to
    // none, and 185 starts the second.
    QTest::newRow("P y 182") << Page << 4 << "" << QPoint(100, 182) << 0 << None << nothing;
    QTest::newRow("P y 184") << Page << 4 << "" << QPoint(100, 184) << 0 << None << nothing;
    QTest::newRow("P y 185") << Page << 4 << "" << QPoint(100, 185) << 0 << Mail << Address2;
    QTest::newRow("P y 198") << Page << 4 << "" << QPoint(100, 198) << 0 << Mail << Address2;
    QTest::newRow("P y 199") << Page << 4 << "" << QPoint(100, 199) << 0 << None << nothing;
    QTest::newRow("P y 204") << Page << 4 << "" << QPoint(100, 204) << 0 << Mail << Address3;
    QTest::newRow("P y 218") << Page << 4 << "" << QPoint(100, 218) << 0 << None << nothing;
    QTest::newRow("P y 237") << Page << 4 << "" << QPoint(100, 237) << 0 << None << nothing;
    // The web page area is 28 high, twice an address line, so 238 to 265 hit and 266 misses.
    QTest::newRow("P y 238") << Page << 4 << "" << QPoint(100, 238) << 0 << Web << PageAddress;
    QTest::newRow("P y 260") << Page << 4 << "" << QPoint(100, 260) << 0 << Web << PageAddress;
    QTest::newRow("P y 266") << Page << 4 << "" << QPoint(100, 266) << 0 << None << nothing;
    QTest::newRow("P web empty") << Page << 4 << "" << QPoint(100, 260) << WebPage << None << nothing;
    QTest::newRow("P Email2 empty") << Page << 4 << "" << QPoint(100, 190) << Email2 << None << nothing;
    // The point lies on the first address line, but that line exists only on page 4.
    QTest::newRow("P another page") << Page << 3 << "" << QPoint(100, 170) << 0 << None << nothing;
    // The point is inside Select View's line and also inside Page View's third address line (204
    // to 217), so treating an unknown mode as either of them would give an address.
    QTest::newRow("other view mode") << static_cast<ViewMode>('X') << 4 << "Web" << QPoint(100, 215) << 0 << None
                                     << nothing;
}

void TestLauncher::targetAt()
{
    QFETCH(ViewMode, viewMode);
    QFETCH(int, pageTab);
    QFETCH(QString, webField);
    QFETCH(QPoint, point);
    QFETCH(int, emptied);
    QFETCH(LaunchKind, kind);
    QFETCH(QString, address);

    CurrentContact contact;
    contact.texts = {{PropId::Email1, Address1}, {PropId::Email2, Address2},
                     {PropId::Email3, Address3}, {PropId::WebPage, PageAddress}};
    // With 0 nothing is removed and the contact keeps its four texts. The cast matches the 16-bit
    // property identifiers.
    contact.texts.remove(static_cast<std::uint16_t>(emptied));

    // The extra parentheses keep the preprocessor from splitting the macro's argument at the comma
    // inside the braces.
    QCOMPARE(launchTargetAt(point, viewMode, pageTab, webField, contact), (LaunchTarget{kind, address}));
}

void TestLauncher::programsFromEnvironment_data()
{
    QTest::addColumn<QString>("mailVariable"); // null: unset
    QTest::addColumn<QString>("webVariable");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("web");

    // The expected default for mail is the helper beside the running test executable, given as a
    // full path and so not dependent on PATH.
    const QString helper = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("telvane-mail"));
    // A value with a space is one program name and is not split into a program and an argument.
    QTest::newRow("set") << "/opt/m/mailer" << "my browser" << "/opt/m/mailer" << "my browser";
    QTest::newRow("unset") << QString() << QString() << helper << "xdg-open";
    // A variable set to nothing counts as unset, so both rows expect the same defaults.
    QTest::newRow("empty") << "" << "" << helper << "xdg-open";
}

void TestLauncher::programsFromEnvironment()
{
    QFETCH(QString, mailVariable);
    QFETCH(QString, webVariable);
    QFETCH(QString, mail);
    QFETCH(QString, web);

    // Has to come before the two set() calls, or it would save the test's values instead of the
    // original ones.
    ProgramEnvironmentGuard guard;
    ProgramEnvironmentGuard::set("TELVANE_MAIL_PROGRAM", mailVariable);
    ProgramEnvironmentGuard::set("TELVANE_WEB_PROGRAM", webVariable);
    QCOMPARE(LaunchPrograms::fromEnvironment(), (LaunchPrograms{mail, web}));
}

void TestLauncher::startsWithExactArguments_data()
{
    QTest::addColumn<LaunchKind>("kind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("arguments"); // what the started program receives

    // If a shell took part in the start, the quotes, the semicolon, $(false) or the backquotes
    // would change or split this text. The commands in it do nothing if run.
    const QString shellText = QStringLiteral("a \"b\" c'@x.org; false $(false) `false`");
    QTest::newRow("mail, leading hyphen") << LaunchKind::Mail << "-x@y.org" << QStringList{"-to", "-x@y.org"};
    QTest::newRow("mail, shell text") << LaunchKind::Mail << shellText << QStringList{"-to", shellText};
    QTest::newRow("web, bare host") << LaunchKind::Web << "www.example.com" << QStringList{"http://www.example.com"};
    QTest::newRow("web, shell text") << LaunchKind::Web << "https://x.org/?a=$(false)'&b=`false`"
                                     << QStringList{"https://x.org/?a=$(false)'&b=`false`"};
}

void TestLauncher::startsWithExactArguments()
{
    QFETCH(LaunchKind, kind);
    QFETCH(QString, address);
    QFETCH(QStringList, arguments);

    Recorder recorder;
    QVERIFY(recorder.dir.isValid());
    // Full paths into the temporary folder, so the installed mail and web programs are not
    // involved.
    const Launcher launcher(LaunchPrograms{recorder.program(QStringLiteral("mail")),
                                           recorder.program(QStringLiteral("web"))});
    // Built from the launcher's own programs, so the whole way from address to process is covered.
    const std::optional<LaunchCommand> command = launchCommandFor({kind, address}, launcher.programs());
    QVERIFY(command);
    QVERIFY(launcher.start(*command));
    // Polls until the marker is there, as the started script writes its log on its own time.
    QTRY_VERIFY(recorder.finished());
    const QString program = kind == LaunchKind::Mail ? QStringLiteral("mail") : QStringLiteral("web");
    QCOMPARE(recorder.lines(), QStringList{program} + arguments + QStringList{Marker});
}

void TestLauncher::failedStartIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Launcher launcher(LaunchPrograms{});
    // A path in a folder just created can't exist, so the start must return false. The next check
    // asks the same for a command with no program name.
    QVERIFY(!launcher.start({dir.filePath(QStringLiteral("missing")), {QStringLiteral("x")}}));
    QVERIFY(!launcher.start({QString(), {QStringLiteral("x")}}));
}

void TestLauncher::helperHandsOverOneMailtoUri_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("uri");

    // The space becomes %20 and the question mark %3F, since a bare "?" would begin the header
    // part of a mailto URI. The "@" stays as it is.
    QTest::newRow("space and question mark") << "a b?c@x.org" << "mailto:a%20b%3Fc@x.org";
    QTest::newRow("leading hyphen") << "-x@y.org" << "mailto:-x@y.org";
    // Encoding "&" and "=" keeps the text part of the address instead of letting it add a cc
    // header.
    QTest::newRow("headers") << "a@x.org&cc=b@y.org" << "mailto:a@x.org%26cc%3Db@y.org";
    // The percent sign is encoded first as %25, so "%41" arrives as "%2541" and does not decode to
    // "A". A bare comma would separate two recipients.
    QTest::newRow("percent and comma") << "a%41,b@x.org" << "mailto:a%2541%2Cb@x.org";
    QTest::newRow("line break") << "a@x.org\nBcc: c@y.org" << "mailto:a@x.org%0ABcc%3A%20c@y.org";
    // Characters beyond ASCII are encoded byte by byte from UTF-8: U+00E9 is the bytes C3 A9.
    QTest::newRow("not ASCII") << QStringLiteral("\u00E9@x.org") << "mailto:%C3%A9@x.org";
}

void TestLauncher::helperHandsOverOneMailtoUri()
{
    QFETCH(QString, address);
    QFETCH(QString, uri);

    Recorder recorder;
    QVERIFY(recorder.dir.isValid());
    // Checked before the helper runs, because without this script the search along PATH would go
    // on to an installed xdg-email and open a real mail window.
    QVERIFY(!recorder.program(QStringLiteral("xdg-email")).isEmpty());
    QCOMPARE(runMailHelper({QStringLiteral("-to"), address}, pathWithFirst(recorder.dir.path())), 0);
    QTRY_VERIFY(recorder.finished());
    // One URI line between name and marker shows that the address reached the handler as a single
    // argument, even where it held a space or a line break.
    QCOMPARE(recorder.lines(), (QStringList{QStringLiteral("xdg-email"), uri, Marker}));
}

void TestLauncher::helperRefusesWrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("none") << QStringList();
    QTest::newRow("no address") << QStringList{"-to"};
    // An empty address counts as wrong usage, just like a missing one.
    QTest::newRow("empty address") << QStringList{"-to", ""};
    QTest::newRow("address only") << QStringList{"a@b.org"};
    QTest::newRow("other option") << QStringList{"--to", "a@b.org"};
    QTest::newRow("extra argument") << QStringList{"-to", "a@b.org", "c@d.org"};
}

void TestLauncher::helperRefusesWrongUsage()
{
    QFETCH(QStringList, arguments);

    Recorder recorder;
    QVERIFY(recorder.dir.isValid());
    // A working handler is on PATH, so the failure can only come from the arguments and not from a
    // missing program.
    QVERIFY(!recorder.program(QStringLiteral("xdg-email")).isEmpty());
    QByteArray message;
    // Exit code 2 stands for wrong usage, apart from the 1 expected when there is no mail handler.
    QCOMPARE(runMailHelper(arguments, pathWithFirst(recorder.dir.path()), &message), 2);
    QVERIFY(message.startsWith("usage: "));
    // A single newline, together with the check that it ends the message, means exactly one
    // complete line of output.
    QCOMPARE(message.count('\n'), 1);
    QVERIFY(message.endsWith('\n'));
}

void TestLauncher::helperFailsWithoutMailHandler()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // The empty folder is the whole PATH, with nothing appended, so an xdg-email installed on the
    // system is not found. The arguments are valid, which rules out exit code 2.
    QCOMPARE(runMailHelper({QStringLiteral("-to"), QStringLiteral("a@b.org")}, empty.path()), 1);
}

// Creates a QCoreApplication without a display. The application folder used for the expected
// helper path needs that object to exist.
QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
