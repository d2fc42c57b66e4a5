// The settings record and its file: defaults, loading a file written in the
// handheld's line format, saving and loading back, damaged or cut files, what
// stands at the path when it is no regular file or too large, and failed saves.
// Every load also derives the browser's working copies from the lines it read,
// as the browser does when it starts.

#include "support/DescribeSettings.h"
#include "support/FileSupport.h"
#include "browser/BrowserState.h"
#include "browser/StartState.h"
#include "settings/AppSettings.h"
#include "support/TempDataRoot.h"
#include "support/Tmpfs.h"

#include <QtTest>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(AppSettings)

using filetest::contentOf;
using filetest::fingerprint;

namespace {

// The browser's working copies of the settings, "name=value" each.
QStringList describeStart(const BrowserState &state)
{
    return {
        "currentSortMode=" + modeText(state.currentSortMode),
        "currentViewMode=" + modeText(state.currentViewMode),
        "currentPageTab=" + QString::number(state.currentPageTab),
        "currentField=" + QStringList(state.currentField.begin(), state.currentField.end()).join(u'|'),
        "activeMultiCategoryCount=" + QString::number(state.activeMultiCategoryCount),
        "activeMultiCategories=" + state.activeMultiCategories.join(u'|'),
    };
}

// Working copies that no settings file gives (the modes outside their enums),
// so that a copy a load must leave alone shows whether it was.
BrowserState untouchedState()
{
    BrowserState state;
    state.currentSortMode = static_cast<SortMode>(-1);
    state.currentViewMode = static_cast<ViewMode>('u');
    state.currentPageTab = -1;
    for (int group = 0; group < FieldGroupCount; ++group)
        state.currentField[static_cast<size_t>(group)] = QStringLiteral("untouched %1").arg(group);
    state.activeMultiCategoryCount = -1;
    state.activeMultiCategories = {QStringLiteral("untouched")};
    return state;
}

// The working copies after a load into `settings` that read the first `lines`
// lines, starting from untouchedState(): each copy follows its setting where
// its line was read, the several-category filter once all fixed lines were.
BrowserState expectedStart(const AppSettings &settings, int lines)
{
    BrowserState state = untouchedState();
    if (lines >= 1)
        state.currentSortMode = settings.sortMode;
    if (lines >= 2)
        state.currentViewMode = settings.viewMode;
    if (lines >= 3)
        state.currentPageTab = settings.pageTab;
    for (int group = 0; group < FieldGroupCount; ++group) {
        if (lines >= 4 + group)
            state.currentField[static_cast<size_t>(group)] = settings.defaultField(group);
    }
    if (lines >= SettingsFixedLines) {
        state.activeMultiCategoryCount = settings.multiCategoryCount;
        state.activeMultiCategories = settings.multiCategories;
    }
    return state;
}

// A load as the browser starts: the file into `settings`, then the working
// copies from what was read, over untouchedState().
struct Loaded
{
    AppSettings settings;
    SettingsRead read;
    BrowserState state = untouchedState();
};

Loaded load(const QString &path, AppSettings settings = {})
{
    Loaded got{std::move(settings), {}};
    got.read = got.settings.load(path);
    applyStartState(got.settings, got.read, got.state);
    return got;
}

// The one check of a load: the settings are `expected`, the first `lines`
// fixed lines were read, and the working copies follow exactly those.
void compareLoaded(const Loaded &got, const AppSettings &expected, int lines = SettingsFixedLines)
{
    QCOMPARE(describe(got.settings), describe(expected));
    QCOMPARE(got.read.lines, lines);
    QCOMPARE(describeStart(got.state), describeStart(expectedStart(expected, lines)));
}

// The settings of a hand-written file (below) in which every field differs
// from its default.
const QByteArray FullSingleFilter = "Company\nP\n4\nName\nBFax\nPager\nOther\nEmail3\nBirth\nCell\nEURO\n"
                                    "0\n200\n99\n0\n15652482\n9895935\n255\n65280\nFriends\n";

AppSettings fullSingleFilter()
{
    AppSettings s;
    s.sortMode = SortMode::Company;
    s.viewMode = ViewMode::Page;
    s.pageTab = 4;
    s.defaultCompNameField = "Name";
    s.defaultTelField = "BFax";
    s.defaultMobileField = "Pager";
    s.defaultAddressField = "Other";
    s.defaultWebField = "Email3";
    s.defaultMiscField = "Birth";
    s.listPhoneField = "Cell";
    s.dateStyle = "EURO";
    s.fontWeight = 200;
    s.listTabStop = 99;
    s.nameOrder = 0;
    s.listBackColour = rgb(130, 214, 238);
    s.viewBackColour = rgb(255, 255, 150);
    s.listTextColour = rgb(255, 0, 0);
    s.viewTextColour = rgb(0, 255, 0);
    s.categoryFilter = "Friends";
    return s;
}

const QByteArray FullMulti = "Name\nS\n2\nDefault\nAsst\nSat\nHome\nWeb\nSpouse\nHome\nUSA\n"
                             "2\n700\n92\n1\n16777215\n8421504\n0\n128\nBusiness\nPersonal\n";

AppSettings fullMulti()
{
    AppSettings s;
    s.sortMode = SortMode::Name;
    s.viewMode = ViewMode::Select;
    s.pageTab = 2;
    s.defaultCompNameField = "Default";
    s.defaultTelField = "Asst";
    s.defaultMobileField = "Sat";
    s.defaultAddressField = "Home";
    s.defaultWebField = "Web";
    s.defaultMiscField = "Spouse";
    s.listPhoneField = "Home";
    s.dateStyle = "USA";
    s.multiCategoryCount = 2;
    s.viewBackColour = rgb(128, 128, 128);
    s.viewTextColour = rgb(128, 0, 0);
    s.multiCategories = {"Business", "Personal"};
    s.categoryFilter = "MULTI";
    return s;
}

// The lines 1..19 that every hand-written variation below starts from.
const QByteArray DefaultHead = "Default\nS\n0\nComp\nBus\nCell\nDefault\nEmail1\nCat\nDefault\nUSA\n";
const QByteArray DefaultNumbersAfterCount = "700\n92\n1\n16777215\n16777215\n0\n0\n";

// A scoped limit on the size of files this process writes. Writes beyond it fail
// (the signal that would end the process is ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool isActive() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// Runs `work` in a child process and returns what it gave back; nothing when
// the child did not finish within `seconds` (it is then killed) or did not end
// normally. A load or save that waits for ever, or reads without end, so fails
// its test instead of hanging the run or eating the machine's memory.
std::optional<QByteArray> inChild(const std::function<QByteArray()> &work, int seconds = 30)
{
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(channel[0]);
#if !defined(__SANITIZE_ADDRESS__)
        // A reader that never stops would take memory without bound.
        const rlimit memory{rlim_t(4) << 30, rlim_t(4) << 30};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        const QByteArray result = work();
        const char *next = result.constData();
        qsizetype left = result.size();
        while (left > 0) {
            const ssize_t written = ::write(channel[1], next, static_cast<size_t>(left));
            if (written <= 0)
                ::_exit(2);
            next += written;
            left -= written;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray result;
    QDeadlineTimer deadline(seconds * 1000);
    bool ended = false;
    while (!ended && !deadline.hasExpired()) {
        pollfd ready{channel[0], POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000))) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got > 0)
            result.append(buffer, got);
        else if (got == 0 || errno != EINTR)
            ended = true;
    }
    ::close(channel[0]);
    if (!ended)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return result;
}

