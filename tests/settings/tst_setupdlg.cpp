// The "Setup Defaults" dialog driven as a user drives it: shown (not run in a
// nested loop), radio buttons and swatches clicked, entries chosen in the
// lists with the keyboard, the dialogs it opens answered through the prompter
// with their own widgets, then the title row's OK or Escape. What it returns
// is stored with applySetupChoices, as the Setup command does.

#include "support/ModeText.h"
#include "support/UiSupport.h"

#include "res/ids.h"
#include "settings/SetupChoices.h"
#include "settings/ui/CSelectColorDlg.h"
#include "settings/ui/CSetupDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

const QStringList Categories{"Golf", "", "Business", "Family"}; // filter list: ALL, MULTI, Golf, Business, Family

// A dialog filled from `settings`, shown and ready.
struct ShownSetup
{
    ScriptedPrompter prompter;
    CSetupDlg dialog{prompter};

    explicit ShownSetup(const AppSettings &settings, const QStringList &categoryList = Categories)
    {
        dialog.choices = setupChoicesFrom(settings, categoryList);
        dialog.show();
    }

    template <class W>
    W *control(int id)
    {
        W *widget = controlAs<W>(&dialog, id);
        if (!widget)
            qFatal("control %d missing", id);
        return widget;
    }
    QComboBox *filter() { return control<QComboBox>(Ids::IDC_SETUP_FILTER); }
    void click(int id) { QTest::mouseClick(control<QWidget>(id), Qt::LeftButton); }
    void ok() { click(Ids::IDOK); }

    // The entries of `box` as shown.
    static QStringList entries(const QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
};

// Answers the next Select Multi-Category dialog: clicks `names` in its list,
// then `button` (OK or Cancel).
std::function<int(QDialog &)> multiCatAnswer(const QStringList &names, int button = Ids::IDOK)
{
    return [names, button](QDialog &dialog) {
        auto *list = controlAs<QListWidget>(&dialog, Ids::IDC_CATEGORY_LIST);
        for (const QString &name : names) {
            const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
            if (found.size() != 1)
                qFatal("no entry %s", qPrintable(name));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
        }
        QTest::mouseClick(controlAs<QPushButton>(&dialog, button), Qt::LeftButton);
        return dialog.result();
    };
}

AppSettings withFilter(const QString &filter, const QStringList &multi = {})
{
    AppSettings settings;
    settings.categoryFilter = filter;
    settings.multiCategories = multi;
    settings.multiCategoryCount = int(multi.size());
    return settings;
}

} // namespace

class TestSetupDlg : public QObject
{
    Q_OBJECT

private slots:
    void filterListEntries();
    void multiCategoryOutcomes_data();
    void multiCategoryOutcomes();
    void multiCatButton();
    void singleFilterClearsCategories_data();
    void singleFilterClearsCategories();
    void unofferedValueKept();
    void radioChoicesStored();
    void colourChangedThenCancelled();
    void colourChangedThenOk();
    void fitsTheWindow();
};

// The filter list begins "ALL", "MULTI", then every category in position
// order, the first like the others, however many there are.
void TestSetupDlg::filterListEntries()
{
    ShownSetup setup(withFilter("Golf"));
    QCOMPARE(ShownSetup::entries(setup.filter()), QStringList({"ALL", "MULTI", "Golf", "Business", "Family"}));
    QCOMPARE(setup.filter()->currentText(), QString("Golf"));

    QStringList many;
    for (int i = 0; i < 250; ++i)
        many << QStringLiteral("Cat %1").arg(i);
    ShownSetup large(withFilter(many.last()), many);
    QCOMPARE(ShownSetup::entries(large.filter()), QStringList({"ALL", "MULTI"}) + many);
    QCOMPARE(large.filter()->currentText(), many.last());
}

// Choosing "MULTI" in the filter list opens Multi Cat: two or more chosen give
// "MULTI" with them, one gives that category alone, none (or Cancel) puts back
// the filter shown before.
void TestSetupDlg::multiCategoryOutcomes_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("stored");

    QTest::newRow("two") << QStringList{"Family", "Business"} << int(Ids::IDOK) << "MULTI"
                         << QStringList{"Business", "Family"};
    QTest::newRow("three") << QStringList{"Golf", "Family", "Business"} << int(Ids::IDOK) << "MULTI"
                           << QStringList{"Business", "Family", "Golf"};
    QTest::newRow("one") << QStringList{"Family"} << int(Ids::IDOK) << "Family" << QStringList{};
    QTest::newRow("none") << QStringList{} << int(Ids::IDOK) << "Golf" << QStringList{};
    QTest::newRow("cancelled") << QStringList{"Family", "Business"} << int(Ids::IDCANCEL) << "Golf"
                               << QStringList{};
}

