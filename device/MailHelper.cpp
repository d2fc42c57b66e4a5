// telvane-mail: the mail program the browser starts by default.
//
//   telvane-mail -to ADDRESS
//
// Hands ADDRESS to the desktop's mail handler by starting `xdg-email` (found in
// PATH) with one argument, the URI "mailto:" followed by the address
// percent-encoded byte by byte (everything but ASCII letters and digits, "-", ".", "_", "~"
// and "@" is encoded). So no address can become an option of xdg-email, another
// recipient, or a header or body ("?", "&", "%", "," and spaces are encoded).
// ADDRESS may begin with "-"; it is still the address.
//
// Exit codes: 0 when xdg-email was started (it is not waited for); 1 when it
// could not be started; 2 on wrong usage (any other arguments, or an empty
// address), after a one-line usage message on stderr.

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    // The arguments are read as given, not through an application object, which
    // could take some of them for itself.
    if (argc != 3 || qstrcmp(argv[1], "-to") != 0 || argv[2][0] == '\0') {
        std::fputs("usage: telvane-mail -to ADDRESS\n", stderr);
        return 2;
    }
    // The address's bytes are encoded as they are: the browser hands it over as UTF-8.
    const QByteArray encoded = QByteArray(argv[2]).toPercentEncoding(QByteArrayLiteral("@"));
    const QString uri = QStringLiteral("mailto:") + QString::fromLatin1(encoded);
    return QProcess::startDetached(QStringLiteral("xdg-email"), {uri}) ? 0 : 1;
}
