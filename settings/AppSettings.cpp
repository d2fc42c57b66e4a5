#include "settings/AppSettings.h"

#include "data/FieldCatalogue.h"
#include "device/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace {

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
    QByteArray bytes;
    bool more = false;
    if (!device::readFileStart(path, SettingsFileMaxBytes, bytes, more))
        return read;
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

namespace {

Status saveFailure(const QString &path, Status::Code code, const QString &reason)
{
    return Status::error(code, QStringLiteral("The settings file \"%1\" could not be written. %2.").arg(path, reason));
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
        return saveFailure(path, device::fileErrorCode(error), device::fileErrorReason(error));
    QString reason;
    if (Status status = device::writeFileAtomically(path, out, device::Existing::Replace, &reason); !status)
        return saveFailure(path, status.code(), reason);
    return Status::ok();
}