void TestSetupDlg::multiCategoryOutcomes()
{
    QFETCH(QStringList, clicks);
    QFETCH(int, button);
    QFETCH(QString, filter);
    QFETCH(QStringList, stored);

    ShownSetup setup(withFilter("Golf"));
    setup.prompter.dialogAnswers << multiCatAnswer(clicks, button);
    QTest::keyClick(setup.filter(), Qt::Key_Up); // from "Golf" to "MULTI"
    QVERIFY(setup.prompter.dialogAnswers.isEmpty());
    QCOMPARE(setup.filter()->currentText(), filter);

    setup.ok();
    QCOMPARE(setup.dialog.result(), int(QDialog::Accepted));
    AppSettings settings = withFilter("Golf");
    applySetupChoices(setup.dialog.choices, settings);
    QCOMPARE(settings.categoryFilter, filter);
    QCOMPARE(settings.multiCategories, stored);
    QCOMPARE(settings.multiCategoryCount, int(stored.size()));
}

// "Multi Cat" opens with the chosen categories selected; narrowing them to one
// gives that category alone.
void TestSetupDlg::multiCatButton()
{
    ShownSetup setup(withFilter("MULTI", {"Business", "Golf"}));
    QCOMPARE(setup.filter()->currentText(), QString("MULTI"));
    QStringList preselected;
    setup.prompter.dialogAnswers << [&](QDialog &dialog) {
        for (QListWidgetItem *item : controlAs<QListWidget>(&dialog, Ids::IDC_CATEGORY_LIST)->selectedItems())
            preselected << item->text();
        return multiCatAnswer({"Business"})(dialog); // unselects Business: Golf stays
    };
    setup.click(Ids::IDC_SETUP_MULTI_CAT);
    QVERIFY(setup.prompter.dialogAnswers.isEmpty());
    QCOMPARE(preselected, QStringList({"Business", "Golf"}));
    QCOMPARE(setup.filter()->currentText(), QString("Golf"));

    setup.ok();
    QCOMPARE(setup.dialog.choices.filterText, QString("Golf"));
    QCOMPARE(setup.dialog.choices.chosenCount, 0);
}

// Leaving "MULTI" for "ALL" or for one category clears the several-category
// list on OK.
void TestSetupDlg::singleFilterClearsCategories_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("filter");
    QTest::newRow("ALL") << int(Qt::Key_Up) << "ALL";
    QTest::newRow("first category") << int(Qt::Key_Down) << "Golf";
}

void TestSetupDlg::singleFilterClearsCategories()
{
    QFETCH(int, key);
    QFETCH(QString, filter);

    const AppSettings before = withFilter("MULTI", {"Business", "Family"});
    ShownSetup setup(before);
    QTest::keyClick(setup.filter(), Qt::Key(key));
    QVERIFY(setup.prompter.dialogAnswers.isEmpty());
    setup.ok();

    AppSettings settings = before;
    QVERIFY(applySetupChoices(setup.dialog.choices, settings));
    QCOMPARE(settings.categoryFilter, filter);
    QCOMPARE(settings.multiCategoryCount, 0);
    QCOMPARE(settings.multiCategories, QStringList());
}

// A filter naming a category that is gone is shown as kept and comes back
// unchanged; it is not replaced by a category that begins like it.
void TestSetupDlg::unofferedValueKept()
{
    const AppSettings before = withFilter("Gol");
    ShownSetup setup(before);
    QCOMPARE(setup.filter()->currentText(), Texts::SetupKeptEntry.arg("Gol"));
    QCOMPARE(setup.filter()->count(), 6);
    setup.ok();
    QCOMPARE(setup.dialog.choices.filterText, QString("Gol"));
    AppSettings settings = before;
    QVERIFY(!applySetupChoices(setup.dialog.choices, settings));
    QCOMPARE(settings.categoryFilter, QString("Gol"));

    // Shown again, the dialog offers the kept value once, not twice.
    setup.dialog.show();
    QCOMPARE(setup.filter()->count(), 6);
}

// The radio buttons shown and stored: a sort mode the dialog does not offer
// shows no sort button and stays as it was; Normal and "DD.MM.YYYY" store 200,
// 99 and "EURO", Bold back gives 700 and 92.
void TestSetupDlg::radioChoicesStored()
{
    const auto unknownSort = static_cast<SortMode>(7);
    AppSettings before;
    before.sortMode = unknownSort;
    ShownSetup setup(before);
    for (int id : {Ids::IDC_SETUP_SORT_COMPANY, Ids::IDC_SETUP_SORT_NAME, Ids::IDC_SETUP_SORT_DEFAULT})
        QVERIFY(!setup.control<QRadioButton>(id)->isChecked());
    QVERIFY(setup.control<QRadioButton>(Ids::IDC_SETUP_FONT_BOLD)->isChecked());

    setup.click(Ids::IDC_SETUP_FONT_NORMAL);
    setup.click(Ids::IDC_SETUP_DATE_EURO);
    setup.click(Ids::IDC_SETUP_VIEW_PAGE);
    setup.click(Ids::IDC_SETUP_NAME_FIRST);
    setup.ok();
    AppSettings settings = before;
    QVERIFY(applySetupChoices(setup.dialog.choices, settings));
    QCOMPARE(settings.sortMode, unknownSort);
    QCOMPARE(settings.fontWeight, 200);
    QCOMPARE(settings.listTabStop, 99);
    QCOMPARE(settings.dateStyle, QString("EURO"));
    QCOMPARE(settings.viewMode, ViewMode::Page);
    QCOMPARE(settings.nameOrder, 0);

    ShownSetup again(settings);
    again.click(Ids::IDC_SETUP_FONT_BOLD);
    again.click(Ids::IDC_SETUP_SORT_COMPANY);
    again.ok();
    QVERIFY(applySetupChoices(again.dialog.choices, settings));
    QCOMPARE(settings.fontWeight, 700);
    QCOMPARE(settings.listTabStop, 92);
    QCOMPARE(settings.sortMode, SortMode::Company);
}

