// The detail area of the running program: the group buttons and page tabs
// clicked, the drawn frame checked in a grabbed picture, mail and web started
// by holding on an address (a recording program stands in for both), and the
// controls' colours after the settings change.

#include "support/UiSupport.h"

#include "app/CMainFrame.h"
#include "browser/BrowserState.h"
#include "browser/ui/CContactListBox.h"
#include "browser/ui/CTelvaneView.h"
#include "browser/DetailBoxText.h"
#include "data/ContactStore.h"
#include "data/PimAccess.h"
#include "device/Device.h"
#include "res/ids.h"
#include "settings/AppSettings.h"
#include "support/ContactBuilder.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextOption>
#include <QTest>

namespace {

// The text the view draws at `at`, or "(none)".
QString textAt(const DetailDrawing &drawing, QPoint at)
{
    for (const DrawnText &text : drawing.texts) {
        if (text.at == at)
            return text.text;
    }
    return QStringLiteral("(none)");
}

// The share of the pixels of `area` within `tolerance` of `colour` in each channel.
double nearShareOf(const QImage &image, const QRect &area, const QColor &colour, int tolerance)
{
    int near = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            near += std::abs(pixel.red() - colour.red()) <= tolerance
                        && std::abs(pixel.green() - colour.green()) <= tolerance
                        && std::abs(pixel.blue() - colour.blue()) <= tolerance;
        }
    }
    return double(near) / double(area.width() * area.height());
}

// A program that appends its name tag and arguments, one per line, then "end",
// to a log: it stands in for the mail program and the web browser.
class RecordingPrograms
{
public:
    RecordingPrograms()
    {
        m_log = m_dir.filePath(QStringLiteral("launches.log"));
        qputenv("TELVANE_MAIL_PROGRAM", QFile::encodeName(write(QStringLiteral("mail"))));
        qputenv("TELVANE_WEB_PROGRAM", QFile::encodeName(write(QStringLiteral("web"))));
    }
    ~RecordingPrograms()
    {
        qunsetenv("TELVANE_MAIL_PROGRAM");
        qunsetenv("TELVANE_WEB_PROGRAM");
    }

    QStringList lines() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    int launches() const { return static_cast<int>(lines().count(QStringLiteral("end"))); }

private:
    QString write(const QString &tag)
    {
        const QString path = m_dir.filePath(tag + QStringLiteral("-recorder"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("#!/bin/sh\n{ echo %1; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo end; } >> '%2'\n")
                       .arg(tag, m_log)
                       .toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir m_dir;
    QString m_log;
};

} // namespace

class TestDetailView : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_program = std::make_unique<TestProgram>(); }
    void cleanup() { m_program.reset(); }

    void groupButtonsStepThroughFilledFields();
    void pageTabsShowNotesOnMiscOnly_data();
    void pageTabsShowNotesOnMiscOnly();
    void frameIsDrawnWhereTheLinesBelong();
    void holdingOnAnAddressStartsMailOrWeb();
    void controlsTakeTheSettingsColours();
    void largeNoteShowsAndStaysWhole_data();
    void largeNoteShowsAndStaysWhole();

private:
    // Starts the program on `contacts` with `settings` saved, in `viewMode`.
    CTelvaneView *start(const QList<ContactBuilder> &contacts, AppSettings settings = {},
                        ViewMode viewMode = ViewMode::Select);
    // Runs the view's drawing, as a repaint does.
    static void paint(CTelvaneView *view);
    // Holds the stylus (the right mouse button) at `point` of the view.
    void holdAt(CTelvaneView *view, QPoint point);
    void clickPageTab(CTelvaneView *view, int page);

    std::unique_ptr<TestProgram> m_program;
};

CTelvaneView *TestDetailView::start(const QList<ContactBuilder> &contacts, AppSettings settings, ViewMode viewMode)
{
    seedContacts(m_program->dataRoot(), contacts);
    settings.sortMode = SortMode::Name;
    if (!settings.save(m_program->dataRoot().root().settingsFile(), viewMode))
        return nullptr;
    if (!m_program->start())
        return nullptr;
    CTelvaneView *view = m_program->app().view();
    view->setClock([] { return OleDate::fromCalendar({2025, 3, 10, 10, 0, 0, 0}); });
    return view;
}