// Sets or clears the immutable flag of `path`; false where the file system or
// the process's rights do not allow it.
bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// What stands at the settings path before a load or save.
enum class AtPath { File, NamedPipe, LinkToZero, Folder };

// Puts `at` at the settings path of `root` (`bytes` for a file).
bool prepare(const TempDataRoot &root, AtPath at, const QByteArray &bytes = {})
{
    const QByteArray path = QFile::encodeName(root.root().settingsFile());
    if (!QDir().mkpath(root.root().documentsDir()))
        return false;
    switch (at) {
    case AtPath::File:
        root.writeFile(QStringLiteral("My Documents/Telvane.ini"), bytes);
        return true;
    case AtPath::NamedPipe:
        return ::mkfifo(path.constData(), 0600) == 0;
    case AtPath::LinkToZero:
        return ::symlink("/dev/zero", path.constData()) == 0;
    case AtPath::Folder:
        return ::mkdir(path.constData(), 0700) == 0;
    }
    return false;
}

// Why a save cannot go through, in the tests of failed saves.
enum class SaveTrouble { ReadOnlyFolder, DiskFull, ReadOnlyDisk, FolderAtPath, NamedPipeAtPath, LinkToPipeAtPath };

} // namespace

Q_DECLARE_METATYPE(AtPath)
Q_DECLARE_METATYPE(SaveTrouble)

class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    void noFileKeepsDefaults();
    void fullFileLoadsEveryField_data();
    void fullFileLoadsEveryField();
    void unknownDateStyleStopsAfterLineTen_data();
    void unknownDateStyleStopsAfterLineTen();
    void countTwoLoadsMultiFilter();
    void saveThenLoadRestoresEverything_data();
    void saveThenLoadRestoresEverything();
    void saveWritesTheCurrentViewMode();
    void saveWritesExactBytes_data();
    void saveWritesExactBytes();
    void unknownTextValuesKeepTheirDefault_data();
    void unknownTextValuesKeepTheirDefault();
    void longLineStaysOneValue_data();
    void longLineStaysOneValue();
    void fileEndingEarlyKeepsDefaultsForTheRest_data();
    void fileEndingEarlyKeepsDefaultsForTheRest();
    void unreadableNumberKeepsDefaultsForTheRest();
    void negativeCountReadsNothingMore_data();
    void negativeCountReadsNothingMore();
    void hugeCountReadsTheLinesThereAre_data();
    void hugeCountReadsTheLinesThereAre();
    void lineEncodings_data();
    void lineEncodings();
    void crlfAndByteOrderMarkReadTheSame_data();
    void crlfAndByteOrderMarkReadTheSame();
    void pageTabOutsideThePagesReadsAsZero_data();
    void pageTabOutsideThePagesReadsAsZero();
    void saveReplacesTheFileByRename();
    void saveCreatesTheDocumentsFolder();
    void saveIntoAFileAsFolderFails();
    void failedWriteLeavesTheOldFile();
    void lineBreaksInValuesCannotBreakTheLines_data();
    void lineBreaksInValuesCannotBreakTheLines();
    void specialAndOversizedFilesLoadSafely_data();
    void specialAndOversizedFilesLoadSafely();
    void multiFilterWithoutCategoriesReadsAsAll();
    void failedSaveSaysWhyAndKeepsTheOld_data();
    void failedSaveSaysWhyAndKeepsTheOld();
    void saveWritesThroughALinkToAFile();

private:
    // Writes `bytes` as the settings file of `root` and loads it into `settings`
    // as the browser starts (see load()).
    static Loaded loadBytes(const TempDataRoot &root, const QByteArray &bytes, AppSettings settings = {});
    // The file at `path`, saved from `settings`, has one line per value and
    // loads as `expected`.
    static void checkLayout(const QString &path, const AppSettings &settings, const AppSettings &expected);
};

Loaded TestAppSettings::loadBytes(const TempDataRoot &root, const QByteArray &bytes, AppSettings settings)
{
    root.writeFile(QStringLiteral("My Documents/Telvane.ini"), bytes);
    return load(root.root().settingsFile(), std::move(settings));
}

