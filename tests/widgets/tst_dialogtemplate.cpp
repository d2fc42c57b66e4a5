// The dialog template builder through real widgets: a small table becomes the
// right widgets with their numbers, names and places; a template without OK
// gets the title row, whose OK and Return confirm and whose close takes the
// dialog's cancel route; a dialog's own factory makes the rows it answers, and
// the style bits hold for every kind.

#include "widgets/ControlIds.h"
#include "widgets/DialogTemplate.h"
#include "widgets/TitleRow.h"
#include "res/ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

const QString LabelText = QStringLiteral("Name:");
const QString EditName = QStringLiteral("Name");
const QString BoxText = QStringLiteral("Include");
const QString ListName = QStringLiteral("Entries");
const QString OkText = QStringLiteral("OK");
const QString CancelText = QStringLiteral("Cancel");
const QString MoreText = QStringLiteral("More");
const QString Caption = QStringLiteral("Sample");

constexpr int EditId = 1002;
constexpr int BoxId = 1054;
constexpr int ListId = 1000;
constexpr int MoreId = 1010;

// The buddy of the label points forward, to the edit after it.
constexpr Templates::Control WithOk[] = {
    {0, Templates::Kind::Text, &LabelText, 4, 2, 30, 8, nullptr, EditId},
    {EditId, Templates::Kind::Edit, nullptr, 35, 1, 60, 12, &EditName},
    {BoxId, Templates::Kind::CheckBox, &BoxText, 5, 17, 41, 10},
    {ListId, Templates::Kind::ListBox, nullptr, 4, 29, 99, 38, &ListName},
    {Ids::IDOK, Templates::Kind::Button, &OkText, 4, 77, 48, 11, nullptr, 0, Templates::DefaultButton},
    {Ids::IDCANCEL, Templates::Kind::Button, &CancelText, 55, 77, 48, 11, nullptr, 0, Templates::NoAutoDefault},
};
constexpr Templates::Dialog WithOkDialog{500, &Caption, 107, 90, WithOk};

constexpr Templates::Control WithoutOk[] = {
    {EditId, Templates::Kind::Edit, nullptr, 4, 4, 60, 12, &EditName},
    {MoreId, Templates::Kind::Button, &MoreText, 4, 20, 40, 11},
};
constexpr Templates::Dialog WithoutOkDialog{501, &Caption, 100, 40, WithoutOk};

constexpr int TabsId = 1100;
constexpr int ComboId = 1101;
constexpr int TextId = 1102;
constexpr int ViewId = 1103;
const QString TabsName = QStringLiteral("Pages");

// Kinds a dialog may make itself, with the style bits any kind takes.
constexpr Templates::Control OwnKinds[] = {
    {TabsId, Templates::Kind::TabBar, nullptr, 0, 0, 100, 12, &TabsName},
    {ComboId, Templates::Kind::ComboBox, nullptr, 0, 14, 60, 12},
    {TextId, Templates::Kind::TextBox, &BoxText, 0, 28, 100, 20, nullptr, 0, Templates::Hidden},
    {ViewId, Templates::Kind::ListView, nullptr, 0, 50, 100, 30, &ListName, 0,
     Templates::NoFocus | Templates::Disabled},
};

// A tab bar of the dialog's own.
class OwnTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;
};

// Counts the routes a dialog is closed by.
class RouteDialog : public QDialog
{
public:
    int accepts = 0;
    int rejects = 0;
    void accept() override
    {
        ++accepts;
        QDialog::accept();
    }
    void reject() override
    {
        ++rejects;
        QDialog::reject();
    }
};

} // namespace

class TestDialogTemplate : public QObject
{
    Q_OBJECT

private slots:
    void buildsEachNumberedControl_data();
    void buildsEachNumberedControl();
    void dialogTakesTemplateFrame();
    void titleRowStandsAboveTheTemplate();
    void titleRowRoutes_data();
    void titleRowRoutes();
    void ownWidgetsAndStyleBits();
};