void TestDetailView::paint(CTelvaneView *view)
{
    view->grab();
}

void TestDetailView::holdAt(CTelvaneView *view, QPoint point)
{
    // Through the window, so that the platform turns the right button into a
    // context-menu request as it does for a user.
    QWidget *top = view->window();
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, view->mapTo(top, point));
}

void TestDetailView::clickPageTab(CTelvaneView *view, int page)
{
    QTabBar *tabs = view->pageTabs();
    tabs->setCurrentIndex(page == 0 ? 1 : 0); // scrolls the wanted tab's neighbour into view first
    tabs->setCurrentIndex(page);
}

void TestDetailView::groupButtonsStepThroughFilledFields()
{
    CTelvaneView *view = start({ContactBuilder().last("Adams").first("Al").company("Acme").businessTel("555-0132")
                                    .text(PropId::BusinessFax, "555-0133").text(PropId::AssistantName, "Bo")
                                    .text(PropId::AssistantTel, "555-0134").text(PropId::Email2, "al@acme.example")});
    QVERIFY(view);
    QVERIFY(view->rows().text(0).endsWith(u'B'));
    BrowserState &state = m_program->app().state();
    const auto button = [view](FieldGroup group) { return view->groupButton(group); };

    // Loaded without a stored preference: the row shows the business number, so
    // Tel's "Bus" would show the empty home number and moves on to the fax;
    // the empty first e-mail address gives way to the second.
    paint(view);
    QCOMPARE(button(FieldGroup::Tel)->text(), QStringLiteral("BFax#"));
    QCOMPARE(button(FieldGroup::Web)->text(), QStringLiteral("Email2"));
    QCOMPARE(state.currentFieldIndex[static_cast<int>(FieldGroup::Tel)], 2);
    QCOMPARE(textAt(view->detailDrawing(), {49, 151}), QStringLiteral("555-0133"));

    // Comp steps to the name, which puts Tel back on its default ("Bus", the
    // home number for this row); then to the assistant, whose telephone comes
    // with it; then past the empty department, title and location to the
    // company.
    QCOMPARE(button(FieldGroup::CompName)->text(), QStringLiteral("Comp"));
    QTest::mouseClick(button(FieldGroup::CompName), Qt::LeftButton);
    paint(view);
    QCOMPARE(button(FieldGroup::CompName)->text(), QStringLiteral("Name"));
    QCOMPARE(button(FieldGroup::Tel)->text(), QStringLiteral("Home#"));
    // Their names on the accessibility bus follow what they show.
    QCOMPARE(button(FieldGroup::CompName)->accessibleName(), QStringLiteral("Name"));
    QCOMPARE(button(FieldGroup::Tel)->accessibleName(), QStringLiteral("Home#"));
    QCOMPARE(textAt(view->detailDrawing(), {49, 137}), QStringLiteral("Adams, Al"));
    QCOMPARE(textAt(view->detailDrawing(), {49, 151}), QString());

    QTest::mouseClick(button(FieldGroup::CompName), Qt::LeftButton);
    paint(view);
    QCOMPARE(button(FieldGroup::CompName)->text(), QStringLiteral("Asst"));
    QCOMPARE(button(FieldGroup::Tel)->text(), QStringLiteral("Asst#"));
    QCOMPARE(textAt(view->detailDrawing(), {49, 137}), QStringLiteral("Bo"));
    QCOMPARE(textAt(view->detailDrawing(), {49, 151}), QStringLiteral("555-0134"));
    QCOMPARE(state.currentFieldIndex[static_cast<int>(FieldGroup::CompName)], 3);

    QTest::mouseClick(button(FieldGroup::CompName), Qt::LeftButton);
    paint(view);
    QCOMPARE(button(FieldGroup::CompName)->text(), QStringLiteral("Comp"));
    QCOMPARE(button(FieldGroup::Tel)->text(), QStringLiteral("Home#"));
    QCOMPARE(textAt(view->detailDrawing(), {49, 137}), QStringLiteral("Acme"));

    // The two-line address button keeps its caption on two lines.
    QTest::mouseClick(button(FieldGroup::Address), Qt::LeftButton);
    paint(view);
    QCOMPARE(button(FieldGroup::Address)->text(), QStringLiteral("Bus\nAdd"));
    QCOMPARE(button(FieldGroup::Address)->accessibleName(), QStringLiteral("Bus Add"));
}

