/*
 * Turns a contact's names into six texts and tests item subjects against them. subjectForms fills
 * the array by fixed position, and the other functions read it by that position, so a change of
 * order must be made in all of them. No state is kept between calls.
 */
#include "pim/SubjectForms.h"

namespace {

// `text` without the blanks at its end.
QString withoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

} // namespace

SubjectForms subjectForms(const ContactNames &names)
{
    const QString space = QStringLiteral(" ");
    SubjectForms forms;
    if (!names.last.isEmpty()) {
        QString form = names.last;
        // The middle name is joined even when empty: "Smith" and "Ann" alone give "Smith, Ann ",
        // which the trim below cuts to "Smith, Ann".
        if (!names.first.isEmpty())
            form += QStringLiteral(", ") + names.first + space + names.middle;
        forms[0] = withoutTrailingBlanks(form);
    }
    if (!names.first.isEmpty()) {
        QString form = names.first + space;
        if (!names.middle.isEmpty())
            form += names.middle + space;
        form += names.last;
        forms[1] = withoutTrailingBlanks(form);
    }
    forms[2] = names.company;
    if (!names.company.isEmpty() && !(names.last.isEmpty() && names.first.isEmpty())) {
        const QString &name = names.last.isEmpty() ? forms[1] : forms[0];
        forms[3] = name + QStringLiteral(" (") + names.company + QStringLiteral(")");
        forms[4] = names.company + QStringLiteral(" (") + name + QStringLiteral(")");
    }
    forms[5] = names.fileAs;
    return forms;
}

QStringList subjectChoices(const SubjectForms &forms)
{
    QStringList choices;
    for (int i = 0; i < 5; ++i) {
        if (!forms[std::size_t(i)].isEmpty())
            choices.append(forms[std::size_t(i)]);
    }
    choices.append(forms[5]);
    return choices;
}

int preselectedChoice(const QStringList &choices, const SubjectForms &forms)
{
    for (qsizetype i = 0; i < choices.size(); ++i) {
        // An empty form 6 is a prefix of every text, so index 0 is then chosen.
        if (choices.at(i).startsWith(forms[5], Qt::CaseInsensitive))
            return int(i);
    }
    return -1;
}

int matchingForm(const SubjectForms &forms, const QString &subject)
{
    for (std::size_t i = 0; i < forms.size(); ++i) {
        // Without the empty check, one missing name would match every subject. Form 1 wins over
        // form 4, which begins with it: "Smith, Ann (Bakery)" gives 1.
        if (!forms[i].isEmpty() && subject.startsWith(forms[i], Qt::CaseSensitive))
            return int(i) + 1;
    }
    return 0;
}

QStringList subjectPrefixes(const SubjectForms &forms)
{
    QStringList prefixes;
    for (const QString &form : forms) {
        if (!form.isEmpty() && !prefixes.contains(form))
            prefixes.append(form);
    }
    return prefixes;
}
