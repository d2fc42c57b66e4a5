#include "settings/AppSettings.h"

#include "data/FieldCatalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a file descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closes now; the error number of a failed close, else 0.
    int close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd;
};

// The first `limit` bytes of the regular file at `path` and whether more
// followed; nothing when there is no regular file there or it cannot be read.
// The kind of file is decided on the open descriptor, and the open itself
// never waits nor takes a terminal: a named pipe or a device is never read.
std::optional<std::pair<QByteArray, bool>> readRegularFile(const QString &path, qsizetype limit)
{
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat status{};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;

    // One byte past the bound tells whether the file goes on. The buffer starts
    // at the size the file has now (one byte more, to see it grow) and grows
    // only if the file does, up to that byte.
    const qsizetype fileSize = status.st_size > 0 ? static_cast<qsizetype>(status.st_size) : 0;
    QByteArray bytes(std::min(fileSize, limit) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > limit)
                break;
            bytes.resize(std::min(bytes.size() * 2, limit + 1));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += got;
    }
    const bool more = filled > limit;
    bytes.truncate(std::min(filled, limit));
    return std::make_pair(bytes, more);
}

// Reads the settings file line by line: every value fills one whole line, so a
// long value never spills into the values after it.
class LineReader
{
public:
    // A UTF-8 byte order mark at the start of the file (some editors write
    // one) is skipped; a U+FEFF anywhere else is part of its value.
    explicit LineReader(QByteArray bytes) : m_bytes(std::move(bytes)), m_pos(m_bytes.startsWith("\xef\xbb\xbf") ? 3 : 0) {}

    // The next line without its line break (a trailing carriage return is
    // dropped too); nothing at the end of the file.
    std::optional<QString> text()
    {
        if (m_pos >= m_bytes.size())
            return std::nullopt;
        qsizetype end = m_bytes.indexOf('\n', m_pos);
        const qsizetype next = end < 0 ? m_bytes.size() : end + 1;
        if (end < 0)
            end = m_bytes.size();
        QByteArray line = m_bytes.mid(m_pos, end - m_pos);
        m_pos = next;
        if (line.endsWith('\r'))
            line.chop(1);
        return decode(line);
    }

    // The first character of the next line; nothing when the file ends or the
    // line is empty.
    std::optional<char> character()
    {
        const auto line = text();
        if (!line || line->isEmpty() || line->at(0).unicode() > 0x7F)
            return std::nullopt;
        return line->at(0).toLatin1();
    }

