// The password of --password-stdin: one line from a pipe, and from a
// terminal (a pseudo-terminal of the test's own), where nothing typed shows.

#include "sync/PasswordInput.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QTest>

#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using carddav::readPasswordLine;

// Checks readPasswordLine on real descriptors: the status it returns, what it leaves in the string
// and what a terminal shows meanwhile. The pipe tests write the whole input first and then read it
// on the same thread. The terminal test reads on a second thread and types only once the echo has
// gone off. Status::Code is made a metatype because the data tables carry it as a column.
Q_DECLARE_METATYPE(Status::Code)

namespace {

// A pipe holding `bytes`, its writing end closed: the input ends after them.
class FilledPipe final
{
public:
    // The input is written before anything reads it, so it has to fit the pipe's buffer; a longer
    // one would block here. If pipe() fails, both ends stay -1 and isValid() stays false.
    explicit FilledPipe(const QByteArray &bytes)
    {
        if (::pipe(m_ends) != 0)
            return;
        m_written = ::write(m_ends[1], bytes.constData(), size_t(bytes.size())) == bytes.size();
        ::close(m_ends[1]);
    }
    ~FilledPipe() { ::close(m_ends[0]); }
    FilledPipe(const FilledPipe &) = delete;
    FilledPipe &operator=(const FilledPipe &) = delete;

    bool isValid() const { return m_written; }
    int readingEnd() const { return m_ends[0]; }

private:
    int m_ends[2] = {-1, -1};
    bool m_written = false;
};

// False also when the settings cannot be read, so only a true answer is proof of the echo's state.
bool echoes(int terminal)
{
    termios settings{};
    return ::tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO);
}

} // namespace

class PasswordInputTest : public QObject
{
    Q_OBJECT

private slots:
    void readsOneLineFromAPipe_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<Status::Code>("code");
        QTest::addColumn<QString>("password");

        const QByteArray longest(carddav::LongestPassword, 'x');
        QTest::newRow("a line") << QByteArray("s3cret word\n") << Status::Code::Ok << QStringLiteral("s3cret word");
        QTest::newRow("CR LF") << QByteArray("s3cret\r\n") << Status::Code::Ok << QStringLiteral("s3cret");
        QTest::newRow("no line break before the end") << QByteArray("s3cret") << Status::Code::Ok
                                                      << QStringLiteral("s3cret");
        QTest::newRow("blanks are the password's") << QByteArray(" s3cret \n") << Status::Code::Ok
                                                   << QStringLiteral(" s3cret ");
        // The bytes c3 a4 are ä and e2 9c 93 are ✓. In the last row a lone e4 opens a longer
        // sequence that the s after it cannot continue.
        QTest::newRow("UTF-8") << QByteArray("p\xc3\xa4sswort \xe2\x9c\x93\n") << Status::Code::Ok
                               << QStringLiteral("pässwort ✓");
        QTest::newRow("an empty line") << QByteArray("\n") << Status::Code::Ok << QString();
        // The limit counts the bytes before the line break: LongestPassword of them pass, one more
        // x fails.
        QTest::newRow("4 KiB") << longest + '\n' << Status::Code::Ok << QString::fromLatin1(longest);
        // An input that ends before its first byte is Cancelled, while the empty line above is an
        // empty password and Ok.
        QTest::newRow("nothing") << QByteArray() << Status::Code::Cancelled << QString();
        QTest::newRow("a byte over 4 KiB") << longest + "x\n" << Status::Code::InvalidArgument << QString();
        // Decoded with replacement characters it would be another password.
        QTest::newRow("not UTF-8") << QByteArray("p\xe4sswort\n") << Status::Code::InvalidArgument << QString();
    }

    void readsOneLineFromAPipe()
    {
        QFETCH(QByteArray, input);
        QFETCH(Status::Code, code);
        QFETCH(QString, password);
        FilledPipe pipe(input);
        QVERIFY(pipe.isValid());

        // Filled beforehand, so that the rows expecting an empty string show that a failed call
        // clears it.
        QString read = QStringLiteral("left from before");
        const Status status = readPasswordLine(pipe.readingEnd(), read);
        QCOMPARE(status.code(), code);
        QCOMPARE(read, password);
        QCOMPARE(status.message().isEmpty(), status.isOk());
    }

    // Each account without a kept password takes the next line.
    void eachCallTakesTheNextLine()
    {
        FilledPipe pipe("first\nsecond\n");
        QVERIFY(pipe.isValid());
        QString read;
        QVERIFY(readPasswordLine(pipe.readingEnd(), read));
        QCOMPARE(read, QStringLiteral("first"));
        // This succeeds only if the first call took nothing beyond its own line break; reading
        // ahead into a buffer would have swallowed "second".
        QVERIFY(readPasswordLine(pipe.readingEnd(), read));
        QCOMPARE(read, QStringLiteral("second"));
        QCOMPARE(readPasswordLine(pipe.readingEnd(), read).code(), Status::Code::Cancelled);
    }

    void showsNothingTypedAtATerminal_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<Status::Code>("code");
        QTest::addColumn<QString>("password");
        QTest::newRow("a line") << QByteArray("s3cret word\n") << Status::Code::Ok << QStringLiteral("s3cret word");
        // Ctrl-D on an empty line ends the input.
        QTest::newRow("Ctrl-D") << QByteArray("\x04") << Status::Code::Cancelled << QString();
    }

    void showsNothingTypedAtATerminal()
    {
        QFETCH(QByteArray, typed);
        QFETCH(Status::Code, code);
        QFETCH(QString, password);
        int master = -1;
        int terminal = -1;
        if (::openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0)
            QSKIP("No pseudo-terminal can be opened here.");
        QVERIFY(echoes(terminal));

        Status status;
        QString read;
        // The call blocks until a line arrives, so it gets its own thread. Both status and read
        // belong to that thread until join() returns.
        std::thread reader([&] { status = readPasswordLine(terminal, read); });
        // What is typed comes once the echo is off, as a person types after
        // the prompt.
        const QDeadlineTimer deadline(10000);
        while (echoes(terminal) && !deadline.hasExpired())
            QTest::qSleep(5);
        const bool quiet = !echoes(terminal);
        // If the echo stayed on, a bare line break goes out instead of the password, which lets
        // the reader finish so that join() can return.
        const QByteArray sent = quiet ? typed : QByteArray("\n");
        QVERIFY(::write(master, sent.constData(), size_t(sent.size())) == sent.size());
        reader.join();
        QVERIFY2(quiet, "the echo stayed on while the password was read");

        QCOMPARE(status.code(), code);
        QCOMPARE(read, password);
        QVERIFY2(echoes(terminal), "the echo did not come back");
        // The terminal showed the line break at most, nothing typed.
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        char shown[256];
        // The master end yields what a screen would show. With nothing there the non-blocking read
        // gives -1, taken as 0 bytes; an echoed line break, even as CR LF, is trimmed away.
        const ssize_t count = ::read(master, shown, sizeof shown);
        QVERIFY(QByteArray(shown, int(std::max<ssize_t>(count, 0))).trimmed().isEmpty());
        ::close(terminal);
        ::close(master);
    }
};

QTEST_GUILESS_MAIN(PasswordInputTest)
#include "tst_passwordinput.moc"
