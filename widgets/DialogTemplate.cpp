/*
 * Turns constant tables of control rows into live Qt widgets. Each row is offered to the caller's
 * factory first and falls back to a plain widget of its kind; it is then placed, named, styled and
 * recorded, so that callers can reach it by table position or by number. Labels are joined to
 * their buddies in a second pass. A whole dialog adds a caption, a fixed size and, where the
 * template asks for it and has no OK of its own, a title row that pushes the controls down.
 */
#include "widgets/DialogTemplate.h"

#include <QPalette>

#include "widgets/ControlIds.h"
#include "widgets/DialogUnits.h"
#include "widgets/TitleRow.h"
#include "res/ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>

#include <limits>

namespace {

// A null pointer in a row means no text, so tables can leave the field out.
QString textOf(const QString *text)
{
    return text ? *text : QString();
}

// Only the kinds that show a caption or content use the row's text. Lists, combo boxes and pickers
// start empty or at Qt's defaults and are filled by the dialog.
QWidget *makeWidget(const Templates::Control &row, QWidget *parent)
{
    const QString text = textOf(row.text);
    switch (row.kind) {
    case Templates::Kind::Text: {
        auto *label = new QLabel(text, parent);
        label->setAutoFillBackground(false);
        label->setWordWrap(row.style & Templates::WordWrap);
        return label;
    }
    case Templates::Kind::Picture: {
        auto *picture = new QLabel(parent);
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        picture->setAutoFillBackground(false);
        return picture;
    }
    case Templates::Kind::Edit: {
        auto *edit = new QLineEdit(text, parent);
        edit->setReadOnly(row.style & Templates::ReadOnly);
        if (row.style & Templates::Secret)
            edit->setEchoMode(QLineEdit::NoEcho);
        return edit;
    }
    case Templates::Kind::CheckBox: {
        auto *box = new QCheckBox(text, parent);
        box->setAutoFillBackground(false);
        return box;
    }
    case Templates::Kind::ListBox:
        return new QListWidget(parent);
    case Templates::Kind::Button: {
        auto *button = new QPushButton(text, parent);
        // Qt makes a push button inside a dialog auto-default, so this has to be switched off
        // explicitly.
        if (row.style & Templates::NoAutoDefault)
            button->setAutoDefault(false);
        if (row.style & Templates::DefaultButton)
            button->setDefault(true);
        return button;
    }
    case Templates::Kind::TabBar:
        return new QTabBar(parent);
    case Templates::Kind::ComboBox: {
        auto *box = new QComboBox(parent);
        if (row.style & Templates::Editable) {
            // The completer belongs to the line edit, which exists only once the box is editable,
            // so this call comes first.
            box->setEditable(true);
            // Typed texts stay as typed: not added to the list, not
            // completed to an entry of it.
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setCompleter(nullptr);
        }
        return box;
    }
    case Templates::Kind::TextBox: {
        auto *box = new QPlainTextEdit(text, parent);
        box->setReadOnly(row.style & Templates::ReadOnly);
        return box;
    }
    case Templates::Kind::ListView:
        return new QListView(parent);
    case Templates::Kind::GroupBox: {
        auto *group = new QGroupBox(text, parent);
        group->setAutoFillBackground(false);
        return group;
    }
    case Templates::Kind::Line: {
        auto *line = new QFrame(parent);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setLineWidth(1);
        return line;
    }
    case Templates::Kind::DateTime: {
        auto *picker = new QDateTimeEdit(parent);
        picker->setCalendarPopup(true);
        return picker;
    }
    case Templates::Kind::SpinBox:
        return new QSpinBox(parent);
    case Templates::Kind::Progress:
        return new QProgressBar(parent);
    }
    // Reached only by a kind outside the cases above; a bare widget still keeps the row's place in
    // the list.
    return new QWidget(parent);
}

// A one-line edit, and the edit text of an editable combo box, hold a text of
// any length: a line edit's own limit of 32 767 characters would cut a longer
// text as soon as it is shown.
void takeAnyLength(QWidget *widget)
{
    QLineEdit *edit = qobject_cast<QLineEdit *>(widget);
    // A combo box that is not editable has no line edit, which leaves `edit` null and the box
    // untouched.
    if (auto *box = qobject_cast<QComboBox *>(widget))
        edit = box->lineEdit();
    if (edit)
        edit->setMaxLength(std::numeric_limits<int>::max());
}

// The style bits that any kind of control takes.
void applyCommonStyle(QWidget *widget, unsigned style)
{
    if (style & Templates::NoFocus)
        widget->setFocusPolicy(Qt::NoFocus);
    if (style & Templates::Disabled)
        widget->setEnabled(false);
    // An explicit hide outlasts the parent's show(), so the control stays hidden until code shows
    // it.
    if (style & Templates::Hidden)
        widget->hide();
}

} // namespace