void TestAppSettings::noFileKeepsDefaults()
{
    TempDataRoot root;
    const Loaded got = load(root.root().settingsFile());

    // The defaults themselves, value by value.
    QCOMPARE(describe(got.settings),
             (QStringList{"sortMode=Default", "viewMode=S", "pageTab=0", "defaultCompNameField=Comp",
                          "defaultTelField=Bus", "defaultMobileField=Cell", "defaultAddressField=Default",
                          "defaultWebField=Email1", "defaultMiscField=Cat", "listPhoneField=Default", "dateStyle=USA",
                          "multiCategoryCount=0", "fontWeight=700", "listTabStop=92", "nameOrder=1",
                          "listBackColour=16777215", "viewBackColour=16777215", "listTextColour=0", "viewTextColour=0",
                          "multiCategories=", "categoryFilter=ALL"}));
    // Nothing was read, so every working copy stays as it was.
    compareLoaded(got, AppSettings{}, 0);
    // Loading creates nothing.
    QVERIFY(!QFileInfo::exists(root.root().settingsFile()));
    QVERIFY(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestAppSettings::fullFileLoadsEveryField_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<AppSettings>("expected");

    QTest::newRow("single category filter") << FullSingleFilter << fullSingleFilter();
    QTest::newRow("two categories") << FullMulti << fullMulti();
}

void TestAppSettings::fullFileLoadsEveryField()
{
    QFETCH(QByteArray, file);
    QFETCH(AppSettings, expected);

    TempDataRoot root;
    const Loaded got = loadBytes(root, file);
    compareLoaded(got, expected);
    QVERIFY(got.settings == expected);
}

void TestAppSettings::unknownDateStyleStopsAfterLineTen_data()
{
    QTest::addColumn<QByteArray>("dateStyle");

    QTest::newRow("UK") << QByteArray("UK");
    QTest::newRow("lower case usa") << QByteArray("usa");
    QTest::newRow("EURO with a trailing blank") << QByteArray("EURO ");
    QTest::newRow("empty line") << QByteArray("");
    QTest::newRow("a number") << QByteArray("2");
}

// Lines 1 to 10 load; the date style becomes "USA"; the numbers and the filter
// keep their defaults.
void TestAppSettings::unknownDateStyleStopsAfterLineTen()
{
    QFETCH(QByteArray, dateStyle);

    TempDataRoot root;
    const Loaded got = loadBytes(root, "Name\nP\n3\nAsst\nHome2\nCell2\nBus\nEmail2\nAnniv\nBus\n" + dateStyle
                                           + "\n2\n200\n99\n0\n1\n2\n3\n4\nFamily\nWork\n");

    AppSettings expected;
    expected.sortMode = SortMode::Name;
    expected.viewMode = ViewMode::Page;
    expected.pageTab = 3;
    expected.defaultCompNameField = "Asst";
    expected.defaultTelField = "Home2";
    expected.defaultMobileField = "Cell2";
    expected.defaultAddressField = "Bus";
    expected.defaultWebField = "Email2";
    expected.defaultMiscField = "Anniv";
    expected.listPhoneField = "Bus";
    // Line 11 counts as read; the several-category filter in force is not
    // touched.
    compareLoaded(got, expected, 11);
}

// The count 2 and two category lines give the filter "MULTI" with both; the
// line after them is not read as a filter.
void TestAppSettings::countTwoLoadsMultiFilter()
{
    TempDataRoot root;
    const Loaded got = loadBytes(root, DefaultHead + "2\n" + DefaultNumbersAfterCount + "Family\nWork\nALL\n");

    AppSettings expected;
    expected.categoryFilter = "MULTI";
    expected.multiCategoryCount = 2;
    expected.multiCategories = {"Family", "Work"};
    compareLoaded(got, expected);
}

void TestAppSettings::saveThenLoadRestoresEverything_data()
{
    QTest::addColumn<AppSettings>("settings");

    QTest::newRow("defaults") << AppSettings{};
    QTest::newRow("every field changed, one category") << fullSingleFilter();
    QTest::newRow("two categories") << fullMulti();

    AppSettings nonAscii = fullMulti();
    nonAscii.multiCategoryCount = 4;
    nonAscii.multiCategories = {QStringLiteral("Café"), QStringLiteral("Ærø"), QStringLiteral("東京"),
                                QStringLiteral("Zürich Büro")};
    QTest::newRow("non-ASCII categories") << nonAscii;

    AppSettings nonAsciiFilter;
    nonAsciiFilter.categoryFilter = QStringLiteral("Ærø");
    QTest::newRow("non-ASCII single filter") << nonAsciiFilter;

    // Only a mark at the start of the file is a byte order mark.
    AppSettings marks = fullMulti();
    marks.multiCategoryCount = 2;
    marks.multiCategories = {QStringLiteral("\uFEFF\uFEFFMarked"), QStringLiteral("\uFEFF")};
    QTest::newRow("categories starting with U+FEFF") << marks;
    AppSettings markedFilter;
    markedFilter.categoryFilter = QStringLiteral("\uFEFFHome");
    QTest::newRow("filter starting with U+FEFF") << markedFilter;

    AppSettings eighteen;
    eighteen.multiCategoryCount = 2;
    eighteen.multiCategories = {QStringLiteral("ABCDEFGHIJKLMNOPQR"), QStringLiteral("Short")};
    eighteen.categoryFilter = QStringLiteral("MULTI");
    QTest::newRow("18-character category") << eighteen;

    AppSettings longNames;
    longNames.multiCategoryCount = 3;
    longNames.multiCategories = {QStringLiteral("A category name well beyond eighteen characters"),
                                 QStringLiteral("Größere Kategorie mit Umlauten"), QStringLiteral("x")};
    longNames.categoryFilter = QStringLiteral("MULTI");
    QTest::newRow("long category names") << longNames;

    AppSettings longFilter;
    longFilter.categoryFilter = QStringLiteral("Nineteen characters");
    QTest::newRow("19-character filter") << longFilter;

    AppSettings colours = fullSingleFilter();
    colours.listBackColour = rgb(1, 2, 3);
    colours.viewBackColour = rgb(255, 255, 254);
    colours.listTextColour = rgb(0, 0, 255);
    colours.viewTextColour = rgb(146, 214, 239);
    colours.pageTab = 5;
    colours.nameOrder = 1;
    colours.sortMode = SortMode::Default;
    QTest::newRow("colours and page 5") << colours;

    AppSettings many;
    for (int i = 0; i < 250; ++i)
        many.multiCategories << QStringLiteral("Category %1").arg(i);
    many.multiCategoryCount = 250;
    many.categoryFilter = QStringLiteral("MULTI");
    QTest::newRow("250 categories") << many;

    AppSettings emptyName;
    emptyName.multiCategoryCount = 3;
    emptyName.multiCategories = {QStringLiteral("First"), QString(), QStringLiteral("Third")};
    emptyName.categoryFilter = QStringLiteral("MULTI");
    QTest::newRow("empty category in the middle") << emptyName;
}

void TestAppSettings::saveThenLoadRestoresEverything()
{
    QFETCH(AppSettings, settings);

    TempDataRoot root;
    const QString path = root.root().settingsFile();
    const Status status = settings.save(path, settings.viewMode);
    QVERIFY2(status.isOk(), qPrintable(status.message()));

    const Loaded got = load(path);
    compareLoaded(got, settings);
    QVERIFY(got.settings == settings);
}

// Line 2 holds the view mode in force, not the stored one.
void TestAppSettings::saveWritesTheCurrentViewMode()
{
    TempDataRoot root;
    const QString path = root.root().settingsFile();
    AppSettings settings;
    QVERIFY(settings.save(path, ViewMode::Page).isOk());
    QVERIFY(contentOf(path).startsWith("Default\nP\n0\n"));

    AppSettings expected;
    expected.viewMode = ViewMode::Page;
    compareLoaded(load(path), expected);
}

void TestAppSettings::saveWritesExactBytes_data()
{
    QTest::addColumn<AppSettings>("settings");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("defaults") << AppSettings{}
                              << QByteArray("Default\nS\n0\nComp\nBus\nCell\nDefault\nEmail1\nCat\nDefault\nUSA\n0\n700\n"
                                            "92\n1\n16777215\n16777215\n0\n0\nALL\n");
    QTest::newRow("single filter") << fullSingleFilter() << FullSingleFilter;
    QTest::newRow("two categories") << fullMulti() << FullMulti;

    AppSettings utf8;
    utf8.categoryFilter = QStringLiteral("Café");
    QTest::newRow("UTF-8 filter") << utf8 << DefaultHead + "0\n" + DefaultNumbersAfterCount + "Caf\xc3\xa9\n";
}

void TestAppSettings::saveWritesExactBytes()
{
    QFETCH(AppSettings, settings);
    QFETCH(QByteArray, bytes);

    TempDataRoot root;
    const QString path = root.root().settingsFile();
    QVERIFY(settings.save(path, settings.viewMode).isOk());
    QCOMPARE(contentOf(path), bytes);
}

void TestAppSettings::unknownTextValuesKeepTheirDefault_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("sort mode") << 1 << QByteArray("Surname");
    QTest::newRow("sort mode with a trailing blank") << 1 << QByteArray("Name ");
    QTest::newRow("empty sort mode") << 1 << QByteArray("");
    QTest::newRow("view mode") << 2 << QByteArray("X");
    QTest::newRow("CompName default") << 4 << QByteArray("Cell");
    QTest::newRow("Tel default Default") << 5 << QByteArray("Default");
    QTest::newRow("Mobile default") << 6 << QByteArray("cell");
    QTest::newRow("Address default") << 7 << QByteArray("Work");
    QTest::newRow("Web default empty") << 8 << QByteArray("");
    QTest::newRow("Misc default") << 9 << QByteArray("Web");
    QTest::newRow("list telephone") << 10 << QByteArray("Pager");
}

