// The contact editor sheet through its real widgets: what goes in comes back
// exactly, pages never shown keep the caller's values, texts the user left
// alone come back as they went in and long texts are never cut, the File As
// list follows the names typed, and Cancel asks before anything is lost.

#include "support/UiSupport.h"

#include "data/FieldCatalogue.h"
#include "editor/ui/EditorPage.h"
#include "editor/ui/Page1.h"
#include "editor/ui/Porp.h"
#include "res/ids.h"
#include "widgets/TitleRow.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Every editor text with a value of its own; some with blanks and odd characters.
EditorValues distinctValues()
{
    EditorValues values;
    for (const std::uint16_t property : editorTextProperties())
        values.texts.insert(property, QStringLiteral(" v%1 ").arg(property, 4, 16, QLatin1Char('0')));
    values.texts.insert(PropId::LastName, QStringLiteral("Łukasz-Ölund"));
    values.texts.insert(PropId::WebPage, QStringLiteral("http://example.org/a\nsecond line"));
    values.categories = QStringLiteral("Business, Golf");
    values.noteBlob = QByteArray("note\0ink", 8);
    values.notesText = QStringLiteral("note");
    values.anniversary = CalendarDateTime{2001, 6, 30, 9, 15, 0, 0};
    return values;
}

QLineEdit *editOn(EditorPage *page, int id)
{
    return qobject_cast<QLineEdit *>(findControl(page, id));
}

// The text a page's text control (a one-line edit, a combo box's edit text,
// a text box) shows.
QString shownText(QWidget *control)
{
    if (auto *box = qobject_cast<QComboBox *>(control))
        return box->currentText();
    if (auto *lines = qobject_cast<QPlainTextEdit *>(control))
        return lines->toPlainText();
    return qobject_cast<QLineEdit *>(control)->text();
}

// Types `typed` at the end of a page's text control, as a user does.
void typeAtEnd(QWidget *control, const QString &typed)
{
    if (auto *box = qobject_cast<QComboBox *>(control))
        control = box->lineEdit();
    control->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->end(false);
    else if (auto *lines = qobject_cast<QPlainTextEdit *>(control))
        lines->moveCursor(QTextCursor::End);
    QTest::keyClicks(control, typed);
}

} // namespace

class TestEditorSheet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void acceptWithoutVisitingKeepsEveryValue();
    void visitedPagesReadBackWhatIsTyped();
    void longTextsAreNotCut_data();
    void longTextsAreNotCut();
    void untouchedTextsComeBackAsLoaded_data();
    void untouchedTextsComeBackAsLoaded();
    void fileAsListFollowsTheTypedNames();
    void cancelAsksFirst_data();
    void cancelAsksFirst();
    void everyLabelIsReadable();

private:
    // Closes the sheet and opens it again on `values`.
    void reopen(const EditorValues &values)
    {
        m_sheet->hide();
        m_sheet->values = values;
        m_sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_sheet.get()));
    }
    void accept() { QTest::mouseClick(m_sheet->findChild<TitleRow *>()->okButton(), Qt::LeftButton); }

    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<Porp> m_sheet;
};

void TestEditorSheet::init()
{
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_sheet = std::make_unique<Porp>(QStringLiteral("Edit Contact"), *m_prompter, QDir::tempPath());
    m_sheet->values = distinctValues();
    m_sheet->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_sheet.get()));
}

void TestEditorSheet::cleanup()
{
    m_sheet.reset();
    m_prompter.reset();
}

void TestEditorSheet::acceptWithoutVisitingKeepsEveryValue()
{
    QCOMPARE(m_sheet->tabs()->currentIndex(), 0);
    QCOMPARE(m_sheet->width(), 240);
    accept();
    QCOMPARE(m_sheet->result(), int(QDialog::Accepted));
    const EditorValues expected = distinctValues();
    QCOMPARE(m_sheet->values.texts, expected.texts);
    QCOMPARE(m_sheet->values.categories, expected.categories);
    QCOMPARE(m_sheet->values.noteBlob, expected.noteBlob);
    QCOMPARE(m_sheet->values.anniversary, expected.anniversary);
    QCOMPARE(m_sheet->values.birthday, expected.birthday);
}

