#include "device/Launcher.h"

#include <QChar>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringView>

namespace {

// True when the text holds whitespace, a control or format character, or a
// surrogate that is not half of a pair.
bool hasUnsafeCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(code)) {
            return true;
        }
        const QChar::Category category = QChar::category(code);
        if (QChar::isSpace(code) || category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// "http:", "https:" or "ftp:" in any letter case, then "//" and a non-empty
// host: the authority (up to "/", "?" or "#"), after any "user@" part, neither
// empty nor beginning with the ":" of a port.
bool isWebAddress(QStringView text)
{
    static constexpr QStringView Schemes[] = {u"http://", u"https://", u"ftp://"};
    for (QStringView scheme : Schemes) {
        if (!text.startsWith(scheme, Qt::CaseInsensitive))
            continue;
        QStringView authority = text.mid(scheme.size());
        for (qsizetype i = 0; i < authority.size(); ++i) {
            if (authority[i] == u'/' || authority[i] == u'?' || authority[i] == u'#') {
                authority = authority.first(i);
                break;
            }
        }
        const QStringView host = authority.mid(authority.lastIndexOf(u'@') + 1);
        return !host.isEmpty() && !host.startsWith(u':');
    }
    return false;
}

// A host name of letters, digits, "." and "-" not beginning with "-" or ".",
// optionally ":" and one or more digits, and then nothing or a text beginning
// with "/", "?" or "#".
bool isBareHost(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i].isLetter() || isAsciiDigit(text[i]) || text[i] == u'.' || text[i] == u'-'))
        ++i;
    if (i == 0 || text[0] == u'-' || text[0] == u'.')
        return false;
    if (i < text.size() && text[i] == u':') {
        const qsizetype portStart = ++i;
        while (i < text.size() && isAsciiDigit(text[i]))
            ++i;
        if (i == portStart)
            return false;
    }
    return i == text.size() || text[i] == u'/' || text[i] == u'?' || text[i] == u'#';
}

} // namespace

LaunchPrograms LaunchPrograms::fromEnvironment()
{
    LaunchPrograms programs;
    programs.mail = qEnvironmentVariable("TELVANE_MAIL_PROGRAM");
    if (programs.mail.isEmpty()) {
        const QString helper = QStringLiteral("telvane-mail");
        programs.mail = QCoreApplication::instance()
                            ? QDir(QCoreApplication::applicationDirPath()).filePath(helper)
                            : helper;
    }
    programs.web = qEnvironmentVariable("TELVANE_WEB_PROGRAM");
    if (programs.web.isEmpty())
        programs.web = QStringLiteral("xdg-open");
    return programs;
}

std::optional<LaunchCommand> mailCommand(const QString &address, const LaunchPrograms &programs)
{
    if (address.isEmpty())
        return std::nullopt;
    return LaunchCommand{programs.mail, {QStringLiteral("-to"), address}};
}

std::optional<LaunchCommand> webCommand(const QString &field, const LaunchPrograms &programs)
{
    // Blanks around an address typed into the field are not part of it; what
    // is left must pass every check below.
    const QString address = field.trimmed();
    if (address.isEmpty() || hasUnsafeCharacter(address))
        return std::nullopt;
    if (isWebAddress(address))
        return LaunchCommand{programs.web, {address}};
    if (isBareHost(address))
        return LaunchCommand{programs.web, {QStringLiteral("http://") + address}};
    return std::nullopt;
}

std::optional<LaunchCommand> launchCommandFor(const LaunchTarget &target, const LaunchPrograms &programs)
{
    switch (target.kind) {
    case LaunchKind::Mail:
        return mailCommand(target.address, programs);
    case LaunchKind::Web:
        return webCommand(target.address, programs);
    case LaunchKind::None:
        break;
    }
    return std::nullopt;
}

bool Launcher::start(const LaunchCommand &command) const
{
    if (command.program.isEmpty())
        return false;
    return QProcess::startDetached(command.program, command.arguments);
}
