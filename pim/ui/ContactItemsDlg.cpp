/*
 * Runs the two-list dialog that the appointment and task dialogs build on. Showing it fills the
 * subject choice and calls the derived RefreshLists, which is expected to call checkFolder and
 * then showRows. Each row's text goes into a list widget and its id into m_rows under the same
 * index, so a button click can be turned back into an item. The commands pass that id to the
 * derived class, report the result and refresh. Layout is separate: the constructor records the
 * template's places once, and fitToWindow works from them.
 */
#include "pim/ui/ContactItemsDlg.h"

#include "widgets/DetailFont.h"
#include "widgets/DialogTemplate.h"
#include "widgets/Prompter.h"
#include "widgets/TitleRow.h"
#include "res/ids.h"
#include "res/texts.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr int SmallestPixelSize = 8;

// The room a caption has inside its widget: a button's frame and padding take
// some of it.
QSize roomFor(const QWidget *widget)
{
    // A button of 60 by 24 pixels leaves 56 by 22 for its caption; a label keeps its full size.
    const int inset = qobject_cast<const QPushButton *>(widget) ? 4 : 0;
    return QSize(widget->width() - inset, widget->height() - inset / 2);
}

bool fits(const QString &text, const QFont &font, const QSize &room)
{
    const QFontMetrics metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Two pixels of extra height are tolerated: two lines of 12 pixels need 24 and still pass in a
    // room of 22.
    return widest <= room.width() && int(lines.size()) * metrics.height() <= room.height() + 2;
}

// Makes the caption of `widget` (a label or a button) readable whole: a
// button high enough for two lines breaks its caption at its first blank when
// one line is too wide; then the font shrinks, pixel by pixel down to 8, until
// the caption fits.
void fitCaption(QWidget *widget)
{
    auto *label = qobject_cast<QLabel *>(widget);
    auto *button = qobject_cast<QPushButton *>(widget);
    if (!label && !button)
        return;
    QString text = label ? label->text() : button->text();
    QFont font = widget->font();
    const QSize room = roomFor(widget);
    // Breaking the caption comes before shrinking because it keeps the larger font. Only the first
    // blank becomes a line break, and the broken caption is kept even if a line is still too wide;
    // the loop below then shrinks it.
    if (button && !fits(text, font, room) && text.contains(QLatin1Char(' '))) {
        QString broken = text;
        broken[broken.indexOf(QLatin1Char(' '))] = QLatin1Char('\n');
        if (QFontMetrics(font).height() * 2 <= room.height() + 2) {
            text = broken;
            button->setText(text);
        }
    }
    // pixelSize() is -1 for a font set in points, so the line height serves as the starting size
    // instead.
    int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    // The loop ends at 8 pixels even if the caption still does not fit, and a font already at 8 or
    // smaller is left alone.
    while (pixels > SmallestPixelSize && !fits(text, font, room)) {
        --pixels;
        font.setPixelSize(pixels);
    }
    if (font != widget->font())
        widget->setFont(font);
}

} // namespace

