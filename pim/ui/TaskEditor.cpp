/*
 * Edits a copy of one task in a form. The constructor builds the controls and fills them from the
 * item, and values() assembles the edited task from them; nothing is stored here, so the caller
 * decides whether to use the result. Each field remembers what it was given, so untouched values
 * come back unchanged.
 */
#include "pim/ui/TaskEditor.h"

#include "data/DateStyle.h"
#include "res/ids.h"
#include "res/templates/TaskEditorTemplate.h"
#include "widgets/DetailFont.h"
#include "widgets/DialogTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace {

// The local date today.
CalendarDateTime today() { return CalendarDateTime::fromQDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))); }

} // namespace

TaskEditor::TaskEditor(const TaskItem &item, const QString &dateStyle, QWidget *parent)
    : QDialog(parent), m_item(item)
{
    setDialogBackground(this, QColor(146, 214, 239));
    // The form's narrow font, so that every label fits its column.
    setFont(detailFont(QFont::Normal));
    const DialogControls controls = buildDialog(this, Templates::TaskEditor);

    // The fields are made on the heap because ItemDateField can be neither copied nor moved. The
    // references captured here are used only while the constructor runs.
    const auto dateField = [&controls, &dateStyle](int setId, int pickerId) {
        return std::make_unique<ItemDateField>(controls.get<QCheckBox>(setId), controls.get<QDateTimeEdit>(pickerId),
                                               datePattern(dateStyle), today);
    };
    m_subject = TextControl(controls.get<QLineEdit>(Ids::IDC_ITEM_SUBJECT));
    m_start = dateField(Ids::IDC_ITEM_START_SET, Ids::IDC_ITEM_START);
    m_due = dateField(Ids::IDC_ITEM_DUE_SET, Ids::IDC_ITEM_DUE);
    m_complete = controls.get<QCheckBox>(Ids::IDC_ITEM_COMPLETE);
    m_done = dateField(Ids::IDC_ITEM_DONE_SET, Ids::IDC_ITEM_DONE);
    m_importance = controls.get<QComboBox>(Ids::IDC_ITEM_IMPORTANCE);
    // The order matters: the index is stored as the importance, 0 for low, 1 for normal and 2 for
    // high.
    m_importance->addItems({Texts::ImportanceLow, Texts::ImportanceNormal, Texts::ImportanceHigh});
    m_body = TextControl(controls.get<QPlainTextEdit>(Ids::IDC_ITEM_BODY));

    m_subject.show(item.subject);
    m_start->show(item.startDate);
    m_due->show(item.dueDate);
    m_complete->setChecked(item.complete);
    m_done->show(item.dateCompleted);
    // An importance outside 0 to 2 is shown as the nearest choice: 7 selects index 2. values()
    // compares against this index, so the 7 is kept unless the user picks another entry.
    m_shownImportance = std::clamp(item.importance, 0, 2);
    m_importance->setCurrentIndex(m_shownImportance);
    m_body.show(item.body);
}

TaskItem TaskEditor::values() const
{
    // Starting from the original keeps whatever the form does not show. It also lets
    // displayAndStore find an untouched item equal to the one it opened and skip the save.
    TaskItem edited = m_item;
    edited.subject = m_subject.value();
    edited.startDate = m_start->value();
    edited.dueDate = m_due->value();
    edited.complete = m_complete->isChecked();
    edited.dateCompleted = m_done->value();
    if (m_importance->currentIndex() != m_shownImportance)
        edited.importance = m_importance->currentIndex();
    edited.body = m_body.value();
    return edited;
}