void TestDetailView::pageTabsShowNotesOnMiscOnly_data()
{
    QTest::addColumn<bool>("withContacts");
    QTest::newRow("contacts") << true;
    QTest::newRow("empty list") << false;
}

void TestDetailView::pageTabsShowNotesOnMiscOnly()
{
    QFETCH(bool, withContacts);
    QList<ContactBuilder> contacts;
    if (withContacts)
        contacts << ContactBuilder().last("Adams").first("Al").text(PropId::Email1, "al@acme.example")
                        .note(QByteArray("Call after six\0", 15));
    CTelvaneView *view = start(contacts, AppSettings(), ViewMode::Page);
    QVERIFY(view);
    QPlainTextEdit *detail = view->detailBox();
    QPushButton *notes = view->notesButton();
    QVERIFY(!notes->isVisible());
    QVERIFY(!detail->isVisible());

    clickPageTab(view, MiscPageTab);
    paint(view);
    QCOMPARE(m_program->app().state().currentPageTab, MiscPageTab);
    QVERIFY(notes->isVisible());
    QVERIFY(detail->isVisible());
    QCOMPARE(detail->toPlainText(), withContacts ? QStringLiteral("Call after six") : QString());
    // Offered while a contact is selected, whose note it opens.
    QCOMPARE(notes->isEnabled(), withContacts);

    clickPageTab(view, WebPageTab);
    paint(view);
    QVERIFY(!notes->isVisible());
    QVERIFY(!detail->isVisible());
    QCOMPARE(textAt(view->detailDrawing(), {48, 168}),
             withContacts ? QStringLiteral("al@acme.example") : QStringLiteral("(none)"));

    // Select View shows the detail box and the button whatever the page.
    findCommand(m_program->app().mainFrame(), Ids::ID_SELECT_VIEW)->trigger();
    QVERIFY(notes->isVisible());
    QVERIFY(detail->isVisible());
}

void TestDetailView::frameIsDrawnWhereTheLinesBelong()
{
    AppSettings settings;
    settings.pageTab = MiscPageTab;
    CTelvaneView *view = start({ContactBuilder().last("Adams").first("Al")}, settings, ViewMode::Page);
    QVERIFY(view);
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const auto blackAt = [&](const QImage &image, int x, int y) { return image.pixelColor(x, y) == black; };

    // Page View, "Misc" page: the line above the page tabs, the box's sides
    // and bottom, and the corner that frames the notes. (The line at y 111
    // lies under the list's lower edge, the box's top under the page tabs.)
    QImage page = view->grab().toImage();
    for (const int x : {0, 120, 239})
        QVERIFY2(blackAt(page, x, 137), qPrintable(QStringLiteral("x %1, y 137").arg(x)));
    for (const int y : {170, 230}) {
        QVERIFY2(blackAt(page, 0, y), qPrintable(QStringLiteral("x 0, y %1").arg(y)));
        QVERIFY2(blackAt(page, 239, y), qPrintable(QStringLiteral("x 239, y %1").arg(y)));
    }
    QVERIFY(blackAt(page, 100, 239));
    QVERIFY(blackAt(page, 45, 239));
    QVERIFY(blackAt(page, 45, 260));
    QVERIFY(!blackAt(page, 100, 136));
    QVERIFY(shareOf(page, QRect(120, 176, 110, 40), white) > 0.9); // the view background
    // The label texts are drawn in the view's text colour.
    QVERIFY(nearShareOf(page, QRect(2, 160, 50, 14), black, 96) > 0.05);

    // Select View: the line across and the box beside the buttons.
    findCommand(m_program->app().mainFrame(), Ids::ID_SELECT_VIEW)->trigger();
    QImage select = view->grab().toImage();
    QVERIFY(blackAt(select, 100, 136));
    QVERIFY(blackAt(select, 45, 200));
    QVERIFY(blackAt(select, 239, 200));
    QVERIFY(blackAt(select, 100, 239));
    QVERIFY(!blackAt(select, 235, 137)); // no line across below the box's top
    QVERIFY(!blackAt(select, 46, 200));
}