ContactItemsDlg::ContactItemsDlg(PimAccess &pim, Prompter &prompter, const Templates::Dialog &table,
                                 PimFolderId folder, const QColor &background, QWidget *parent)
    : QDialog(parent), m_pim(pim), m_prompter(prompter), m_folder(folder)
{
    // The list font: twelve pixels high, five wide on average, so a row's date
    // and subject show in the list's width.
    setFont(detailFont(QFont::Normal));
    setDialogBackground(this, background);
    const DialogControls controls = buildDialog(this, table);
    m_titleRow = controls.titleRow();

    m_lists[Upper] = controls.get<QListWidget>(Ids::IDC_PIM_UPPER_LIST);
    m_lists[Lower] = controls.get<QListWidget>(Ids::IDC_PIM_LOWER_LIST);
    m_view[Upper] = controls.get<QPushButton>(Ids::IDC_PIM_UPPER_VIEW);
    m_view[Lower] = controls.get<QPushButton>(Ids::IDC_PIM_LOWER_VIEW);
    m_delete[Upper] = controls.get<QPushButton>(Ids::IDC_PIM_UPPER_DELETE);
    m_delete[Lower] = controls.get<QPushButton>(Ids::IDC_PIM_LOWER_DELETE);
    m_subject = controls.get<QComboBox>(Ids::IDC_PIM_SUBJECT);
    m_new = controls.get<QPushButton>(Ids::IDC_PIM_NEW);

    for (QWidget *widget : controls.widgets())
        fitCaption(widget);
    // Taken before any fitToWindow call has moved a control. These places must stay unchanged
    // afterwards, since every later layout is worked out from them.
    m_templateSize = size();
    for (QWidget *widget : controls.widgets())
        m_templatePlaces.append({widget, widget->geometry()});
    if (m_titleRow)
        m_templatePlaces.append({m_titleRow, m_titleRow->geometry()});

    for (QListWidget *list : m_lists) {
        // One row at a time; rows wider than the list scroll sideways.
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setUniformItemSizes(true);
        connect(list, &QListWidget::itemSelectionChanged, this, &ContactItemsDlg::updateButtons);
    }
    connect(m_view[Upper], &QPushButton::clicked, this, &ContactItemsDlg::OnViewModifyUpper);
    connect(m_view[Lower], &QPushButton::clicked, this, &ContactItemsDlg::OnViewModifyLower);
    connect(m_delete[Upper], &QPushButton::clicked, this, &ContactItemsDlg::OnDeleteUpper);
    connect(m_delete[Lower], &QPushButton::clicked, this, &ContactItemsDlg::OnDeleteLower);
    connect(m_new, &QPushButton::clicked, this, &ContactItemsDlg::OnNew);
    // At this point the lists are empty and m_hasFolder is false, so all five buttons start
    // disabled until a refresh and a selection enable them.
    updateButtons();
}

void ContactItemsDlg::showEvent(QShowEvent *event)
{
    // A shown call starts afresh; a window restored by the window system keeps
    // what the user did.
    if (!event->spontaneous())
        OnInitDialog();
    QDialog::showEvent(event);
}

void ContactItemsDlg::OnInitDialog()
{
    // The leading :: is needed: inside the class, the plain name finds the member getter
    // subjectForms(), which hides the free function.
    m_forms = ::subjectForms(names);
    const QStringList choices = subjectChoices(m_forms);
    m_subject->clear();
    m_subject->addItems(choices);
    // A negative index, meaning no match, becomes 0, so the first entry is selected rather than
    // none.
    m_subject->setCurrentIndex(std::max(0, preselectedChoice(choices, m_forms)));
    RefreshLists();
}

bool ContactItemsDlg::checkFolder()
{
    // Asked again on each call, because updateButtons and OnNew rely on the stored answer to
    // decide whether NEW may run.
    m_hasFolder = m_pim.getDefaultFolder(static_cast<int>(m_folder)).isOk();
    if (!m_hasFolder)
        m_prompter.information(Texts::DefaultFolderError);
    return m_hasFolder;
}

void ContactItemsDlg::showRows(QList<ItemRow> upper, QList<ItemRow> lower)
{
    // m_rows and the list widgets must change together: selectedId uses a row's position in the
    // list as its index into m_rows, so a list sorted or filtered on its own would lead to the
    // wrong item.
    m_rows[Upper] = std::move(upper);
    m_rows[Lower] = std::move(lower);
    for (int which : {Upper, Lower}) {
        QListWidget *list = m_lists[which];
        QStringList texts;
        texts.reserve(m_rows[which].size());
        for (const ItemRow &row : std::as_const(m_rows[which]))
            texts.append(row.text);
        // Filled without a signal per row; the buttons follow once, below.
        const QSignalBlocker blocker(list);
        // Clearing a list with a selected row could otherwise signal a selection change and run
        // updateButtons while the lists are half filled.
        list->clear();
        list->addItems(texts);
    }
    updateButtons();
}

void ContactItemsDlg::report(const Status &status)
{
    if (!status)
        m_prompter.information(status.message());
}