void TestDialogTemplate::buildsEachNumberedControl_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QRect>("place"); // pixels: x units * 3/2, y units * 13/8, each edge rounded

    QTest::newRow("edit, own name") << EditId << "QLineEdit" << "Name" << QRect(53, 2, 90, 19);
    QTest::newRow("check box, odd x") << BoxId << "QCheckBox" << "Include" << QRect(8, 28, 61, 16);
    QTest::newRow("list, own name") << ListId << "QListWidget" << "Entries" << QRect(6, 47, 149, 62);
    QTest::newRow("OK") << int(Ids::IDOK) << "QPushButton" << "OK" << QRect(6, 125, 72, 18);
    QTest::newRow("Cancel") << int(Ids::IDCANCEL) << "QPushButton" << "Cancel" << QRect(83, 125, 72, 18);
}

void TestDialogTemplate::buildsEachNumberedControl()
{
    QFETCH(int, id);
    QFETCH(QString, className);
    QFETCH(QString, accessibleName);
    QFETCH(QRect, place);

    QDialog dialog;
    const DialogControls controls = buildDialog(&dialog, WithOkDialog);
    QWidget *control = findControl(&dialog, id);
    QVERIFY(control);
    QCOMPARE(controls.control(id), control);
    QCOMPARE(control->parentWidget(), &dialog);
    QCOMPARE(QString(control->metaObject()->className()), className);
    QCOMPARE(control->property(ControlIdProperty).toInt(), id);
    QCOMPARE(control->accessibleName(), accessibleName);
    QCOMPARE(control->geometry(), place);
}

void TestDialogTemplate::dialogTakesTemplateFrame()
{
    QDialog dialog;
    const DialogControls controls = buildDialog(&dialog, WithOkDialog);

    QCOMPARE(findControl(&dialog, 500), &dialog);
    QCOMPARE(dialog.windowTitle(), Caption);
    QCOMPARE(dialog.minimumSize(), QSize(161, 146));
    QCOMPARE(dialog.maximumSize(), QSize(161, 146));
    QVERIFY(!controls.titleRow()); // the template has its own OK
    QVERIFY(!dialog.findChild<TitleRow *>());
    QVERIFY(!controls.control(0)); // unnumbered rows are not found by number
    QCOMPARE(controls.widgets().size(), qsizetype(std::size(WithOk)));

    // The unnumbered label: its caption is its name, and it labels the edit after it.
    auto *label = qobject_cast<QLabel *>(controls.widgets().at(0));
    QVERIFY(label);
    QCOMPARE(label->text(), LabelText);
    QCOMPARE(label->accessibleName(), LabelText);
    QCOMPARE(label->buddy(), controls.control(EditId));

    // Style bits: OK is the default button; Cancel never takes Return for itself.
    auto *ok = controls.get<QPushButton>(Ids::IDOK);
    auto *cancel = controls.get<QPushButton>(Ids::IDCANCEL);
    QVERIFY(ok && cancel);
    QVERIFY(ok->isDefault());
    QVERIFY(!cancel->isDefault());
    QVERIFY(!cancel->autoDefault());
    QVERIFY(!controls.get<QPushButton>(EditId)); // a typed lookup of another kind is null

    // Tab order is table order.
    QWidget *widget = controls.control(EditId);
    for (int next : {BoxId, ListId, int(Ids::IDOK), int(Ids::IDCANCEL)}) {
        widget = widget->nextInFocusChain();
        while (widget->focusPolicy() == Qt::NoFocus)
            widget = widget->nextInFocusChain();
        QCOMPARE(widget, controls.control(next));
    }
}

void TestDialogTemplate::titleRowStandsAboveTheTemplate()
{
    QDialog dialog;
    const DialogControls controls = buildDialog(&dialog, WithoutOkDialog);
    TitleRow *row = controls.titleRow();
    QVERIFY(row);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const int rowHeight = TitleRow::rowHeight();
    QVERIFY(rowHeight > 0);
    QCOMPARE(row->geometry(), QRect(0, 0, 150, rowHeight));
    QCOMPARE(dialog.size(), QSize(150, rowHeight + 65));
    // The template's controls keep their places, moved below the row.
    QCOMPARE(controls.control(EditId)->geometry(), QRect(6, 7, 90, 19).translated(0, rowHeight));
    QCOMPARE(controls.control(MoreId)->geometry(), QRect(6, 33, 60, 17).translated(0, rowHeight));

    // OK: number 1, named "OK", at the right of the row; the caption at the left.
    auto *ok = qobject_cast<QPushButton *>(findControl(&dialog, Ids::IDOK));
    QVERIFY(ok);
    QCOMPARE(ok, row->okButton());
    QCOMPARE(ok->text(), OkText);
    QCOMPARE(ok->accessibleName(), OkText);
    const QRect okPlace(ok->mapTo(&dialog, QPoint(0, 0)), ok->size());
    QVERIFY(QRect(0, 0, 150, rowHeight).contains(okPlace));
    QVERIFY(okPlace.left() > 150 / 2);
    QCOMPARE(row->caption()->text(), Caption);
    QVERIFY(row->caption()->geometry().right() < ok->x());

    dialog.setWindowTitle("Renamed");
    QCOMPARE(row->caption()->text(), QString("Renamed"));
}