void TestDetailView::holdingOnAnAddressStartsMailOrWeb()
{
    RecordingPrograms recorder;
    CTelvaneView *view = start({
        ContactBuilder().last("Adams").first("Al").text(PropId::Email2, "al@acme.example")
            .text(PropId::WebPage, "www.acme.example"),
        ContactBuilder().last("Baker").first("Bo").text(PropId::Email1, "-oProxyCommand=x")
            .text(PropId::WebPage, "file:///etc/passwd"),
    });
    QVERIFY(view);
    int launches = 0;
    const auto expectLaunch = [&] {
        ++launches;
        QTRY_COMPARE(recorder.launches(), launches);
    };

    // Select View: the empty first address gave way to the second.
    paint(view);
    QCOMPARE(view->groupButton(FieldGroup::Web)->text(), QStringLiteral("Email2"));
    holdAt(view, {100, 215});
    expectLaunch();
    holdAt(view, {100, 230}); // below the Web line
    holdAt(view, {48, 215});  // left of it
    QTest::mouseClick(view->groupButton(FieldGroup::Web), Qt::LeftButton); // Email3 is empty: on to Web
    holdAt(view, {100, 210});
    expectLaunch();

    // Page View, "Web" page.
    findCommand(m_program->app().mainFrame(), Ids::ID_PAGE_VIEW)->trigger();
    clickPageTab(view, 3);
    holdAt(view, {100, 190}); // not the "Web" page
    clickPageTab(view, WebPageTab);
    holdAt(view, {49, 170});  // left of the addresses
    holdAt(view, {50, 170});  // the first address is empty
    holdAt(view, {100, 183}); // between two lines
    holdAt(view, {100, 190});
    expectLaunch();
    holdAt(view, {100, 265});
    expectLaunch();

    // A page that is a local file starts nothing; an address that looks like
    // an option still reaches the mail program only as the address after -to.
    view->contactList()->setCurrentSelection(1);
    view->LoadSelectedContact();
    clickPageTab(view, WebPageTab);
    holdAt(view, {100, 240});
    holdAt(view, {239, 170});
    expectLaunch();

    QCOMPARE(recorder.lines(), (QStringList{"mail", "-to", "al@acme.example", "end",
                                            "web", "http://www.acme.example", "end",
                                            "mail", "-to", "al@acme.example", "end",
                                            "web", "http://www.acme.example", "end",
                                            "mail", "-to", "-oProxyCommand=x", "end"}));
}

void TestDetailView::controlsTakeTheSettingsColours()
{
    CTelvaneView *view = start({ContactBuilder().last("Adams").first("Al").note(QByteArray("x\0", 2))});
    QVERIFY(view);
    const QColor white(Qt::white);
    CContactListBox *list = view->contactList();
    const QRect belowRows(10, list->viewport()->height() - 20, 60, 10);
    QVERIFY(shareOf(list->viewport()->grab().toImage(), belowRows, white) > 0.9);

    // New colours, as the Setup dialog leaves them, show on the next repaint.
    AppSettings &settings = m_program->app().settings();
    settings.listBackColour = rgb(0, 0, 128);
    settings.listTextColour = rgb(255, 255, 0);
    settings.viewBackColour = rgb(0, 96, 0);
    view->applyControlColours();
    QVERIFY(shareOf(list->viewport()->grab().toImage(), belowRows, QColor(0, 0, 128)) > 0.9);
    QImage rows = list->viewport()->grab().toImage();
    QVERIFY(shareOf(rows, QRect(0, 14, 120, 13), QColor(0, 0, 128)) > 0.5); // the unselected area
    QVERIFY(nearShareOf(view->letterTabs()->grab().toImage(), QRect(2, 2, 10, 10), QColor(0, 0, 128), 40) > 0.5);
    QPlainTextEdit *detail = view->detailBox();
    QVERIFY(shareOf(detail->viewport()->grab().toImage(), QRect(20, 10, 60, 10), QColor(0, 96, 0)) > 0.9);

    // The form and the "Find" label on the dialog colour; buttons on the button colour.
    const QImage form = view->grab().toImage();
    QLabel *findLabel = view->findChild<QLabel *>();
    QVERIFY(findLabel);
    QVERIFY(nearShareOf(form, findLabel->geometry(), QColor(255, 128, 128), 0) > 0.5);
    QPushButton *button = view->multiCatButton();
    // The style shades the button's colour; its face stays clearly that blue,
    // where the default face is grey.
    const QRect face = button->geometry().adjusted(3, 3, -3, -3);
    int bluish = 0;
    for (int y = face.top(); y <= face.bottom(); ++y) {
        for (int x = face.left(); x <= face.right(); ++x) {
            const QColor pixel = form.pixelColor(x, y);
            bluish += pixel.blue() - pixel.red() >= 20 && pixel.green() > pixel.red();
        }
    }
    QVERIFY(bluish > face.width() * face.height() / 2);
    QCOMPARE(list->font().pixelSize(), 12);
    QCOMPARE(detail->font().pixelSize(), 12);
}