// A text the program does not know for a field (a damaged or hand-edited
// file) keeps that field's default; the lines after it load as usual. An
// unknown sort mode would otherwise leave the contact list empty.
void TestAppSettings::unknownTextValuesKeepTheirDefault()
{
    QFETCH(int, line);
    QFETCH(QByteArray, value);

    QList<QByteArray> lines = FullSingleFilter.split('\n');
    lines[line - 1] = value;
    TempDataRoot root;
    const Loaded got = loadBytes(root, lines.join('\n'));

    const AppSettings defaults;
    AppSettings expected = fullSingleFilter();
    switch (line) {
    case 1: expected.sortMode = defaults.sortMode; break;
    case 2: expected.viewMode = defaults.viewMode; break;
    case 10: expected.listPhoneField = defaults.listPhoneField; break;
    default: expected.defaultField(line - 4) = defaults.defaultField(line - 4); break;
    }
    // The line is read all the same: its working copy follows the kept value.
    compareLoaded(got, expected);
}

void TestAppSettings::longLineStaysOneValue_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<AppSettings>("expected");

    const QByteArray longText = "Abcdefghijklmnopqrstuvwxyz0123456789";

    // A long line 1 is not a sort mode; line 2 is still the view mode.
    QByteArray file = FullSingleFilter;
    file.replace(0, 7, longText);
    AppSettings expected = fullSingleFilter();
    expected.sortMode = SortMode::Default;
    QTest::newRow("line 1") << file << expected;

    file = FullSingleFilter;
    file.replace(file.indexOf("Other\n"), 5, longText);
    expected = fullSingleFilter();
    expected.defaultAddressField = "Default";
    QTest::newRow("line 7") << file << expected;

    file = FullSingleFilter;
    file.replace(file.indexOf("Friends\n"), 7, longText);
    expected = fullSingleFilter();
    expected.categoryFilter = QString::fromLatin1(longText);
    QTest::newRow("filter line") << file << expected;

    file = DefaultHead + "3\n" + DefaultNumbersAfterCount + "Eighteen character\nNineteen characters\n"
           + longText + "\nLast\n";
    expected = AppSettings{};
    expected.multiCategoryCount = 3;
    expected.multiCategories = {"Eighteen character", "Nineteen characters", QString::fromLatin1(longText)};
    expected.categoryFilter = "MULTI";
    QTest::newRow("categories") << file << expected;

    file = DefaultHead + "0\n" + DefaultNumbersAfterCount + QByteArray(100000, 'x') + "\n";
    expected = AppSettings{};
    expected.categoryFilter = QString(100000, u'x');
    QTest::newRow("a filter of 100000 characters") << file << expected;
}

void TestAppSettings::longLineStaysOneValue()
{
    QFETCH(QByteArray, file);
    QFETCH(AppSettings, expected);

    TempDataRoot root;
    compareLoaded(loadBytes(root, file), expected);
}

