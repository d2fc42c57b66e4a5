// What the browser view shows of the selected contact: the selection with the
// letter tabs and the find box, the two view modes, the page tabs, the group
// buttons of the Select View, the drawing of the detail area, the controls'
// colours, and the hold on an address that starts the mail program or the web
// browser. Start-up, the list's builds and the commands are in
// CTelvaneView.cpp.

#include "browser/ui/CTelvaneView.h"

#include "browser/BrowserState.h"
#include "browser/GroupFields.h"
#include "browser/LaunchTarget.h"
#include "browser/Selection.h"
#include "browser/ui/CContactListBox.h"
#include "browser/ui/DetailPainter.h"
#include "device/Launcher.h"
#include "settings/AppSettings.h"
#include "widgets/CommandMap.h"
#include "widgets/TextMeasure.h"

#include <QContextMenuEvent>
#include <QGesture>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>

void CTelvaneView::OnSelChangePageTab()
{
    m_state.currentPageTab = m_form.pageTabs->currentIndex();
    if (m_state.currentPageTab == MiscPageTab) {
        m_detailText = m_session.currentContact().body;
        updateData(false);
    }
    followPageTab();
    refreshDetail();
}

void CTelvaneView::followPageTab()
{
    m_form.followPageTab(m_state.currentViewMode == ViewMode::Select, m_state.currentPageTab);
}

void CTelvaneView::OnTapAndHold(const QPoint &globalPoint)
{
    const LaunchTarget target =
        launchTargetAt(mapFromGlobal(globalPoint), m_state.currentViewMode, m_state.currentPageTab,
                       m_state.currentField[static_cast<size_t>(FieldGroup::Web)], m_session.currentContact());
    const LaunchPrograms programs = LaunchPrograms::fromEnvironment();
    if (const std::optional<LaunchCommand> command = launchCommandFor(target, programs))
        Launcher(programs).start(*command);
}

bool CTelvaneView::event(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gesture = static_cast<QGestureEvent *>(event)->gesture(Qt::TapAndHoldGesture);
        // A held right button is answered by the context-menu event instead.
        if (gesture && gesture->state() == Qt::GestureFinished
            && !(QGuiApplication::mouseButtons() & Qt::RightButton)) {
            OnTapAndHold(static_cast<QTapAndHoldGesture *>(gesture)->position().toPoint());
            return true;
        }
    }
    return QWidget::event(event);
}

void CTelvaneView::contextMenuEvent(QContextMenuEvent *event)
{
    OnTapAndHold(event->globalPos());
    event->accept();
}

void CTelvaneView::applyControlColours()
{
    const QFont font = m_form.applyColours(m_settings);
    m_session.setTextWidth(
        [measure = std::make_shared<TextMeasure>(font)](QStringView text) { return measure->width(text); });
    refreshDetail();
}

DetailDrawing CTelvaneView::detailDrawing() const
{
    const OleDate today = m_clock();
    const bool hasRows = m_form.contactList->count() > 0;
    if (m_state.currentViewMode == ViewMode::Select)
        return selectViewDrawing(m_session.currentContact(), m_state.currentField, selectedPhoneLetter(), hasRows, m_settings,
                                 today);
    return pageViewDrawing(m_session.currentContact(), m_state.currentPageTab, hasRows, m_settings, today);
}

void CTelvaneView::showSelectViewControls(bool visible)
{
    for (QPushButton *button : m_form.groupButtons)
        button->setVisible(visible);
}

void CTelvaneView::OnPageView()
{
    // A page number from outside the six pages opens the first page.
    const int page = m_settings.pageTab >= 0 && m_settings.pageTab < FieldGroupCount ? m_settings.pageTab : 0;
    m_state.currentViewMode = ViewMode::Page;
    m_state.currentPageTab = page;
    m_form.pageTabs->show();
    showSelectViewControls(false);
    m_settingTabFromCode = true;
    m_form.pageTabs->setCurrentIndex(page);
    m_settingTabFromCode = false;
    followPageTab();
    refreshDetail();
}

void CTelvaneView::OnSelectView()
{
    m_state.currentViewMode = ViewMode::Select;
    m_form.pageTabs->hide();
    showSelectViewControls(true);
    followPageTab();
    refreshDetail();
}

void CTelvaneView::OnUpdatePageView(CommandUi &ui) { ui.setCheck(m_state.currentViewMode == ViewMode::Page); }

void CTelvaneView::OnUpdateSelectView(CommandUi &ui) { ui.setCheck(m_state.currentViewMode == ViewMode::Select); }

void CTelvaneView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The form itself, and the static texts on it, show the dialog colour.
    painter.fillRect(rect(), BrowserLook::DialogColour);
    if (m_state.currentViewMode == ViewMode::Select)
        DrawSelectView(painter);
    else
        DrawPageView(painter);
}