// `origin` is in pixels, while the rows are in dialog units. A factory must give its widget the
// right parent itself, since nothing here reparents it.
DialogControls buildControls(QWidget *parent, std::span<const Templates::Control> controls, QPoint origin,
                             const ControlFactory &makeOwnWidget)
{
    DialogControls built;
    built.m_widgets.reserve(qsizetype(controls.size()));
    for (const Templates::Control &row : controls) {
        QWidget *widget = makeOwnWidget ? makeOwnWidget(row, parent) : nullptr;
        if (!widget)
            widget = makeWidget(row, parent);
        const QString name = row.accessibleName ? *row.accessibleName : textOf(row.text);
        // The shift follows the conversion, so it cannot change the rounding: x 5 and width 41
        // give edges 7.5 and 69, hence left 8 and width 61 at any whole-pixel origin.
        placeWidget(widget, row.id, DialogUnits::toPixels(row.x, row.y, row.width, row.height).translated(origin),
                    name);
        // Applied after the factory has had its turn, so style bits hold for its widgets too.
        applyCommonStyle(widget, row.style);
        takeAnyLength(widget);
        built.m_widgets.append(widget);
        // With a repeated number the first row wins; later ones, like unnumbered rows, are reached
        // only through m_widgets.
        if (row.id != 0 && !built.m_byId.contains(row.id))
            built.m_byId.insert(row.id, widget);
    }
    // Buddies point forward as often as back, so they are joined once all exist.
    for (qsizetype i = 0; i < built.m_widgets.size(); ++i) {
        // Every row appended exactly one widget, so the same index fits both lists.
        const Templates::Control &row = controls[std::size_t(i)];
        auto *label = qobject_cast<QLabel *>(built.m_widgets.at(i));
        if (label && row.buddy != 0)
            label->setBuddy(built.control(row.buddy));
    }
    return built;
}

// Starts from the dialog's current palette so that the other colour roles survive.
void setDialogBackground(QDialog *dialog, const QColor &colour)
{
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, Qt::black);
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
}

// A 100 by 40 unit template becomes 150 by 65 pixels, plus the title row's height when there is
// one.
DialogControls buildDialog(QDialog *dialog, const Templates::Dialog &table, const ControlFactory &makeWidget)
{
    setDialogId(dialog, table.id);
    dialog->setWindowTitle(textOf(table.caption));
    dialog->setAccessibleName(textOf(table.caption));

    const int width = DialogUnits::toPixelsX(table.width);
    const int height = DialogUnits::toPixelsY(table.height);
    TitleRow *row = nullptr;
    if (table.titleRow && !Templates::hasControl(table, Ids::IDOK)) {
        row = new TitleRow(dialog);
        row->setGeometry(0, 0, width, TitleRow::rowHeight());
    }
    const int top = row ? TitleRow::rowHeight() : 0;
    dialog->setFixedSize(width, top + height);

    DialogControls built = buildControls(dialog, table.controls, QPoint(0, top), makeWidget);
    built.m_titleRow = row;
    if (row) {
        // With a title row, Return must confirm through its OK even while another button has the
        // focus. This runs after the build because it overrides Qt's auto-default and any
        // DefaultButton bit, on factory-made buttons as well. The row's own OK is not in m_widgets
        // and keeps its settings.
        for (QWidget *widget : built.m_widgets) {
            if (auto *button = qobject_cast<QPushButton *>(widget)) {
                button->setAutoDefault(false);
                button->setDefault(false);
            }
        }
    }
    return built;
}