void TestAppSettings::fileEndingEarlyKeepsDefaultsForTheRest_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<AppSettings>("expected");
    QTest::addColumn<int>("linesRead");

    const QList<QByteArray> multiLines = FullMulti.split('\n'); // 21 lines, then an empty piece
    const QList<QByteArray> singleLines = FullSingleFilter.split('\n');

    // The settings after the first `lines` lines of a file.
    auto expectedAfter = [](const AppSettings &full, int lines) {
        AppSettings s;
        if (lines >= 1) s.sortMode = full.sortMode;
        if (lines >= 2) s.viewMode = full.viewMode;
        if (lines >= 3) s.pageTab = full.pageTab;
        for (int group = 0; group < FieldGroupCount; ++group) {
            if (lines >= 4 + group)
                s.defaultField(group) = full.defaultField(group);
        }
        if (lines >= 10) s.listPhoneField = full.listPhoneField;
        if (lines >= 11) s.dateStyle = full.dateStyle;
        if (lines >= 13) s.fontWeight = full.fontWeight;
        if (lines >= 14) s.listTabStop = full.listTabStop;
        if (lines >= 15) s.nameOrder = full.nameOrder;
        if (lines >= 16) s.listBackColour = full.listBackColour;
        if (lines >= 17) s.viewBackColour = full.viewBackColour;
        if (lines >= 18) s.listTextColour = full.listTextColour;
        if (lines >= 19) s.viewTextColour = full.viewTextColour;
        if (full.multiCategoryCount > 0) {
            // The count is only ever the number of categories actually read.
            s.multiCategories = full.multiCategories.mid(0, std::max(0, lines - 19));
            s.multiCategoryCount = static_cast<int>(s.multiCategories.size());
            if (s.multiCategoryCount > 0)
                s.categoryFilter = "MULTI";
        } else if (lines >= 20) {
            s.categoryFilter = full.categoryFilter;
        }
        return s;
    };

    for (int lines = 0; lines <= 21; ++lines) {
        const QByteArray head = multiLines.mid(0, lines).join('\n');
        const int read = std::min(lines, SettingsFixedLines);
        QTest::addRow("two categories, %d lines", lines) << (lines > 0 ? head + '\n' : QByteArray())
                                                         << expectedAfter(fullMulti(), lines) << read;
        if (lines > 0)
            QTest::addRow("two categories, %d lines, the last without a break", lines)
                << head << expectedAfter(fullMulti(), lines) << read;
    }
    for (int lines = 0; lines <= 20; ++lines) {
        QTest::addRow("single filter, %d lines", lines) << singleLines.mid(0, lines).join('\n')
                                                        << expectedAfter(fullSingleFilter(), lines)
                                                        << std::min(lines, SettingsFixedLines);
    }
}

// A file cut after any line loads what it holds and keeps the defaults for
// the rest; the working copies of the lines it lacks stay as they were.
void TestAppSettings::fileEndingEarlyKeepsDefaultsForTheRest()
{
    QFETCH(QByteArray, file);
    QFETCH(AppSettings, expected);
    QFETCH(int, linesRead);

    TempDataRoot root;
    compareLoaded(loadBytes(root, file), expected, linesRead);
}

// Where a number belongs and none stands, that value and everything after it
// keep their defaults: the file is no longer in step with its layout.
void TestAppSettings::unreadableNumberKeepsDefaultsForTheRest()
{
    TempDataRoot root;
    const Loaded got = loadBytes(
        root, "Name\nP\n2\nName\nBFax\nPager\nOther\nEmail3\nBirth\nCell\nEURO\n0\n200\nbold\n0\n1\n2\n3\n4\nWork\n");

    AppSettings expected = fullSingleFilter();
    expected.sortMode = SortMode::Name;
    expected.pageTab = 2;
    expected.listTabStop = AppSettings{}.listTabStop;
    expected.nameOrder = AppSettings{}.nameOrder;
    expected.listBackColour = White;
    expected.viewBackColour = White;
    expected.listTextColour = Black;
    expected.viewTextColour = Black;
    expected.categoryFilter = "ALL";
    compareLoaded(got, expected, 13);
}

void TestAppSettings::negativeCountReadsNothingMore_data()
{
    QTest::addColumn<QByteArray>("count");

    QTest::newRow("-1") << QByteArray("-1");
    QTest::newRow("-2") << QByteArray("-2");
    QTest::newRow("smallest int") << QByteArray("-2147483648");
    QTest::newRow("below int") << QByteArray("-99999999999");
}

// A negative count reads no categories and no filter line: the filter stays "ALL".
void TestAppSettings::negativeCountReadsNothingMore()
{
    QFETCH(QByteArray, count);

    TempDataRoot root;
    const Loaded got = loadBytes(root, DefaultHead + count + "\n200\n99\n0\n1\n2\n3\n4\nFamily\nWork\n");

    // No categories and the filter "ALL"; the numbers after the count are read
    // as usual.
    AppSettings expected;
    expected.fontWeight = 200;
    expected.listTabStop = 99;
    expected.nameOrder = 0;
    expected.listBackColour = 1;
    expected.viewBackColour = 2;
    expected.listTextColour = 3;
    expected.viewTextColour = 4;
    compareLoaded(got, expected);
}

void TestAppSettings::hugeCountReadsTheLinesThereAre_data()
{
    QTest::addColumn<QByteArray>("count");

    QTest::newRow("largest int") << QByteArray("2147483647");
    QTest::newRow("beyond int") << QByteArray("4294967299");
    QTest::newRow("100000") << QByteArray("100000");
    QTest::newRow("65536") << QByteArray("65536");
    QTest::newRow("2001") << QByteArray("2001");
    QTest::newRow("4") << QByteArray("4");
}

// A count larger than the lines that follow reads those lines; the count
// becomes the number of categories read.
void TestAppSettings::hugeCountReadsTheLinesThereAre()
{
    QFETCH(QByteArray, count);

    TempDataRoot root;
    const Loaded got = loadBytes(root, DefaultHead + count + "\n" + DefaultNumbersAfterCount + "One\nTwo\nThree\n");

    AppSettings expected;
    expected.multiCategoryCount = 3;
    expected.multiCategories = {"One", "Two", "Three"};
    expected.categoryFilter = "MULTI";
    compareLoaded(got, expected);
}

void TestAppSettings::lineEncodings_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("text");

    QTest::newRow("Latin-1 Café") << QByteArray("Caf\xe9") << QStringLiteral("Café");
    QTest::newRow("Latin-1 Ærø") << QByteArray("\xc6r\xf8") << QStringLiteral("Ærø");
    QTest::newRow("UTF-8 Café") << QByteArray("Caf\xc3\xa9") << QStringLiteral("Café");
    QTest::newRow("UTF-8 東京") << QByteArray("\xe6\x9d\xb1\xe4\xba\xac") << QStringLiteral("東京");
    QTest::newRow("cut UTF-8 sequence") << QByteArray("Tokyo \xe6\x9d") << QStringLiteral("Tokyo æ\u009D");
    QTest::newRow("plain ASCII") << QByteArray("Family") << QStringLiteral("Family");
}