void CTelvaneView::refreshDetail()
{
    const DetailDrawing drawing = detailDrawing();
    // The indexes follow the fields shown, for "Set".
    if (m_state.currentViewMode == ViewMode::Select)
        m_state.currentFieldIndex = shownFieldIndexes(drawing, m_state.currentFieldIndex);
    m_form.showDrawing(drawing, m_state.currentViewMode == ViewMode::Select);
    // The button opens the selected contact's note: none, nothing to open.
    m_form.notesButton->setEnabled(m_session.currentContact().recordIndex >= 0);
    update();
}

void CTelvaneView::DrawSelectView(QPainter &painter) { paintDetail(painter, detailDrawing(), m_settings); }

void CTelvaneView::DrawPageView(QPainter &painter) { paintDetail(painter, detailDrawing(), m_settings); }

QChar CTelvaneView::selectedPhoneLetter() const
{
    return m_session.phoneLetterOf(m_form.contactList->currentSelection());
}

void CTelvaneView::pressGroupButton(FieldGroup group)
{
    advanceGroup(group, m_session.currentContact(), selectedPhoneLetter(), m_settings, m_state.currentField);
    refreshDetail();
}

void CTelvaneView::OnCompButton() { pressGroupButton(FieldGroup::CompName); }

void CTelvaneView::OnBusButton() { pressGroupButton(FieldGroup::Tel); }

void CTelvaneView::OnCellButton() { pressGroupButton(FieldGroup::Mobile); }

void CTelvaneView::OnBusAddButton() { pressGroupButton(FieldGroup::Address); }

void CTelvaneView::OnEmailButton() { pressGroupButton(FieldGroup::Web); }

void CTelvaneView::OnCatButton() { pressGroupButton(FieldGroup::Misc); }

bool CTelvaneView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form.findBox) {
        if (event->type() == QEvent::FocusIn)
            OnSetFocusFind();
        else if (event->type() == QEvent::FocusOut)
            OnKillFocusFind();
    }
    return QWidget::eventFilter(watched, event);
}

void CTelvaneView::LoadSelectedContact()
{
    // 1-9, 13. The session reads the contact and chooses the shown fields.
    const std::optional<ContactShown> shown = m_session.selectRow(m_form.contactList->currentSelection());
    if (!shown)
        return;
    // 10. The letter tab follows the row.
    if (shown->letterTab >= 0)
        selectLetterTab(shown->letterTab);
    // 11-12. The page tab, the note text and the detail box.
    m_detailText = shown->detailText;
    m_settingTabFromCode = true;
    m_form.pageTabs->setCurrentIndex(m_state.currentPageTab);
    m_settingTabFromCode = false;
    followPageTab();
    // 14.
    updateData(false);
    refreshDetail();
}

void CTelvaneView::selectLetterTab(int index)
{
    m_settingTabFromCode = true;
    m_form.letterTabs->setCurrentIndex(index);
    m_settingTabFromCode = false;
}

void CTelvaneView::selectRow(int row, bool makeTop)
{
    m_form.contactList->setCurrentSelection(row);
    if (makeTop)
        m_form.contactList->setTopIndex(row);
    else
        m_form.contactList->scrollTo(m_form.contactList->listModel()->index(row));
    LoadSelectedContact();
}

void CTelvaneView::OnSelChangeLetterTab()
{
    const int row = rowForLetter(rows(), m_form.letterTabs->currentIndex());
    if (row < 0)
        return;
    selectRow(row, true);
}

void CTelvaneView::OnChangeFind()
{
    updateData(true);
    const int row = rowForFind(rows(), m_findText);
    if (row < 0)
        return;
    selectRow(row, false);
    refreshDetail();
}

void CTelvaneView::OnSetFocusFind() { QGuiApplication::inputMethod()->show(); }

void CTelvaneView::OnKillFocusFind() { QGuiApplication::inputMethod()->hide(); }

void CTelvaneView::updateData(bool fromControls)
{
    if (fromControls) {
        m_findText = m_form.findBox->text();
        // The box stands for the note: its text replaces the note text only
        // where the user changed it, and never while it shows just the start
        // of a long note.
        if (m_form.detailBox->document()->isModified() && !m_form.detailShortened)
            m_detailText = m_form.detailBox->toPlainText();
        m_state.filterText = m_form.categoryBox->currentText();
        return;
    }
    if (m_form.findBox->text() != m_findText)
        m_form.findBox->setText(m_findText);
    m_form.showDetailText(m_detailText);
    int filterIndex = m_form.categoryBox->findText(m_state.filterText, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (filterIndex < 0 && !m_state.filterText.isEmpty()) {
        // A filter the box does not list yet (the saved one, before the first
        // build fills the box) is added, so reading the box back keeps it.
        m_form.categoryBox->addItem(m_state.filterText);
        filterIndex = m_form.categoryBox->count() - 1;
    }
    if (filterIndex >= 0 && m_form.categoryBox->currentIndex() != filterIndex)
        m_form.categoryBox->setCurrentIndex(filterIndex);
}
