/*
 * Runs the whole program inside TestProgram and checks what it shows to the outside: the windows
 * after start, the result of a command line, the way from File Open to the recent list, the pixels
 * of the About box, and Exit. Commands are looked up by id with findCommand and triggered as a
 * menu would trigger them. The scripted prompter stands in for the user: it answers from queued
 * replies and records each question in asked, which the tests read afterwards. start() has to
 * succeed before the frame, view or document is used.
 */
#include "support/ModeText.h"
#include "support/UiSupport.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CTelvaneDoc.h"
#include "browser/ui/CTelvaneView.h"
#include "res/ids.h"
#include "res/texts.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <map>

namespace {

// The colour most pixels of `area` have in `image`.
QRgb commonestColour(const QImage &image, const QRect &area)
{
    // Alpha is forced to 255 before counting, so pixels that differ in alpha alone count as one
    // colour.
    std::map<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    // bottom() and right() are the last row and column inside the rectangle, hence <=. An area
    // wholly outside the image becomes empty in the intersection, so the loops do not run and the
    // result is 0.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int bestCount = -1;
    // The map is ordered by colour value and the comparison is strict, so on a tie the lowest
    // value wins and the result does not depend on where the pixels lie.
    for (const auto &[colour, count] : counts) {
        if (count > bestCount) {
            best = colour;
            bestCount = count;
        }
    }
    return best;
}

// Tells whether text was drawn in `area`. qGray weighs the channels as (11r + 16g + 5b) / 32: the
// light yellow 255, 255, 150 gives 238, far above the limit of 100, while black gives 0.
bool hasDarkPixel(const QImage &image, const QRect &area)
{
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                return true;
    return false;
}

// Puts a file under the data root and gives its full path, in the form the tests compare with
// pathName(). The tests need the file to exist; they do not check its contents.
QString writeFile(TempDataRoot &root, const QString &name)
{
    root.writeFile(name, "anything");
    return root.path() + QLatin1Char('/') + name;
}

} // namespace

// There is no init() or cleanup(): each test holds its TestProgram as a local, so the program ends
// with the enclosing block. programStartsAndEndsTwice relies on this to look at what is left
// afterwards.
class TestAppShell : public QObject
{
    Q_OBJECT

private slots:
    void startCreatesDocumentFrameAndView();
    void programStartsAndEndsTwice();
    void commandLine_data();
    void commandLine();
    void openGoesThroughPrompterAndRecentList();
    void cancelledOpenChangesNothing();
    void aboutBoxIsLightYellow();
    void exitClosesWindow();
};

void TestAppShell::startCreatesDocumentFrameAndView()
{
    TestProgram program;
    QVERIFY(program.start());
    CTelvaneApp &app = program.app();

    QVERIFY(app.document());
    CMainFrame *frame = app.mainFrame();
    QVERIFY(frame);
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->windowTitle(), QString("Telvane"));
    QCOMPARE(frame->width(), 240);
    QVERIFY(frame->height() > frame->width());
    QCOMPARE(frame->centralWidget(), app.view());
    QCOMPARE(findControl(frame, Ids::IDD_TELVANE_FORM), app.view());
    QCOMPARE(frame->menuBar()->actions().size(), 2);
    QVERIFY(qobject_cast<QToolBar *>(findControl(frame, Ids::CommandBarId)));
    QVERIFY(findControl(frame, Ids::CommandBarId)->isVisible());
    QVERIFY(app.view()->isVisible());
    // findChildren searches the whole tree under the frame, so a second view at any depth would
    // raise the count.
    QCOMPARE(frame->findChildren<CTelvaneView *>().size(), 1);
    // The view works on the program's own settings and state.
    QCOMPARE(&app.view()->state(), &app.state());
    // Addresses are compared, so a view working on an equal copy would fail here.
    QCOMPARE(&app.view()->settings(), &app.settings());
    QCOMPARE(app.device().root().path(), program.dataRoot().path());
    QVERIFY(program.prompter().asked.isEmpty());
}