// Each line reads as UTF-8 when it is valid UTF-8 and as Latin-1 otherwise;
// one line's encoding does not affect the next.
void TestAppSettings::lineEncodings()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, text);

    TempDataRoot root;
    const Loaded categories =
        loadBytes(root, DefaultHead + "3\n" + DefaultNumbersAfterCount + line + "\nCaf\xc3\xa9\n" + line + "\n");
    QCOMPARE(categories.settings.multiCategories, (QStringList{text, QStringLiteral("Café"), text}));

    const Loaded filter = loadBytes(root, DefaultHead + "0\n" + DefaultNumbersAfterCount + line + "\n");
    QCOMPARE(filter.settings.categoryFilter, text);
}

void TestAppSettings::crlfAndByteOrderMarkReadTheSame_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<AppSettings>("expected");

    QTest::newRow("single filter") << FullSingleFilter << fullSingleFilter();
    QTest::newRow("two categories") << FullMulti << fullMulti();
}

void TestAppSettings::crlfAndByteOrderMarkReadTheSame()
{
    QFETCH(QByteArray, file);
    QFETCH(AppSettings, expected);

    TempDataRoot root;
    QByteArray crlf = file;
    crlf.replace("\n", "\r\n");
    compareLoaded(loadBytes(root, crlf), expected);
    if (QTest::currentTestFailed())
        return;

    // So does a file that an editor saved with a UTF-8 byte order mark.
    compareLoaded(loadBytes(root, "\xef\xbb\xbf" + crlf), expected);
}

void TestAppSettings::pageTabOutsideThePagesReadsAsZero_data()
{
    QTest::addColumn<QByteArray>("pageTab");
    QTest::addColumn<int>("expected");

    QTest::newRow("5") << QByteArray("5") << 5;
    QTest::newRow("6") << QByteArray("6") << 0;
    QTest::newRow("-1") << QByteArray("-1") << 0;
    QTest::newRow("32767") << QByteArray("32767") << 0;
    QTest::newRow("65541, 5 in 16 bits") << QByteArray("65541") << 0;
    QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999") << 0;
}

void TestAppSettings::pageTabOutsideThePagesReadsAsZero()
{
    QFETCH(QByteArray, pageTab);
    QFETCH(int, expected);

    TempDataRoot root;
    AppSettings before;
    before.pageTab = 3;
    const Loaded got =
        loadBytes(root, "Name\nP\n" + pageTab + "\nName\nBFax\nPager\nOther\nEmail3\nBirth\nCell\nEURO\n0\n200\n", before);

    // The lines after it load as usual; the file ends after line 13.
    AppSettings loaded = fullSingleFilter();
    loaded.sortMode = SortMode::Name;
    loaded.pageTab = expected;
    loaded.listTabStop = before.listTabStop;
    loaded.nameOrder = before.nameOrder;
    loaded.listBackColour = before.listBackColour;
    loaded.viewBackColour = before.viewBackColour;
    loaded.listTextColour = before.listTextColour;
    loaded.viewTextColour = before.viewTextColour;
    loaded.categoryFilter = before.categoryFilter;
    compareLoaded(got, loaded, 13);
}

// The new file replaces the old one by rename: a second name for the old file
// still shows the old content, and no temporary file is left behind.
void TestAppSettings::saveReplacesTheFileByRename()
{
    TempDataRoot root;
    const QString path = root.root().settingsFile();
    const QByteArray old = FullMulti + QByteArray(500, 'z') + '\n';
    root.writeFile(QStringLiteral("My Documents/Telvane.ini"), old);
    const QString otherName = root.root().documentsDir() + QStringLiteral("/old-link");
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(otherName).constData()), 0);

    AppSettings settings;
    QVERIFY(settings.save(path, ViewMode::Select).isOk());
    QCOMPARE(contentOf(path), QByteArray("Default\nS\n0\nComp\nBus\nCell\nDefault\nEmail1\nCat\nDefault\nUSA\n0\n700\n92\n"
                                       "1\n16777215\n16777215\n0\n0\nALL\n"));
    QCOMPARE(contentOf(otherName), old);
    QCOMPARE(QDir(root.root().documentsDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             (QStringList{"Telvane.ini", "old-link"}));
}

void TestAppSettings::saveCreatesTheDocumentsFolder()
{
    TempDataRoot root;
    QVERIFY(!QFileInfo::exists(root.root().documentsDir()));
    QVERIFY(fullMulti().save(root.root().settingsFile(), ViewMode::Select).isOk());
    QCOMPARE(contentOf(root.root().settingsFile()), FullMulti);
}

// A settings path below a regular file cannot be written: the failure is
// reported and the file in the way is left alone.
void TestAppSettings::saveIntoAFileAsFolderFails()
{
    TempDataRoot root;
    root.writeFile(QStringLiteral("My Documents"), "not a folder\n");

    const Status status = AppSettings{}.save(root.root().settingsFile(), ViewMode::Select);
    QVERIFY(!status.isOk());
    QCOMPARE(status.code(), Status::Code::IoError);
    QVERIFY(!status.message().isEmpty());
    QCOMPARE(status.message(), QStringLiteral("The settings file \"%1\" could not be written. A folder in its path is a file.")
                                   .arg(root.root().settingsFile()));
    QCOMPARE(contentOf(root.path() + QStringLiteral("/My Documents")), QByteArray("not a folder\n"));
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"My Documents"});
}

// A write that fails half-way (here: the file size limit) is reported and leaves
// the old file whole, with no temporary file behind.
void TestAppSettings::failedWriteLeavesTheOldFile()
{
    TempDataRoot root;
    const QString path = root.root().settingsFile();
    root.writeFile(QStringLiteral("My Documents/Telvane.ini"), FullMulti);

    Status status;
    {
        FileSizeLimit limit(16);
        if (!limit.isActive())
            QSKIP("the file size limit cannot be set here");
        status = fullSingleFilter().save(path, ViewMode::Page);
    }
    QVERIFY(!status.isOk());
    QCOMPARE(status.code(), Status::Code::IoError);
    QCOMPARE(status.message(), QStringLiteral("The settings file \"%1\" could not be written. The file is too large.").arg(path));
    QCOMPARE(contentOf(path), FullMulti);
    QCOMPARE(QDir(root.root().documentsDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"Telvane.ini"});
}