// Typed on one page, then another visited: the first reads back on leaving,
// the second on OK; the pages not visited keep theirs.
void TestEditorSheet::visitedPagesReadBackWhatIsTyped()
{
    EditorPage *names = m_sheet->page(0);
    QCOMPARE(editOn(names, 1002)->text(), QStringLiteral("Łukasz-Ölund"));
    editOn(names, 1002)->clear();
    QTest::keyClicks(editOn(names, 1002), "Nowak");
    m_sheet->tabs()->setCurrentIndex(1);
    QCOMPARE(m_sheet->values.text(PropId::LastName), QStringLiteral("Nowak"));
    EditorPage *tel = m_sheet->page(1);
    editOn(tel, 1011)->setText(QString());
    QTest::keyClicks(editOn(tel, 1011), "555 0100");
    accept();

    EditorValues expected = distinctValues();
    expected.texts.insert(PropId::LastName, QStringLiteral("Nowak"));
    expected.texts.insert(PropId::BusinessTel, QStringLiteral("555 0100"));
    QCOMPARE(m_sheet->values.texts, expected.texts);

    // A second run starts afresh on the first page, with the values as they are now.
    m_sheet->values.texts.insert(PropId::LastName, QStringLiteral("Again"));
    m_sheet->show();
    QCOMPARE(m_sheet->tabs()->currentIndex(), 0);
    QCOMPARE(editOn(names, 1002)->text(), QStringLiteral("Again"));
}

void TestEditorSheet::longTextsAreNotCut_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("control");
    QTest::addColumn<int>("property");

    QTest::newRow("Company, a one-line edit") << 0 << 1011 << int(PropId::Company);
    QTest::newRow("File As, a combo box's edit text") << 0 << 1003 << int(PropId::FileAs);
    QTest::newRow("Spouse, on Misc") << 5 << 1002 << int(PropId::Spouse);
}

// A card may hold far more than a one-line edit's usual 32 767 characters in
// a field: a 40 000-character text, one character typed at its end, comes
// back whole.
void TestEditorSheet::longTextsAreNotCut()
{
    QFETCH(int, page);
    QFETCH(int, control);
    QFETCH(int, property);

    const QString longText(40000, QLatin1Char('c'));
    EditorValues values = distinctValues();
    values.texts.insert(std::uint16_t(property), longText);
    reopen(values);
    m_sheet->tabs()->setCurrentIndex(page);
    QWidget *box = findControl(m_sheet->page(page), control);
    QCOMPARE(shownText(box).size(), longText.size());
    typeAtEnd(box, QStringLiteral("!"));
    accept();

    QCOMPARE(m_sheet->values.text(std::uint16_t(property)), longText + QLatin1Char('!'));
}

void TestEditorSheet::untouchedTextsComeBackAsLoaded_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("control");
    QTest::addColumn<int>("property");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("typed"); // empty: left alone

    const QString crlf = QStringLiteral("http://example.org/a\r\nsecond line\r\n");
    const QString longText(40000, QLatin1Char('x'));
    for (const char *typed : {"", "!"}) {
        const char *how = *typed ? "edited" : "untouched";
        QTest::addRow("web address with CR LF, %s", how) << 4 << 1024 << int(PropId::WebPage) << crlf << typed;
        QTest::addRow("web address with a lone CR, %s", how)
            << 4 << 1024 << int(PropId::WebPage) << QStringLiteral("a\rb") << typed;
        QTest::addRow("company with a tab, %s", how)
            << 0 << 1011 << int(PropId::Company) << QStringLiteral("Acme\tLtd") << typed;
        QTest::addRow("company ending in a line break, %s", how)
            << 0 << 1011 << int(PropId::Company) << QStringLiteral("Acme\n") << typed;
        QTest::addRow("File As with CR LF, %s", how)
            << 0 << 1003 << int(PropId::FileAs) << QStringLiteral("Smith\r\nJohn") << typed;
        QTest::addRow("spouse with CR LF on Misc, %s", how)
            << 5 << 1002 << int(PropId::Spouse) << QStringLiteral("Ann\r\n") << typed;
        QTest::addRow("company over 32 767 characters, %s", how)
            << 0 << 1011 << int(PropId::Company) << longText << typed;
    }
}

// A page that reads its controls back gives, for a control whose text is
// still what the page put in, the loaded text exactly, even where the
// control shows it otherwise; an edited control gives the edit. Visited,
// left and visited again, then OK; every other text stays as loaded.
void TestEditorSheet::untouchedTextsComeBackAsLoaded()
{
    QFETCH(int, page);
    QFETCH(int, control);
    QFETCH(int, property);
    QFETCH(QString, loaded);
    QFETCH(QString, typed);

    EditorValues values = distinctValues();
    values.texts.insert(std::uint16_t(property), loaded);
    reopen(values);
    m_sheet->tabs()->setCurrentIndex(page);
    QWidget *box = findControl(m_sheet->page(page), control);
    QString expected = loaded;
    if (!typed.isEmpty()) {
        typeAtEnd(box, typed);
        expected = shownText(box);
    }
    const int other = page == 1 ? 2 : 1;
    m_sheet->tabs()->setCurrentIndex(other);
    m_sheet->tabs()->setCurrentIndex(page);
    accept();

    values.texts.insert(std::uint16_t(property), expected);
    QCOMPARE(m_sheet->values.text(std::uint16_t(property)), expected);
    QCOMPARE(m_sheet->values.texts, values.texts);
}

