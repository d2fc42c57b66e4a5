#pragma once

// The subject forms of a contact: six texts made from its names that tie an
// appointment or a task to it. An item belongs to the contact when its subject
// begins with one of the forms; the appointments and tasks dialogs put one of
// them into the subject of every item they create.

#include <QString>
#include <QStringList>

#include <array>

// The contact's texts the forms are made from.
struct ContactNames
{
    QString first;
    QString middle;
    QString last;
    QString company;
    QString fileAs;
};

// Forms 1 to 6 at indexes 0 to 5; a form whose condition fails is empty.
//  1. last name; with a first name, "Last, First Middle"
//  2. "First Middle Last" (needs a first name)
//  3. the company
//  4. form 1 (form 2 without a last name) " (" company ")"
//  5. company " (" form 1 (or 2) ")"
//     (4 and 5 need a company and a first or last name)
//  6. the file-as text
// Forms 1 and 2 lose their trailing blanks.
using SubjectForms = std::array<QString, 6>;

SubjectForms subjectForms(const ContactNames &names);

// The subject choices offered for a new item: forms 1 to 5 that are not
// empty, in that order, then form 6 always (also when it is empty).
QStringList subjectChoices(const SubjectForms &forms);

// The choice preselected: the first of `choices` that begins with form 6,
// compared without regard to case. Form 6 is always among the choices, so
// this is a valid index whenever `choices` came from subjectChoices; -1 only
// for a list that holds no such entry.
int preselectedChoice(const QStringList &choices, const SubjectForms &forms);

// Which form ties `subject` to the contact: the number (1..6) of the first
// form, in order, that is not empty and is an exact, case-sensitive prefix of
// `subject`; 0 when none is.
int matchingForm(const SubjectForms &forms, const QString &subject);

inline bool belongsToContact(const SubjectForms &forms, const QString &subject)
{
    return matchingForm(forms, subject) != 0;
}

// The texts a subject begins with when it belongs to the contact: the forms
// that are not empty, each once, in form order. The items whose subjects
// begin with one of them are exactly the items belongsToContact takes (what
// device::PimService::appointmentsBeginningWith and tasksBeginningWith find
// through the subject index).
QStringList subjectPrefixes(const SubjectForms &forms);
