#pragma once

// What the appointments and tasks dialogs of a contact share: two lists of
// the contact's items (upper and lower), each with a view/modify and a delete
// button, and the subject choice with NEW. The dialogs (CAppointmentDlg,
// CTaskDlg) say which folder they show, how its items split between the lists
// and how an item is added, shown and deleted.
//
// The opener sets `names` and `dateStyle`, then runs the dialog modally; every
// time it is shown it starts afresh (OnInitDialog). The title row's OK closes
// it; nothing is done on closing, every change having been stored when it was
// made.
//
// Each row keeps the stored id of its item, so VIEW MODIFY and DELETE act on
// the item the row shows even when another program changed the folder since
// the lists were filled. Every command ends with RefreshLists. A failure to
// read or store is told through the prompter in plain words.

#include "data/PimAccess.h"
#include "pim/ItemRow.h"
#include "pim/SubjectForms.h"
#include "res/templates/TemplateTypes.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QRect>
#include <QSize>

class Prompter;
class QComboBox;
class QListWidget;
class QPushButton;

class ContactItemsDlg : public QDialog
{
    Q_OBJECT

public:
    // In: the contact's names and the date style ("USA" or "EURO": the lists'
    // dates and the item editors' follow it), set before the dialog is shown.
    ContactNames names;
    QString dateStyle = QStringLiteral("USA");

    // Fills the subject choice (forms 1 to 5 when not empty, then form 6,
    // the first entry beginning with form 6 selected) and the lists. Run by
    // every show; callable directly.
    void OnInitDialog();
    // Reads the folder anew and fills both lists; all four buttons end
    // disabled. When the folder cannot be had, tells "Default Folder Error"
    // and shows empty lists, and NEW stays disabled until a refresh finds
    // the folder.
    virtual void RefreshLists() = 0;

    // NEW: opens a new item whose subject is the combo box's text in the item
    // editor and stores it when the user confirms (also unchanged); a new
    // item cancelled in the editor is not stored. Then refreshes.
    void OnNew();
    // The lists' buttons; each does nothing without a selected row.
    void OnViewModifyUpper() { viewRow(Upper); }
    void OnViewModifyLower() { viewRow(Lower); }
    void OnDeleteUpper() { deleteRow(Upper); }
    void OnDeleteLower() { deleteRow(Lower); }

    // Makes the dialog as large as `window` (the main window's size, so it
    // covers it as the handheld's full-screen dialogs did), never smaller than
    // its template: the lists and the combo box take the extra room, the
    // buttons keep to the right edge.
    void fitToWindow(const QSize &window);

    // The six forms of the last initialisation.
    const SubjectForms &subjectForms() const { return m_forms; }
    // The rows shown, with their items' ids, in list order.
    const QList<ItemRow> &upperRows() const { return m_rows[Upper]; }
    const QList<ItemRow> &lowerRows() const { return m_rows[Lower]; }
    // True while the folder could be had at the last refresh.
    bool hasFolder() const { return m_hasFolder; }

    QListWidget *upperList() const { return m_lists[Upper]; }
    QListWidget *lowerList() const { return m_lists[Lower]; }
    QComboBox *subjectCombo() const { return m_subject; }

protected:
    // Builds the dialog from `table` on `background`; `folder` is the folder
    // whose presence each refresh checks. `pim` and `prompter` must outlive
    // the dialog.
    ContactItemsDlg(PimAccess &pim, Prompter &prompter, const Templates::Dialog &table, PimFolderId folder,
                    const QColor &background, QWidget *parent);

    void showEvent(QShowEvent *event) override;

    // Checks the folder (telling "Default Folder Error" when it cannot be
    // had); true when it can be used.
    bool checkFolder();
    // Shows `upper` and `lower` in the lists; no row selected afterwards.
    void showRows(QList<ItemRow> upper, QList<ItemRow> lower);
    // Tells the user a failed `status`; does nothing for success.
    void report(const Status &status);

    // The item work of the commands, on the folder's items.
    virtual Status addItem(const QString &subject) = 0;
    virtual Status viewItem(std::int64_t id) = 0;
    virtual Status deleteItem(std::int64_t id) = 0;

    // How Display opens an item: in its editor, with the dates in a date style.
    template <class Item>
    using Display = bool (PimAccess::*)(Item &, const QString &) const;

    // Shows the stored `item` in its editor (`display`, in the dialog's date
    // style) and stores it with `save` when the user confirmed a change; an
    // item cancelled or left as it was is not written again.
    template <class Item>
    Status displayAndStore(Item &item, Display<Item> display, Status (PimAccess::*save)(Item &))
    {
        const Item shown = item;
        if (!(m_pim.*display)(item, dateStyle) || item == shown)
            return Status::ok();
        return (m_pim.*save)(item);
    }
    // Shows the new, unstored `item` in its editor and stores it with `save`
    // only when the user confirmed it: a new item cancelled is never stored.
    template <class Item>
    Status displayAndAdd(Item &item, Display<Item> display, Status (PimAccess::*save)(Item &))
    {
        return (m_pim.*display)(item, dateStyle) ? (m_pim.*save)(item) : Status::ok();
    }
    virtual const QString &deleteQuestion() const = 0;

    PimAccess &m_pim;
    Prompter &m_prompter;

private:
    enum Which { Upper = 0, Lower = 1 };

    // The id of the selected row of list `which`; 0 when none is selected.
    std::int64_t selectedId(Which which) const;
    void viewRow(Which which);
    void deleteRow(Which which);
    void updateButtons();
    // Where `child` stands in the template (pixels); empty when it is not one
    // of the dialog's controls.
    QRect placeOf(const QWidget *child) const;

    PimFolderId m_folder;
    SubjectForms m_forms;
    bool m_hasFolder = false;
    QList<ItemRow> m_rows[2];
    QListWidget *m_lists[2] = {nullptr, nullptr};   // children, owned by the dialog
    QPushButton *m_view[2] = {nullptr, nullptr};    // children
    QPushButton *m_delete[2] = {nullptr, nullptr};  // children
    QComboBox *m_subject = nullptr;                 // child
    QPushButton *m_new = nullptr;                   // child
    QWidget *m_titleRow = nullptr;                  // child; null when the template has its own OK
    // The template's size and its controls' places, which fitToWindow starts from.
    QSize m_templateSize;
    QList<QPair<QWidget *, QRect>> m_templatePlaces;
};
