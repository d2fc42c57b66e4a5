#pragma once

// "Task" (dialog template 155): the tasks of one contact, the completed ones
// in the upper list and the others in the lower one, each in folder order, on
// light blue. A task belongs to the contact when its subject begins with one
// of the contact's subject forms (pim/SubjectForms.h). See ContactItemsDlg for
// the inputs, the commands and how failures are told.

#include "pim/ui/ContactItemsDlg.h"

class CTaskDlg : public ContactItemsDlg
{
    Q_OBJECT

public:
    // `pim` and `prompter` must outlive the dialog.
    CTaskDlg(PimAccess &pim, Prompter &prompter, QWidget *parent = nullptr);

    static QColor backgroundColour() { return QColor(146, 214, 239); }

    // Reads every task in one go and splits the contact's on their complete
    // flag.
    void RefreshLists() override;

protected:
    Status addItem(const QString &subject) override;
    Status viewItem(std::int64_t id) override;
    Status deleteItem(std::int64_t id) override;
    const QString &deleteQuestion() const override;
};