void TestAppShell::programStartsAndEndsTwice()
{
    for (int run = 0; run < 2; ++run) {
        // A QPointer turns null when its object is destroyed. It is declared outside the inner
        // block so that it can still be read after the program has ended.
        QPointer<CMainFrame> frame;
        {
            TestProgram program;
            QVERIFY(program.start());
            frame = program.app().mainFrame();
            QVERIFY(frame);
            QVERIFY(frame->isVisible());
            QVERIFY(findCommand(frame, Ids::ID_NAME_SORT));
            findCommand(frame, Ids::ID_NAME_SORT)->trigger();
            QCOMPARE(program.app().state().currentSortMode, SortMode::Name);
        }
        QVERIFY(frame.isNull());
        // A window that outlived the program would still be listed here, even one that is not the
        // main frame.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }
}

void TestAppShell::commandLine_data()
{
    QTest::addColumn<QString>("argument"); // "@file" stands for an existing file
    QTest::addColumn<bool>("started");
    // Kept apart from "started" because the two refusals differ: a missing file gives false and
    // true, an option gives false and false, so it is refused without a message.
    QTest::addColumn<bool>("toldFailure");

    QTest::newRow("no arguments") << QString() << true << false;
    QTest::newRow("a file opens it") << QString("@file") << true << false;
    QTest::newRow("a missing file fails") << QString("missing.psw") << false << true;
    QTest::newRow("an option of our own fails") << QString("--sort") << false << false;
}

void TestAppShell::commandLine()
{
    QFETCH(QString, argument);
    QFETCH(bool, started);
    QFETCH(bool, toldFailure);

    TestProgram program;
    // The first entry is the program's name, as in argv; what follows is the command line proper.
    QStringList arguments{"telvane"};
    QString file;
    if (argument == "@file") {
        file = writeFile(program.dataRoot(), "My Documents/Note.psw");
        arguments << file;
    } else if (!argument.isEmpty()) {
        // A plain name becomes a path under the data root, so "missing.psw" points into a folder
        // the test controls. An option such as "--sort" must arrive bare, so the path is replaced
        // again.
        arguments << program.dataRoot().path() + "/" + argument;
        if (argument.startsWith("--"))
            arguments.last() = argument;
    }

    QCOMPARE(program.start(arguments), started);
    // Compares both ways: a start that should be silent fails the test if anything was asked.
    QCOMPARE(!program.prompter().asked.isEmpty(), toldFailure);
    if (toldFailure)
        QCOMPARE(program.prompter().asked.first().text, QString("Failed to open document."));
    if (!file.isEmpty()) {
        QCOMPARE(program.app().document()->pathName(), file);
        QCOMPARE(program.app().recentFiles().files(), QStringList{file});
    }
}

void TestAppShell::openGoesThroughPrompterAndRecentList()
{
    TestProgram program;
    QVERIFY(program.start());
    const QString first = writeFile(program.dataRoot(), "My Documents/a.psw");
    const QString second = writeFile(program.dataRoot(), "My Documents/b.pwi");
    // One answer is used up by each Open. The recent list goes from a, to b a, to a b: opening a
    // again moves it to the head instead of listing it twice, which is why two entries are
    // expected after three opens.
    program.prompter().fileAnswers = {first, second, first};

    QAction *open = findCommand(program.app().mainFrame(), Ids::ID_FILE_OPEN);
    QVERIFY(open && open->isEnabled());
    for (int i = 0; i < 3; ++i)
        open->trigger();

    QCOMPARE(program.prompter().asked.size(), 3);
    const ScriptedPrompter::Asked &asked = program.prompter().asked.first();
    QCOMPARE(asked.kind, ScriptedPrompter::Kind::OpenFile);
    QCOMPARE(asked.directory, program.dataRoot().path() + "/My Documents");
    QCOMPARE(program.app().recentFiles().files(), (QStringList{first, second}));
    QCOMPARE(program.app().document()->pathName(), first);

    // The list is in the profile.
    QSettings profile(QSettings::NativeFormat, QSettings::UserScope, "Telvane", "Telvane");
    // The profile keys count from 1, so File1 is the head of the list.
    QCOMPARE(profile.value("Recent File List/File1").toString(), first);
    QCOMPARE(profile.value("Recent File List/File2").toString(), second);
}

void TestAppShell::cancelledOpenChangesNothing()
{
    TestProgram program;
    QVERIFY(program.start());
    findCommand(program.app().mainFrame(), Ids::ID_FILE_OPEN)->trigger(); // no answer queued: cancelled
    QCOMPARE(program.prompter().asked.size(), 1); // the file dialog only, no message
    QVERIFY(program.app().recentFiles().files().isEmpty());
    QVERIFY(program.app().document()->pathName().isEmpty());
}

void TestAppShell::aboutBoxIsLightYellow()
{
    TestProgram program;
    QVERIFY(program.start());
    const QColor yellow(255, 255, 150);

    // The About command runs the box modally; look at it from inside its loop.
    bool seen = false;
    QColor background;
    QStringList texts;
    QList<QColor> textBackgrounds;
    bool textsDrawn = true;
    // Has to be queued before the command is triggered, since trigger() does not return until the
    // box is closed. The zero timer then fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        // findControl must give back the box itself, so another modal window is not measured by
        // mistake; `seen` then stays false.
        if (!box || findControl(box, Ids::IDD_ABOUTBOX) != box)
            return;
        seen = true;
        const QImage image = box->grab().toImage();
        background = QColor(image.pixel(1, 1));
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text().isEmpty())
                continue; // the picture
            texts << label->text();
            // The grabbed image is in the box's coordinates, so the label's rectangle has to be
            // mapped to the box first.
            const QRect area(label->mapTo(box, QPoint(0, 0)), label->size());
            // Letters cover fewer pixels than the ground behind them, so the commonest colour is
            // the text's background.
            textBackgrounds << QColor(commonestColour(image, area));
            textsDrawn = textsDrawn && hasDarkPixel(image, area);
        }
        // The box has to be closed one way or the other, or its modal loop would keep running and
        // trigger() would never return.
        if (auto *ok = qobject_cast<QPushButton *>(findControl(box, Ids::IDOK)))
            ok->click();
        else
            box->close();
    });
    findCommand(program.app().mainFrame(), Ids::ID_APP_ABOUT)->trigger();

    QVERIFY(seen);
    QCOMPARE(background, yellow);
    QCOMPARE(texts, (QStringList{"Telvane Version 1.0", "Copyright (C) 2026"}));
    QCOMPARE(textBackgrounds, (QList<QColor>{yellow, yellow}));
    QVERIFY(textsDrawn);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestAppShell::exitClosesWindow()
{
    TestProgram program;
    QVERIFY(program.start());
    findCommand(program.app().mainFrame(), Ids::ID_APP_EXIT)->trigger();
    // The window is closed but the frame object still exists here, as it belongs to the program
    // that ends with this block.
    QVERIFY(!program.app().mainFrame()->isVisible());
}

QTEST_MAIN(TestAppShell)
#include "tst_AppShell.moc"
