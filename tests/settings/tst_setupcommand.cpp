// The Setup command through the running program: the choices made in the
// dialog are stored, written to the settings file and in force at once; a
// cancelled dialog changes nothing.

#include "support/ModeText.h"
#include "support/UiSupport.h"

#include "app/CMainFrame.h"
#include "browser/BrowserState.h"
#include "browser/ui/CTelvaneView.h"
#include "data/ContactStore.h"
#include "device/Device.h"
#include "res/ids.h"
#include "settings/AppSettings.h"
#include "support/ContactBuilder.h"
#include "widgets/TitleRow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Finds the button by its control number and clicks it as a user would. QVERIFY2 returns from this
// helper only: a missing button is recorded as a failure, but the calling answer goes on.
void clickRadio(QDialog &dialog, int id)
{
    auto *button = qobject_cast<QRadioButton *>(findControl(&dialog, id));
    QVERIFY2(button, qPrintable(QString::number(id)));
    button->click();
}

} // namespace

// Each test gets its own program and data folder. init writes the contacts, start writes the
// settings and launches the program, and only then is the Setup command triggered, so the program
// finds both files ready.
class TestSetupCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Qt Test runs this after a failed test too, so no program is left over when init makes the
    // next one.
    void cleanup() { m_program.reset(); }

    void okStoresAndApplies();
    void cancelChangesNothing();
    void unwritableFileIsToldAndChangesNothing();

private:
    CTelvaneView *start();

    std::unique_ptr<TestProgram> m_program;
};

void TestSetupCommand::init()
{
    m_program = std::make_unique<TestProgram>();
    device::Device device(m_program->dataRoot().root());
    ContactStore store;
    QVERIFY(store.open(device));
    // The two contacts sort in opposite ways: by company Alpha comes before Zulu, by name Abel
    // comes before Zed. Their categories differ as well, so filtering by one leaves a single
    // contact.
    ContactBuilder().last("Zed").company("Alpha").categories("Work").addTo(store);
    ContactBuilder().last("Abel").company("Zulu").categories("Home").addTo(store);
}

CTelvaneView *TestSetupCommand::start()
{
    AppSettings settings;
    settings.sortMode = SortMode::Company;
    // The program is started only if the settings were saved, since it must read the company sort
    // and the Select view from the file. A null result means that either step failed.
    if (!settings.save(m_program->dataRoot().root().settingsFile(), ViewMode::Select) || !m_program->start())
        return nullptr;
    return m_program->app().view();
}

void TestSetupCommand::okStoresAndApplies()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    QCOMPARE(lastNames(view), (QStringList{"Alpha", "Zulu"})); // the company sort
    // The answer must be queued before the command is triggered, because the dialog is answered
    // while trigger() is still running.
    m_program->prompter().dialogAnswers << [](QDialog &dialog) {
        clickRadio(dialog, Ids::IDC_SETUP_SORT_NAME);
        clickRadio(dialog, Ids::IDC_SETUP_DATE_EURO);
        clickRadio(dialog, Ids::IDC_SETUP_FONT_NORMAL);
        clickRadio(dialog, Ids::IDC_SETUP_VIEW_PAGE);
        auto *filter = qobject_cast<QComboBox *>(findControl(&dialog, Ids::IDC_SETUP_FILTER));
        // "Work" is offered because init gave it to a contact.
        filter->setCurrentIndex(filter->findText(QStringLiteral("Work")));
        QTest::mouseClick(dialog.findChild<TitleRow *>()->okButton(), Qt::LeftButton);
        return dialog.result();
    };
    findCommand(m_program->app().mainFrame(), Ids::ID_SETUP)->trigger();

    const AppSettings &inForce = m_program->app().view()->settings();
    QCOMPARE(inForce.sortMode, SortMode::Name);
    QCOMPARE(inForce.dateStyle, QStringLiteral("EURO"));
    QCOMPARE(inForce.fontWeight, 200);
    QCOMPARE(inForce.listTabStop, 99);
    QCOMPARE(inForce.categoryFilter, QStringLiteral("Work"));
    // The view mode in force is read from the program's state, not from the settings as the other
    // values are.
    QCOMPARE(m_program->app().state().currentViewMode, ViewMode::Page);
    // In force at once: the list is filtered and sorted by name.
    QCOMPARE(lastNames(view), QStringList{"Zed"});
    QCOMPARE(view->categoryBox()->currentText(), QStringLiteral("Work"));

    // And in the file.
    AppSettings saved;
    // The result of the load is dropped; the comparisons below judge what was read.
    static_cast<void>(saved.load(m_program->dataRoot().root().settingsFile()));
    QCOMPARE(saved.sortMode, SortMode::Name);
    QCOMPARE(saved.dateStyle, QStringLiteral("EURO"));
    QCOMPARE(saved.viewMode, ViewMode::Page);
    QCOMPARE(saved.categoryFilter, QStringLiteral("Work"));
}

void TestSetupCommand::cancelChangesNothing()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    // A copy, not a reference, so that it keeps the values from before the command.
    const AppSettings before = view->settings();
    m_program->prompter().dialogAnswers << [](QDialog &dialog) {
        // A choice is changed before the dialog is rejected, so that there is something to
        // discard.
        clickRadio(dialog, Ids::IDC_SETUP_SORT_NAME);
        dialog.reject();
        return dialog.result();
    };
    findCommand(m_program->app().mainFrame(), Ids::ID_SETUP)->trigger();
    QCOMPARE(view->settings().sortMode, before.sortMode);
    QCOMPARE(lastNames(view), (QStringList{"Alpha", "Zulu"})); // the company sort
}

// The settings file cannot be written (a folder stands in its place): the
// user is told, and the settings in force stay as they were.
void TestSetupCommand::unwritableFileIsToldAndChangesNothing()
{
    CTelvaneView *view = start();
    QVERIFY(view);
    const QString file = m_program->dataRoot().root().settingsFile();
    // start has already written this file. It has to go first, as no folder can be created under a
    // name that a file holds.
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkpath(file + QStringLiteral("/in the way")));
    m_program->prompter().dialogAnswers << [](QDialog &dialog) {
        clickRadio(dialog, Ids::IDC_SETUP_SORT_NAME);
        QTest::mouseClick(dialog.findChild<TitleRow *>()->okButton(), Qt::LeftButton);
        return dialog.result();
    };
    findCommand(m_program->app().mainFrame(), Ids::ID_SETUP)->trigger();
    // Checked first because last() must not be called on an empty list.
    QVERIFY(!m_program->prompter().asked.isEmpty());
    QVERIFY2(m_program->prompter().asked.last().text.startsWith(QStringLiteral("The settings were not saved")),
             qPrintable(m_program->prompter().asked.last().text));
    // The dialog asked for the name sort, so finding Company here shows that the choice did not
    // take effect without being saved.
    QCOMPARE(view->settings().sortMode, SortMode::Company);
    QCOMPARE(lastNames(view), (QStringList{"Alpha", "Zulu"}));
}

// Unlike the guiless main, this one creates the application object that widgets need.
QTEST_MAIN(TestSetupCommand)
#include "tst_setupcommand.moc"
