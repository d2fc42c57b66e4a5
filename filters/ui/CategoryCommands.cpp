/*
 * Fills a category dialog from the caller's lists, runs it through the prompter and returns the
 * leading selectedCount entries of selectedNames.
 */
#include "filters/ui/CategoryCommands.h"

#include "filters/ui/CMultiCatDlg.h"
#include "widgets/Prompter.h"

#include <algorithm>

QStringList chooseCategoriesInDialog(const QStringList &names, const QStringList &selected, Prompter &prompter,
                                     QWidget *parent)
{
    CMultiCatDlg dialog(parent);
    dialog.categoryNames = names;
    dialog.categoryCount = static_cast<int>(names.size());
    dialog.selectionText = QStringLiteral("~");
    dialog.selectedNames = selected;
    dialog.selectedCount = static_cast<int>(selected.size());
    if (prompter.exec(dialog) != QDialog::Accepted)
        return QStringList();
    // A count of 5 with 3 names gives 3. A negative count becomes 0, because mid() with length -1
    // would return the whole list.
    const int chosen = std::clamp(dialog.selectedCount, 0, static_cast<int>(dialog.selectedNames.size()));
    return dialog.selectedNames.mid(0, chosen);
}