void TestAppSettings::lineBreaksInValuesCannotBreakTheLines_data()
{
    QTest::addColumn<AppSettings>("settings");
    QTest::addColumn<AppSettings>("expected");

    AppSettings multi = fullMulti();
    multi.multiCategoryCount = 3;
    multi.multiCategories = {"Line\nBreak", "Carriage\rReturn", "Both\r\nKinds"};
    AppSettings multiRead = multi;
    multiRead.multiCategories = {"Line Break", "Carriage Return", "Both  Kinds"};
    QTest::newRow("categories") << multi << multiRead;

    AppSettings filter;
    filter.categoryFilter = "Two\nLines";
    AppSettings filterRead;
    filterRead.categoryFilter = "Two Lines";
    QTest::newRow("filter") << filter << filterRead;

    AppSettings texts = fullSingleFilter();
    texts.dateStyle = "USA\n2";
    texts.defaultTelField = "\n";
    AppSettings textsRead = fullSingleFilter();
    textsRead.dateStyle = "USA";
    textsRead.defaultTelField = "Bus";
    // A date style that is not "USA" or "EURO" ends the reading.
    textsRead.fontWeight = 700;
    textsRead.listTabStop = 92;
    textsRead.nameOrder = 1;
    textsRead.listBackColour = White;
    textsRead.viewBackColour = White;
    textsRead.listTextColour = Black;
    textsRead.viewTextColour = Black;
    textsRead.categoryFilter = "ALL";
    QTest::newRow("texts of the first lines") << texts << textsRead;
}

// Every value stays on its own line: the file keeps its layout and the lines
// after a value with a line break load as written.
void TestAppSettings::lineBreaksInValuesCannotBreakTheLines()
{
    QFETCH(AppSettings, settings);
    QFETCH(AppSettings, expected);

    TempDataRoot root;
    const QString path = root.root().settingsFile();
    QVERIFY(settings.save(path, settings.viewMode).isOk());
    checkLayout(path, settings, expected);
    if (QTest::currentTestFailed())
        return;

    // A view mode outside ViewMode is written as Select View's 'S'.
    QVERIFY(settings.save(path, static_cast<ViewMode>('\n')).isOk());
    expected.viewMode = ViewMode::Select;
    checkLayout(path, settings, expected);
}

void TestAppSettings::checkLayout(const QString &path, const AppSettings &settings, const AppSettings &expected)
{
    const QByteArray bytes = contentOf(path);
    QCOMPARE(bytes.count('\n'), 19 + std::max(1, settings.multiCategoryCount));
    QCOMPARE(bytes.count('\r'), 0);

    QCOMPARE(describe(load(path).settings), describe(expected));
}

void TestAppSettings::specialAndOversizedFilesLoadSafely_data()
{
    QTest::addColumn<AtPath>("at");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<AppSettings>("expected");
    // A file is read up to its categories or filter; nothing else is read.

    // Nothing that is not a regular file is read or waited on.
    QTest::newRow("named pipe") << AtPath::NamedPipe << QByteArray() << AppSettings{};
    QTest::newRow("link to /dev/zero") << AtPath::LinkToZero << QByteArray() << AppSettings{};
    QTest::newRow("folder") << AtPath::Folder << QByteArray() << AppSettings{};

    // A file beyond the bound reads its whole lines within it; the line the
    // bound cuts is not a value.
    const QByteArray head = FullSingleFilter.left(FullSingleFilter.indexOf("Friends\n"));
    const qsizetype fits = SettingsFileMaxBytes - head.size() - 1;
    AppSettings whole = fullSingleFilter();
    whole.categoryFilter = QString(fits, u'f');
    QTest::newRow("filter line ending at the bound") << AtPath::File << head + QByteArray(fits, 'f') + '\n' << whole;
    AppSettings cut = fullSingleFilter();
    cut.categoryFilter = QStringLiteral("ALL");
    QTest::newRow("filter line ending one byte beyond") << AtPath::File << head + QByteArray(fits + 1, 'f') + '\n'
                                                        << cut;
    QTest::newRow("filter line without end") << AtPath::File << head + QByteArray(SettingsFileMaxBytes * 4, 'f')
                                             << cut;

    QByteArray many = DefaultHead + "100000\n" + DefaultNumbersAfterCount;
    AppSettings manyRead;
    manyRead.categoryFilter = QStringLiteral("MULTI");
    for (int i = 0; i < 100000; ++i) {
        const QByteArray line = QByteArray("Category ") + QByteArray::number(i).rightJustified(6, '0') + '\n';
        if (many.size() + line.size() <= SettingsFileMaxBytes)
            manyRead.multiCategories << QString::fromLatin1(line.chopped(1));
        many += line;
    }
    manyRead.multiCategoryCount = static_cast<int>(manyRead.multiCategories.size());
    QTest::newRow("categories beyond the bound") << AtPath::File << many << manyRead;

    // A filter of several categories with none to filter by lists everyone.
    QTest::newRow("MULTI filter, count 0") << AtPath::File << DefaultHead + "0\n" + DefaultNumbersAfterCount + "MULTI\n"
                                           << AppSettings{};
}

// A settings path holding a named pipe, a device or a folder reads as a missing
// file, at once; a file beyond the size bound reads its whole lines within it.
// Each load runs in a child process, so one that blocks or reads without end
// fails here instead of hanging.
void TestAppSettings::specialAndOversizedFilesLoadSafely()
{
    QFETCH(AtPath, at);
    QFETCH(QByteArray, file);
    QFETCH(AppSettings, expected);

    TempDataRoot root;
    QVERIFY(prepare(root, at, file));
    const QString path = root.root().settingsFile();
    const QByteArray before = fingerprint(path);

    const std::optional<QByteArray> loaded = inChild([&path] {
        const Loaded got = load(path);
        return (describe(got.settings) + describeStart(got.state) << QString::number(got.read.lines))
            .join(u'\n')
            .toUtf8();
    });
    QVERIFY2(loaded, "the load did not finish");
    const int linesRead = at == AtPath::File ? SettingsFixedLines : 0;
    QCOMPARE(QString::fromUtf8(*loaded).split(u'\n'),
             describe(expected) + describeStart(expectedStart(expected, linesRead)) << QString::number(linesRead));
    // Loading changes nothing at the path.
    QCOMPARE(fingerprint(path), before);
}

