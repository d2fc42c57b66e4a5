#pragma once

// The appointment editor that the personal-information service's Display
// opens: subject, location, start and end (date and time, or "None"), and the
// notes (body text), built from its template (res/templates/
// AppointmentEditorTemplate.h) under the shared title row. The title row's OK
// and Return (outside the notes, where Return breaks the line) confirm;
// Escape and the close button cancel.
//
// The editor works on a copy: the caller reads values() after the user
// confirmed and puts them into its item; a cancelled editor changes nothing.

#include "data/PimAccess.h"
#include "pim/ui/ItemFields.h"
#include "widgets/TextControl.h"

#include <QDialog>

#include <memory>

class AppointmentEditor : public QDialog
{
    Q_OBJECT

public:
    // Shows `item`'s values, the dates in `dateStyle` ("USA" or "EURO").
    // `parent` may be null.
    AppointmentEditor(const AppointmentItem &item, const QString &dateStyle, QWidget *parent = nullptr);

    // The item given with the values the controls show (its id kept). A field
    // left as shown keeps the item's own value.
    AppointmentItem values() const;

    // The pickers' display format: the date in `dateStyle` (data/DateStyle.h)
    // and the time of day to the minute.
    static QString dateTimeFormat(const QString &dateStyle);

private:
    // The value a newly set start or end shows: the start plus one hour for an
    // end when the start is set; else the current local hour.
    CalendarDateTime freshEnd() const;

    AppointmentItem m_item;
    TextControl m_subject;
    TextControl m_location;
    std::unique_ptr<ItemDateField> m_start;
    std::unique_ptr<ItemDateField> m_end;
    TextControl m_body;
};