void TestDetailView::largeNoteShowsAndStaysWhole_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("shortened");
    QTest::addColumn<QTextOption::WrapMode>("wrap");

    QTest::newRow("one line of 1 MB") << QString(1 << 20, u'x') << true << QTextOption::WrapAnywhere;
    QString words;
    while (words.size() < (1 << 20))
        words += QStringLiteral("a note of words ");
    QTest::newRow("1 MB of words") << words << true << QTextOption::WrapAtWordBoundaryOrAnywhere;
    QTest::newRow("one line of 20000 characters, whole")
        << QStringLiteral("Start ") + QString(20000, u'7') << false << QTextOption::WrapAnywhere;
}

// A note far too long for the box, or with a very long unbroken line, shows
// without stalling the view: its start with an ellipsis, wrapped anywhere where
// a line has no blanks. The stored note, the contact's note text and the text
// the box stands for stay whole through selecting, reading the box back, typing
// in it and moving to another contact and back.
void TestDetailView::largeNoteShowsAndStaysWhole()
{
    QFETCH(QString, note);
    QFETCH(bool, shortened);
    QFETCH(QTextOption::WrapMode, wrap);

    CTelvaneView *view = start({ContactBuilder().last("Adams").first("Al").note(note.toUtf8() + '\0'),
                                ContactBuilder().last("Baker").first("Bo").note(QByteArray("Short note\0", 11))});
    QVERIFY(view);
    QPlainTextEdit *detail = view->detailBox();
    const auto storedNote = [view] {
        ContactItem item;
        return view->pim().contactItem(1, item).isOk() ? item.body : QStringLiteral("(unreadable)");
    };
    const QString shown = shortened ? note.left(DetailBoxMaxLength) + QChar(DetailBoxEllipsis) : note;

    for (int visit = 0; visit < 2; ++visit) {
        paint(view);
        QVERIFY(detail->isVisible());
        QCOMPARE(detail->toPlainText().size(), shown.size());
        QVERIFY(detail->toPlainText() == shown);
        QCOMPARE(detail->wordWrapMode(), wrap);
        QVERIFY(view->currentContact().body == note);
        view->updateData(true);
        QVERIFY(view->detailText() == note);

        // To the short note and back.
        view->contactList()->setCurrentSelection(1);
        view->LoadSelectedContact();
        paint(view);
        QCOMPARE(detail->toPlainText(), QStringLiteral("Short note"));
        QCOMPARE(detail->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        view->updateData(true);
        QCOMPARE(view->detailText(), QStringLiteral("Short note"));
        view->contactList()->setCurrentSelection(0);
        view->LoadSelectedContact();
    }

    // Typing in the box changes the text it stands for only when it shows the
    // whole note: the start of a note read back is not the note.
    detail->moveCursor(QTextCursor::Start);
    QTest::keyClicks(detail, QStringLiteral("y"));
    view->updateData(true);
    QVERIFY(view->detailText() == (shortened ? note : QStringLiteral("y") + note));
    QVERIFY(storedNote() == note);
}

QTEST_MAIN(TestDetailView)
#include "tst_detailview.moc"