// Settings that held a several-category filter, loaded from a file whose
// category lines are missing, end up filtering by nothing rather than by
// "MULTI" without categories.
void TestAppSettings::multiFilterWithoutCategoriesReadsAsAll()
{
    TempDataRoot root;
    const Loaded got = loadBytes(root, DefaultHead + "2\n" + DefaultNumbersAfterCount, fullMulti());
    // Every other line holds its default too.
    compareLoaded(got, AppSettings{});
}

void TestAppSettings::failedSaveSaysWhyAndKeepsTheOld_data()
{
    QTest::addColumn<SaveTrouble>("trouble");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("entries");

    const QStringList settingsOnly{QStringLiteral("Telvane.ini")};
    QTest::newRow("read-only folder") << SaveTrouble::ReadOnlyFolder << "Permission denied" << settingsOnly;
    QTest::newRow("disk full") << SaveTrouble::DiskFull << "The disk is full"
                               << QStringList{QStringLiteral("Telvane.ini"), QStringLiteral("filler")};
    QTest::newRow("read-only disk") << SaveTrouble::ReadOnlyDisk << "Permission denied: the disk is read-only"
                                    << settingsOnly;
    QTest::newRow("folder at the path") << SaveTrouble::FolderAtPath << "It is a folder" << settingsOnly;
    QTest::newRow("named pipe at the path") << SaveTrouble::NamedPipeAtPath << "It is not a regular file" << settingsOnly;
    // The link leads to a named pipe of the test's own: were a save ever to
    // replace what a link leads to again, a link to a device would cost the
    // machine that device.
    QTest::newRow("link to a named pipe at the path") << SaveTrouble::LinkToPipeAtPath << "It is not a regular file"
                                                      << settingsOnly;
}

// A save that cannot go through says why, with the file's path, and leaves
// what was at the path as it was, with no temporary file behind. Each save runs
// in a child process: the disks are mounted for it alone, and a save that
// blocks on a named pipe fails instead of hanging.
void TestAppSettings::failedSaveSaysWhyAndKeepsTheOld()
{
    QFETCH(SaveTrouble, trouble);
    QFETCH(QString, reason);
    QFETCH(QStringList, entries);

    TempDataRoot root;
    const QString path = root.root().settingsFile();
    const QString documents = root.root().documentsDir();
    switch (trouble) {
    case SaveTrouble::ReadOnlyFolder: QVERIFY(prepare(root, AtPath::File, FullMulti)); break;
    case SaveTrouble::DiskFull:
    case SaveTrouble::ReadOnlyDisk: QVERIFY(QDir().mkpath(documents)); break;
    case SaveTrouble::FolderAtPath: QVERIFY(prepare(root, AtPath::Folder)); break;
    case SaveTrouble::NamedPipeAtPath: QVERIFY(prepare(root, AtPath::NamedPipe)); break;
    case SaveTrouble::LinkToPipeAtPath:
        QVERIFY(QDir().mkpath(documents));
        QVERIFY(::mkfifo(QFile::encodeName(root.path() + QStringLiteral("/pipe")).constData(), 0600) == 0);
        QVERIFY(QFile::link(root.path() + QStringLiteral("/pipe"), path));
        break;
    }

    const std::optional<QByteArray> report = inChild([&]() -> QByteArray {
        std::optional<Tmpfs> disk;
        switch (trouble) {
        case SaveTrouble::ReadOnlyFolder:
            // Permissions do not stop the superuser; the immutable flag does.
            if (!setImmutable(documents, true)) {
                if (::geteuid() == 0)
                    return "skip: the folder cannot be made immutable here";
                ::chmod(QFile::encodeName(documents).constData(), 0555);
            }
            break;
        case SaveTrouble::DiskFull:
        case SaveTrouble::ReadOnlyDisk: {
            if (!enterOwnMountNamespace() || !disk.emplace(64, documents).isMounted())
                return "skip: a small disk cannot be mounted here";
            QFile old(path);
            if (!old.open(QIODevice::WriteOnly) || old.write(FullMulti) != FullMulti.size())
                return "the old file could not be written";
            old.close();
            if (trouble == SaveTrouble::DiskFull)
                disk->fill();
            else if (!disk->remountReadOnly())
                return "skip: the small disk cannot be made read-only here";
            break;
        }
        default:
            break;
        }
        const QByteArray before = fingerprint(path);
        const Status status = fullSingleFilter().save(path, ViewMode::Page);
        const QByteArray after = fingerprint(path);
        const QStringList left = QDir(documents).entryList(
            QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        if (trouble == SaveTrouble::ReadOnlyFolder) {
            setImmutable(documents, false);
            ::chmod(QFile::encodeName(documents).constData(), 0755);
        }
        return (status.isOk() ? QByteArray("saved") : status.message().toUtf8()) + '\n'
               + (after == before ? "kept" : "changed") + '\n' + left.join(u'|').toUtf8();
    });
    if (trouble == SaveTrouble::ReadOnlyFolder) {
        // Also when the child was stopped half-way, so the folder can be removed.
        setImmutable(documents, false);
        ::chmod(QFile::encodeName(documents).constData(), 0755);
    }
    QVERIFY2(report, "the save did not finish");
    if (report->startsWith("skip: "))
        QSKIP(report->mid(6).constData());
    const QStringList lines = QString::fromUtf8(*report).split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("The settings file \"%1\" could not be written. %2.").arg(path, reason));
    QCOMPARE(lines.at(1), QStringLiteral("kept"));
    QCOMPARE(lines.at(2), entries.join(u'|'));
}

// A settings path that is a link to a regular file elsewhere: the file it leads
// to gets the new settings, and the link stays.
void TestAppSettings::saveWritesThroughALinkToAFile()
{
    TempDataRoot root;
    root.writeFile(QStringLiteral("elsewhere/Telvane.ini"), FullMulti);
    const QString target = root.path() + QStringLiteral("/elsewhere/Telvane.ini");
    const QString path = root.root().settingsFile();
    QVERIFY(QDir().mkpath(root.root().documentsDir()));
    QVERIFY(QFile::link(target, path));

    QVERIFY(fullSingleFilter().save(path, ViewMode::Page).isOk());
    QCOMPARE(fingerprint(path), "link to " + QFile::encodeName(target));
    QCOMPARE(contentOf(target), FullSingleFilter);
    QCOMPARE(QDir(root.path() + QStringLiteral("/elsewhere")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"Telvane.ini"});
}

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