void TestDialogTemplate::titleRowRoutes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");

    QTest::newRow("OK clicked") << "ok" << int(QDialog::Accepted);
    QTest::newRow("Return in the edit") << "return-edit" << int(QDialog::Accepted);
    QTest::newRow("Return on a focused button") << "return-button" << int(QDialog::Accepted);
    QTest::newRow("window closed") << "close" << int(QDialog::Rejected);
    QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
}

void TestDialogTemplate::titleRowRoutes()
{
    QFETCH(QString, action);
    QFETCH(int, result);

    RouteDialog dialog;
    const DialogControls controls = buildDialog(&dialog, WithoutOkDialog);
    int moreClicks = 0;
    connect(controls.get<QPushButton>(MoreId), &QPushButton::clicked, [&] { ++moreClicks; });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();

    if (action == "ok") {
        QTest::mouseClick(controls.titleRow()->okButton(), Qt::LeftButton);
    } else if (action == "return-edit") {
        controls.control(EditId)->setFocus();
        QTest::keyClick(controls.control(EditId), Qt::Key_Return);
    } else if (action == "return-button") {
        controls.control(MoreId)->setFocus();
        QTest::keyClick(controls.control(MoreId), Qt::Key_Return);
    } else if (action == "close") {
        QVERIFY(dialog.close());
    } else {
        QTest::keyClick(controls.control(EditId), Qt::Key_Escape);
    }

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), result);
    QCOMPARE(dialog.accepts, result == QDialog::Accepted ? 1 : 0);
    QCOMPARE(dialog.rejects, result == QDialog::Rejected ? 1 : 0);
    QCOMPARE(moreClicks, 0);
}

void TestDialogTemplate::ownWidgetsAndStyleBits()
{
    QWidget parent;
    QList<int> asked;
    const DialogControls controls =
        buildControls(&parent, OwnKinds, QPoint(0, 10), [&](const Templates::Control &row, QWidget *owner) {
            asked.append(row.id);
            return row.id == TabsId ? new OwnTabBar(owner) : nullptr;
        });
    QCOMPARE(asked, (QList<int>{TabsId, ComboId, TextId, ViewId})); // asked first, for every row

    // The factory's widget is placed, numbered and named like a plain one.
    QWidget *tabs = controls.control(TabsId);
    QVERIFY(dynamic_cast<OwnTabBar *>(tabs));
    QCOMPARE(tabs->parentWidget(), &parent);
    QCOMPARE(findControl(&parent, TabsId), tabs);
    QCOMPARE(tabs->accessibleName(), TabsName);
    QCOMPARE(tabs->geometry(), QRect(0, 10, 150, 20));

    // Rows it leaves get the kind's plain widget.
    QVERIFY(controls.get<QComboBox>(ComboId));
    auto *text = controls.get<QPlainTextEdit>(TextId);
    QVERIFY(text);
    QCOMPARE(text->toPlainText(), BoxText);
    auto *view = controls.get<QListView>(ViewId);
    QVERIFY(view);
    QCOMPARE(view->accessibleName(), ListName);

    // Style bits: hidden, disabled and out of the focus chain; others untouched.
    QVERIFY(text->isHidden());
    QVERIFY(!view->isEnabled());
    QCOMPARE(view->focusPolicy(), Qt::NoFocus);
    QVERIFY(!tabs->isHidden());
    QVERIFY(tabs->isEnabled());
    QVERIFY(controls.control(ComboId)->focusPolicy() != Qt::NoFocus);
}

QTEST_MAIN(TestDialogTemplate)
#include "tst_dialogtemplate.moc"