void ContactItemsDlg::updateButtons()
{
    for (int which : {Upper, Lower}) {
        const QListWidget *list = m_lists[which];
        // The two lists are judged separately, so a row may be selected in each, and each pair of
        // buttons acts on its own list.
        const bool enable = list->count() > 0 && !list->selectedItems().isEmpty();
        m_view[which]->setEnabled(enable);
        m_delete[which]->setEnabled(enable);
    }
    m_new->setEnabled(m_hasFolder);
}

std::int64_t ContactItemsDlg::selectedId(Which which) const
{
    const QListWidget *list = m_lists[which];
    const QList<QListWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return 0;
    const int row = list->row(selected.first());
    // The range check keeps a row without a matching entry from reading past m_rows. It gives 0,
    // which the callers take as nothing selected, so an item with id 0 cannot be viewed or deleted
    // here.
    return row >= 0 && row < m_rows[which].size() ? m_rows[which].at(row).id : 0;
}

void ContactItemsDlg::OnNew()
{
    // The button is disabled in this case, but OnNew is public and can be called directly.
    if (!m_hasFolder)
        return;
    // A cancelled editor comes back as success, so report stays silent then. The failure message
    // is shown before the refresh, which may have a message of its own.
    report(addItem(m_subject->currentText()));
    RefreshLists();
}

void ContactItemsDlg::viewRow(Which which)
{
    const std::int64_t id = selectedId(which);
    if (id == 0)
        return;
    report(viewItem(id));
    RefreshLists();
}

void ContactItemsDlg::deleteRow(Which which)
{
    // The id is read before the question is asked, so the answer applies to the row selected when
    // the button was clicked. Any answer but Yes leaves without deleting or refreshing.
    const std::int64_t id = selectedId(which);
    if (id == 0)
        return;
    if (m_prompter.question(deleteQuestion(), Texts::AppTitle, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    report(deleteItem(id));
    RefreshLists();
}

void ContactItemsDlg::fitToWindow(const QSize &window)
{
    // Worked out from the template's places each time, so fitting twice is
    // fitting once.
    const int width = std::max(m_templateSize.width(), window.width());
    const int height = std::max(m_templateSize.height(), window.height());
    const int dx = width - m_templateSize.width();
    const int dy = height - m_templateSize.height();
    const int upperGrowth = dy / 2;
    // The lower list takes the odd pixel: with dy 41 the upper list grows by 20 and the lower by
    // 21, so no gap is left at the bottom.
    const int lowerGrowth = dy - upperGrowth;
    const QRect upper = placeOf(m_lists[Upper]);
    const QRect lower = placeOf(m_lists[Lower]);

    for (const auto &[child, templatePlace] : std::as_const(m_templatePlaces)) {
        QRect place = templatePlace;
        // The title row spans the full window width and keeps its height and position.
        if (child == m_titleRow) {
            place.setWidth(width);
        } else if (child == m_lists[Upper]) {
            place.setSize(place.size() + QSize(dx, upperGrowth));
        } else if (child == m_lists[Lower]) {
            place.translate(0, upperGrowth);
            place.setSize(place.size() + QSize(dx, lowerGrowth));
        } else {
            // Below a list: moved down by what the lists above grew.
            if (place.top() > upper.bottom())
                place.translate(0, upperGrowth);
            // The place may already have moved by upperGrowth, so the limit moves with it. With a
            // lower list ending at 200 and growths of 20 and 21, a control at 210 goes to 230,
            // passes 220 and ends at 251; one between the lists, at 120, stops at 140.
            if (place.top() > lower.bottom() + upperGrowth)
                place.translate(0, lowerGrowth);
            // Buttons shift sideways without stretching, and the combo box widens; other controls
            // keep their horizontal place and width.
            if (qobject_cast<QPushButton *>(child))
                place.translate(dx, 0);
            else if (child == m_subject)
                place.setWidth(place.width() + dx);
        }
        child->setGeometry(place);
    }
    // This sets both the minimum and maximum size, so the user cannot resize the dialog, while a
    // later call can still set another size.
    setFixedSize(width, height);
}

QRect ContactItemsDlg::placeOf(const QWidget *child) const
{
    for (const auto &[widget, place] : m_templatePlaces) {
        if (widget == child)
            return place;
    }
    return QRect();
}