void TestEditorSheet::fileAsListFollowsTheTypedNames()
{
    QComboBox *fileAs = m_sheet->page1()->fileAsBox();
    QCOMPARE(fileAs->currentText(), m_sheet->values.text(PropId::FileAs));
    EditorPage *names = m_sheet->page(0);
    for (int id : {1002, 1010, 1015, 1011})
        editOn(names, id)->clear();
    QTest::keyClicks(editOn(names, 1002), "Smith");
    QTest::keyClicks(editOn(names, 1011), "Acme");
    fileAs->showPopup();
    QStringList offered;
    for (int i = 0; i < fileAs->count(); ++i)
        offered << fileAs->itemText(i);
    fileAs->hidePopup();
    QCOMPARE(offered, (QStringList{"Smith", "Acme", "Smith (Acme)", "Acme (Smith)"}));
    // The File As text stays as it was until one is picked.
    QCOMPARE(fileAs->currentText(), distinctValues().text(PropId::FileAs));
    fileAs->setCurrentIndex(2);
    accept();
    QCOMPARE(m_sheet->values.text(PropId::FileAs), QStringLiteral("Smith (Acme)"));

    // A typed start of a choice stays as typed.
    m_sheet->show();
    fileAs->lineEdit()->clear();
    QTest::keyClicks(fileAs->lineEdit(), "Smi");
    accept();
    QCOMPARE(m_sheet->values.text(PropId::FileAs), QStringLiteral("Smi"));
}

void TestEditorSheet::cancelAsksFirst_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QMessageBox::StandardButton>("answer");

    QTest::newRow("Com/Nam, OK") << 0 << QMessageBox::Ok;
    QTest::newRow("Address, Cancel") << 3 << QMessageBox::Cancel;
    QTest::newRow("Misc, OK") << 5 << QMessageBox::Ok;
    QTest::newRow("Web, box closed") << 4 << QMessageBox::NoButton;
}

void TestEditorSheet::cancelAsksFirst()
{
    QFETCH(int, page);
    QFETCH(QMessageBox::StandardButton, answer);
    m_sheet->tabs()->setCurrentIndex(page);
    QLineEdit *typed = m_sheet->page(page)->findChild<QLineEdit *>();
    QVERIFY(typed);
    typed->setText(QStringLiteral("typed"));
    m_prompter->buttonAnswers << answer;
    QTest::mouseClick(qobject_cast<QPushButton *>(findControl(m_sheet->page(page), Ids::IDCANCEL)), Qt::LeftButton);

    QCOMPARE(m_prompter->asked.size(), 1);
    QCOMPARE(m_prompter->asked.first().text, QStringLiteral("ANY CHANGES WILL BE LOST, PRESS OK TO CONTINUE"));
    QCOMPARE(m_prompter->asked.first().buttons, QMessageBox::Ok | QMessageBox::Cancel);
    const bool closed = answer == QMessageBox::Ok;
    QCOMPARE(m_sheet->isVisible(), !closed);
    if (closed)
        QCOMPARE(m_sheet->result(), int(QDialog::Rejected));
    else
        QCOMPARE(typed->text(), QStringLiteral("typed"));
}

// Every label of every page shows its whole text in the 240-pixel sheet.
void TestEditorSheet::everyLabelIsReadable()
{
    for (int index = 0; index < Porp::PageCount; ++index) {
        m_sheet->tabs()->setCurrentIndex(index);
        EditorPage *page = m_sheet->page(index);
        for (QLabel *label : page->findChildren<QLabel *>()) {
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(needed <= label->width(), qPrintable(QStringLiteral("%1: %2 needs %3 of %4").arg(page->caption(), label->text()).arg(needed).arg(label->width())));
            QVERIFY2(page->rect().contains(label->geometry()), qPrintable(label->text()));
        }
        for (QWidget *control : page->controls().widgets())
            QVERIFY2(page->rect().contains(control->geometry()), qPrintable(control->accessibleName()));
    }
    // Every tab shows whole.
    const QTabBar *tabs = m_sheet->tabs()->tabBar();
    QCOMPARE(tabs->count(), Porp::PageCount);
    QVERIFY2(tabs->tabRect(Porp::PageCount - 1).right() < m_sheet->width(),
             qPrintable(QString::number(tabs->tabRect(Porp::PageCount - 1).right())));
}

QTEST_MAIN(TestEditorSheet)
#include "tst_editorsheet.moc"