// A swatch changed in Select Color and the dialog then cancelled (Escape)
// leaves every colour as it was.
void TestSetupDlg::colourChangedThenCancelled()
{
    AppSettings before;
    before.listBackColour = rgb(146, 214, 239);
    ShownSetup setup(before);
    const SetupChoices filled = setup.dialog.choices;
    setup.prompter.dialogAnswers << [](QDialog &dialog) {
        QTest::mouseClick(findControl(&dialog, Ids::IDC_COLOR_SWATCH_FIRST), Qt::LeftButton);
        QTest::mouseClick(findControl(&dialog, Ids::IDOK), Qt::LeftButton);
        return dialog.result();
    };
    setup.click(Ids::IDC_SETUP_LIST_BACK);
    QVERIFY(setup.prompter.dialogAnswers.isEmpty());
    const QColor shown = setup.control<QLabel>(Ids::IDC_SETUP_LIST_BACK)->palette().color(QPalette::Window);
    QVERIFY(shown != QColor(146, 214, 239));

    QTest::keyClick(&setup.dialog, Qt::Key_Escape);
    QCOMPARE(setup.dialog.result(), int(QDialog::Rejected));
    QVERIFY(setup.dialog.choices == filled);
    AppSettings settings = before;
    QVERIFY(applySetupChoices(setup.dialog.choices, settings));
    QVERIFY(settings == before);
}

// A colour chosen in Select Color goes to its swatch and, on OK, to its
// setting only; cancelling Select Color changes nothing.
void TestSetupDlg::colourChangedThenOk()
{
    ShownSetup setup(AppSettings{});
    quint32 picked = 0;
    setup.prompter.dialogAnswers << [&picked](QDialog &dialog) {
        QTest::mouseClick(findControl(&dialog, Ids::IDC_COLOR_SWATCH_FIRST + 5), Qt::LeftButton);
        QTest::mouseClick(findControl(&dialog, Ids::IDOK), Qt::LeftButton);
        picked = static_cast<CSelectColorDlg &>(dialog).chosenColour;
        return dialog.result();
    };
    setup.prompter.dialogAnswers << [](QDialog &dialog) {
        QTest::mouseClick(findControl(&dialog, Ids::IDC_COLOR_SWATCH_FIRST + 2), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    };
    setup.click(Ids::IDC_SETUP_VIEW_TEXT);
    setup.click(Ids::IDC_SETUP_LIST_TEXT);
    QVERIFY(setup.prompter.dialogAnswers.isEmpty());
    QVERIFY(picked != Black);
    setup.ok();

    AppSettings settings;
    QVERIFY(applySetupChoices(setup.dialog.choices, settings));
    QCOMPARE(settings.viewTextColour, ColorRef(picked));
    QCOMPARE(settings.listTextColour, Black);
    QCOMPARE(settings.listBackColour, White);
    QCOMPARE(settings.viewBackColour, White);
}

// The 240-pixel window holds every control; every label, radio button and
// fixed list shows its whole texts (the filter's category names may be of
// any length); every numbered control has an accessible name.
void TestSetupDlg::fitsTheWindow()
{
    ShownSetup setup(withFilter("Family"));
    QCOMPARE(setup.dialog.width(), 240);
    const QRect window = setup.dialog.rect();
    QStringList faults;
    const QList<QWidget *> children = setup.dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *widget : children) {
        if (!widget->isVisible())
            continue;
        const QString name = widget->accessibleName().replace(u'\n', u' ');
        if (!window.contains(widget->geometry()))
            faults << "outside: " + name;
        QSize wanted;
        if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty())
            wanted = label->sizeHint();
        else if (auto *radio = qobject_cast<QRadioButton *>(widget))
            wanted = QSize(radio->sizeHint().width(), 0);
        else if (auto *box = qobject_cast<QComboBox *>(widget); box && box != setup.filter())
            wanted = QSize(box->sizeHint().width(), 0); // its longest entry
        if (wanted.width() > widget->width() || wanted.height() > widget->height())
            faults << QStringLiteral("cut: %1 needs %2x%3, has %4x%5")
                          .arg(name).arg(wanted.width()).arg(wanted.height()).arg(widget->width()).arg(widget->height());
        if (widget->property("controlId").toInt() != 0 && name.isEmpty())
            faults << "unnamed: " + widget->property("controlId").toString();
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    if (const QByteArray path = qgetenv("TELVANE_GRAB"); !path.isEmpty())
        setup.dialog.grab().save(QString::fromLocal8Bit(path));
}

QTEST_MAIN(TestSetupDlg)
#include "tst_setupdlg.moc"
