/*
 * Hosts the six editor pages in one fixed-size dialog and moves the contact's values between their
 * controls and `values`. A page reads its controls back when another tab is chosen or the sheet is
 * accepted; m_shownPage remembers which page is due. setVisible starts a run, currentChanged
 * switches pages, and accept or reject ends the run by closing the pages that were shown.
 */
#include "editor/ui/Porp.h"

#include "editor/ui/EditorPage.h"
#include "editor/ui/Page1.h"
#include "editor/ui/Page5.h"
#include "res/templates/EditorTemplates.h"
#include "res/texts.h"
#include "widgets/DetailFont.h"
#include "widgets/DialogTemplate.h"
#include "widgets/Prompter.h"
#include "widgets/TitleRow.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

Porp::Porp(const QString &caption, Prompter &prompter, QString documentsDir, QWidget *parent, int firstPage)
    : QDialog(parent), m_prompter(prompter), m_documentsDir(std::move(documentsDir)), m_firstPage(firstPage)
{
    setDialogBackground(this, EditorPage::backgroundColour());
    setWindowTitle(caption);
    setAccessibleName(caption);
    auto *title = new TitleRow(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setAccessibleName(QStringLiteral("Pages"));
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setDocumentMode(true);
    // Six tabs side by side in 240 pixels: the narrow form font, little padding.
    m_tabs->tabBar()->setFont(detailFont(QFont::Normal));
    m_tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 4px; }"));

    // page1() and page5() cast entries 0 and 5 without a check, and firstPage counts in this
    // order, so moving a page means changing them too.
    m_pages = {new Page1(values, m_tabs),
               new EditorPage(Templates::Page2, values, m_tabs),
               new EditorPage(Templates::Page2A, values, m_tabs),
               new EditorPage(Templates::Page3A, values, m_tabs),
               new EditorPage(Templates::Page4, values, m_tabs),
               new Page5(*this, m_tabs)};
    for (EditorPage *page : m_pages) {
        m_tabs->addTab(page, page->caption());
        connect(page, &EditorPage::cancelRequested, this, &Porp::reject);
    }
    // Connected after the tabs are added, because adding the first tab already changes the current
    // index and would run this handler.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // The page left reads its controls back; the one shown writes them in
        // (its show event).
        leavePage(m_shownPage);
        m_shownPage = index;
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    title->setFixedHeight(TitleRow::rowHeight());
    layout->addWidget(title);
    layout->addWidget(m_tabs);
    const QSize page = m_pages.front()->minimumSize();
    setFixedSize(page.width(), TitleRow::rowHeight() + m_tabs->tabBar()->sizeHint().height() + page.height());
}

Porp::~Porp() = default;

Page1 *Porp::page1() const { return static_cast<Page1 *>(m_pages[0]); }
Page5 *Porp::page5() const { return static_cast<Page5 *>(m_pages[5]); }

void Porp::setVisible(bool visible)
{
    // Showing a sheet that is already visible must not start a new run, which would mark its pages
    // as unshown.
    if (visible && !isVisible()) {
        // A new run, set up before the pages are shown: every page unshown,
        // the first page in front.
        for (EditorPage *page : m_pages)
            page->startRun();
        // With -1 the handler's leavePage does nothing, so the move to the first page reads back
        // no controls from the previous run.
        m_shownPage = -1;
        const int first = std::clamp(m_firstPage, 0, PageCount - 1);
        m_tabs->setCurrentIndex(first);
        // Set here as well, since setCurrentIndex emits nothing when that tab is already the
        // current one.
        m_shownPage = first;
    }
    QDialog::setVisible(visible);
}

void Porp::hideEvent(QHideEvent *event)
{
    QGuiApplication::inputMethod()->hide();
    QDialog::hideEvent(event);
}

void Porp::leavePage(int index)
{
    // A page not shown in this run has not had the values written into its controls, so reading it
    // back would replace good values with stale ones.
    if (index >= 0 && index < PageCount && page(index)->shownInRun())
        page(index)->readValues();
}

void Porp::closePages()
{
    for (EditorPage *page : m_pages) {
        if (page->shownInRun())
            page->closing();
    }
}

void Porp::accept()
{
    // The shown page is read back before closing() runs, so that closing() has the last word on
    // the values.
    leavePage(m_tabs->currentIndex());
    closePages();
    QDialog::accept();
}

void Porp::reject()
{
    if (m_prompter.question(Texts::ChangesLost, Texts::AppTitle, QMessageBox::Ok | QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    closePages();
    QDialog::reject();
}