    // The decimal number at the start of the next line (after any blanks);
    // nothing when the file ends or the line holds no number.
    std::optional<long long> number()
    {
        const auto line = text();
        if (!line)
            return std::nullopt;
        const QString trimmed = line->trimmed();
        qsizetype digitsEnd = 0;
        if (digitsEnd < trimmed.size() && (trimmed.at(0) == u'-' || trimmed.at(0) == u'+'))
            ++digitsEnd;
        const qsizetype digitsStart = digitsEnd;
        while (digitsEnd < trimmed.size() && trimmed.at(digitsEnd).isDigit() && trimmed.at(digitsEnd).unicode() < 0x80)
            ++digitsEnd;
        if (digitsEnd == digitsStart)
            return std::nullopt;
        bool ok = false;
        const long long value = trimmed.left(digitsEnd).toLongLong(&ok);
        if (ok)
            return value;
        // Too many digits for 64 bits: still a number, just far out of range.
        return trimmed.at(0) == u'-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    }

private:
    static QString decode(const QByteArray &line)
    {
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString decoded = utf8(line);
        if (utf8.hasError())
            return QString::fromLatin1(line);
        return decoded;
    }

    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

// A 16-bit setting read from a wider number keeps the low 16 bits, as the
// handheld's 16-bit fields do.
int toShort(long long value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

// The modes as the file stores them: each sort mode by its name, each view
// mode by its letter (the value of its enumerator).
struct SortModeName
{
    SortMode mode;
    const char *name;
};
constexpr SortModeName SortModeNames[] = {
    {SortMode::Default, "Default"}, {SortMode::Company, "Company"}, {SortMode::Name, "Name"}};
constexpr ViewMode ViewModes[] = {ViewMode::Select, ViewMode::Page};

// The sort mode a line names; nothing for a name the program does not know.
std::optional<SortMode> sortModeNamed(const QString &text)
{
    for (const SortModeName &entry : SortModeNames) {
        if (text == QLatin1StringView(entry.name))
            return entry.mode;
    }
    return std::nullopt;
}

// The name of `mode`; "Default" for a value outside SortMode.
QByteArray sortModeName(SortMode mode)
{
    for (const SortModeName &entry : SortModeNames) {
        if (entry.mode == mode)
            return entry.name;
    }
    return SortModeNames[0].name;
}

// The view mode a line's letter stands for; nothing for another letter.
std::optional<ViewMode> viewModeOfLetter(char letter)
{
    for (ViewMode mode : ViewModes) {
        if (letter == static_cast<char>(mode))
            return mode;
    }
    return std::nullopt;
}

// The letter of `mode`: any view mode but Page View starts in Select View, so
// a value outside ViewMode is written as Select View's, keeping line 2 a single
// known character.
char viewModeLetter(ViewMode mode)
{
    return static_cast<char>(mode == ViewMode::Page ? ViewMode::Page : ViewMode::Select);
}

bool isListPhoneField(const QString &text)
{
    return text == QLatin1String("Default") || text == QLatin1String("Home") || text == QLatin1String("Bus")
           || text == QLatin1String("Cell");
}

// One settings value must fill one line: line breaks inside a value would shift
// every line after it.
QByteArray lineOf(const QString &value)
{
    QString clean = value;
    clean.replace(u'\n', u' ').replace(u'\r', u' ');
    return clean.toUtf8() + '\n';
}

} // namespace

QString &AppSettings::defaultField(int group)
{
    return const_cast<QString &>(static_cast<const AppSettings *>(this)->defaultField(group));
}

const QString &AppSettings::defaultField(int group) const
{
    switch (static_cast<FieldGroup>(group)) {
    case FieldGroup::CompName: return defaultCompNameField;
    case FieldGroup::Tel: return defaultTelField;
    case FieldGroup::Mobile: return defaultMobileField;
    case FieldGroup::Address: return defaultAddressField;
    case FieldGroup::Web: return defaultWebField;
    case FieldGroup::Misc: break;
    }
    return defaultMiscField;
}

SettingsRead AppSettings::load(const QString &path)
{
    SettingsRead read;
    auto file = readRegularFile(path, SettingsFileMaxBytes);
    if (!file)
        return read;
    auto &[bytes, more] = *file;
    // Cut by the bound: only the whole lines before the cut are read.
    if (more)
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    LineReader in(std::move(bytes));

    // Each value is checked against what the program knows; a value it does not
    // know (a damaged or hand-edited line) keeps the field as it was, and the
    // lines after it are read as usual.
    const auto sort = in.text();
    if (!sort)
        return read;
    if (const std::optional<SortMode> mode = sortModeNamed(*sort))
        sortMode = *mode;
    ++read.lines;

    const auto view = in.character();
    if (!view)
        return read;
    if (const std::optional<ViewMode> mode = viewModeOfLetter(*view))
        viewMode = *mode;
    ++read.lines;

    const auto page = in.number();
    if (!page)
        return read;
    // A page tab outside the six pages would select no page at all.
    pageTab = *page >= 0 && *page < FieldGroupCount ? static_cast<int>(*page) : 0;
    ++read.lines;

    for (int group = 0; group < FieldGroupCount; ++group) {
        const auto field = in.text();
        if (!field)
            return read;
        if (isValidDefaultField(static_cast<FieldGroup>(group), *field))
            defaultField(group) = *field;
        ++read.lines;
    }

    const auto phone = in.text();
    if (!phone)
        return read;
    if (isListPhoneField(*phone))
        listPhoneField = *phone;
    ++read.lines;

    const auto style = in.text();
    if (!style)
        return read;
    ++read.lines;
    if (*style != QLatin1String("USA") && *style != QLatin1String("EURO")) {
        dateStyle = QStringLiteral("USA");
        return read;
    }
    dateStyle = *style;

    // The numbers are taken one by one, so a file that ends among them keeps
    // those it holds. The category count is only ever set below, to the number
    // of categories actually read.
    const auto count = in.number();
    if (!count)
        return read;
    ++read.lines;
    int *const shorts[] = {&fontWeight, &listTabStop};
    for (int *field : shorts) {
        const auto value = in.number();
        if (!value)
            return read;
        *field = toShort(*value);
        ++read.lines;
    }
    const auto order = in.number();
    if (!order)
        return read;
    nameOrder = static_cast<int>(*order);
    ++read.lines;
    ColorRef *const colours[] = {&listBackColour, &viewBackColour, &listTextColour, &viewTextColour};
    for (ColorRef *colour : colours) {
        const auto value = in.number();
        if (!value)
            return read;
        *colour = static_cast<ColorRef>(*value);
        ++read.lines;
    }
    Q_ASSERT(read.hasCategories());

    // The count can never exceed the lines that follow it; a negative count
    // reads no categories and no filter line either.
    QStringList categories;
    while (categories.size() < *count) {
        const auto name = in.text();
        if (!name)
            break;
        categories.append(*name);
    }
    multiCategoryCount = static_cast<int>(categories.size());
    multiCategories = categories;
    if (!categories.isEmpty()) {
        categoryFilter = QStringLiteral("MULTI");
    } else if (*count == 0) {
        if (const auto filter = in.text())
            categoryFilter = *filter;
    }
    // "MULTI" with no categories would open the several-category dialog when
    // the browser starts; without categories there is nothing to filter by.
    if (categories.isEmpty() && categoryFilter == QLatin1String("MULTI"))
        categoryFilter = QStringLiteral("ALL");
    return read;
}

QString fileErrorReason(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("The disk is full");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permission denied");
    case EROFS:
        return QStringLiteral("Permission denied: the disk is read-only");
    case EFBIG:
        return QStringLiteral("The file is too large");
    case ENOTDIR:
        return QStringLiteral("A folder in its path is a file");
    case EISDIR:
        return QStringLiteral("It is a folder");
    case ENAMETOOLONG:
        return QStringLiteral("Its name is too long");
    case EIO:
        return QStringLiteral("The disk could not be read or written");
    default:
        return qt_error_string(errorNumber);
    }
}

namespace {

Status saveFailure(const QString &path, const QString &reason)
{
    return Status::ioError(QStringLiteral("The settings file \"%1\" could not be written. %2.").arg(path, reason));
}

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// Makes `folder` (an absolute path) and the folders above it that are missing;
// the error number of the first step that fails, else 0.
int makeFolders(const QString &folder)
{
    struct stat status{};
    if (::stat(encoded(folder).constData(), &status) == 0)
        return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const QString parent = QFileInfo(folder).path();
    if (parent != folder) {
        if (const int error = makeFolders(parent))
            return error;
    }
    if (::mkdir(encoded(folder).constData(), 0777) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

// Writes all of `bytes` to `fd`; the error number of a failed write, else 0.
int writeAll(int fd, const QByteArray &bytes)
{
    const char *next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return ENOSPC;
        next += written;
        left -= written;
    }
    return 0;
}

// Replaces the regular file `target` (or makes it) with `bytes`: a new file
// beside it, written, flushed and renamed over it. `mode` is the new file's
// permission bits, or -1 for the usual ones of a new file. On failure the new
// file is removed and the error number returned; else 0.
int replaceFile(const QString &target, const QByteArray &bytes, int mode)
{
    QString temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target + QStringLiteral(".new-") + QString::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(encoded(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    Descriptor file(fd);
    int error = 0;
    if (mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0)
        error = errno;
    if (!error)
        error = writeAll(fd, bytes);
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (const int closeError = file.close(); !error)
        error = closeError;
    if (!error && ::rename(encoded(temporary).constData(), encoded(target).constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(encoded(temporary).constData());
        return error;
    }
    // The rename itself reaches the disk with the folder; a folder that cannot
    // be flushed leaves the file written all the same.
    const Descriptor folder(
        ::open(encoded(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
    return 0;
}

} // namespace

Status AppSettings::save(const QString &path, ViewMode currentViewMode) const
{
    QByteArray out;
    out += sortModeName(sortMode) + '\n';
    out += QByteArray(1, viewModeLetter(currentViewMode)) + '\n';
    out += QByteArray::number(pageTab) + '\n';
    for (int group = 0; group < FieldGroupCount; ++group)
        out += lineOf(defaultField(group));
    out += lineOf(listPhoneField);
    out += lineOf(dateStyle);
    const int count = std::clamp(multiCategoryCount, 0, static_cast<int>(multiCategories.size()));
    for (long long value : {static_cast<long long>(count), static_cast<long long>(fontWeight),
                            static_cast<long long>(listTabStop), static_cast<long long>(nameOrder),
                            static_cast<long long>(static_cast<std::int32_t>(listBackColour)),
                            static_cast<long long>(static_cast<std::int32_t>(viewBackColour)),
                            static_cast<long long>(static_cast<std::int32_t>(listTextColour)),
                            static_cast<long long>(static_cast<std::int32_t>(viewTextColour))})
        out += QByteArray::number(value) + '\n';
    if (count > 0) {
        for (int i = 0; i < count; ++i)
            out += lineOf(multiCategories.at(i));
    } else {
        out += lineOf(categoryFilter);
    }

    if (const int error = makeFolders(QFileInfo(path).absolutePath()))
        return saveFailure(path, fileErrorReason(error));

    // What is there now decides what is replaced: a regular file (through any
    // links to it) keeps its permissions; anything else is left alone.
    QString target = path;
    int mode = -1;
    struct stat status{};
    if (::stat(encoded(path).constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return saveFailure(path, fileErrorReason(EISDIR));
        if (!S_ISREG(status.st_mode))
            return saveFailure(path, QStringLiteral("It is not a regular file"));
        target = QFileInfo(path).canonicalFilePath();
        mode = static_cast<int>(status.st_mode & 07777);
    } else if (errno != ENOENT) {
        return saveFailure(path, fileErrorReason(errno));
    }
    if (target.isEmpty())
        return saveFailure(path, fileErrorReason(ENOENT));
    if (const int error = replaceFile(target, out, mode))
        return saveFailure(path, fileErrorReason(error));
    return Status::ok();
}
