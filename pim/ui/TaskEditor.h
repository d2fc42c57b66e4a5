#pragma once

// The task editor that the personal-information service's Display opens:
// subject, start date, due date, the complete flag, the completion date (each
// date a date or "None"), importance (low, normal, high) and the notes (body
// text), built from its template (res/templates/TaskEditorTemplate.h) under
// the shared title row. The title row's OK and Return (outside the notes,
// where Return breaks the line) confirm; Escape and the close button cancel.
//
// The editor works on a copy: the caller reads values() after the user
// confirmed and puts them into its item; a cancelled editor changes nothing.

#include "data/PimAccess.h"
#include "pim/ui/ItemFields.h"
#include "widgets/TextControl.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;

class TaskEditor : public QDialog
{
    Q_OBJECT

public:
    // Shows `item`'s values, the dates in `dateStyle` ("USA" or "EURO",
    // data/DateStyle.h). `parent` may be null.
    TaskEditor(const TaskItem &item, const QString &dateStyle, QWidget *parent = nullptr);

    // The item given with the values the controls show (its id kept). A field
    // left as shown keeps the item's own value; an importance outside 0..2
    // shows as the nearest one.
    TaskItem values() const;

private:
    TaskItem m_item;
    TextControl m_subject;
    std::unique_ptr<ItemDateField> m_start;
    std::unique_ptr<ItemDateField> m_due;
    QCheckBox *m_complete = nullptr; // child, owned by this dialog
    std::unique_ptr<ItemDateField> m_done;
    QComboBox *m_importance = nullptr; // child, owned by this dialog
    int m_shownImportance = 1;
    TextControl m_body;
};
