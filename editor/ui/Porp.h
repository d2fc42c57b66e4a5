#pragma once

// The contact editor: a sheet of six pages ("Com/Nam", "Tel", "Mobile",
// "Address", "Web", "Misc") over one contact's values, with the title row's
// OK. The opener fills `values` (and, for the Misc page, `categoryNames` and
// `dateStyle`), runs the sheet modally, and after Accepted reads `values`.
//
// Each run starts on `firstPage` with every page unshown. OK reads the shown
// page back and closes with Accepted. A page's "Cancel", Escape and the close
// button ask "ANY CHANGES WILL BE LOST, PRESS OK TO CONTINUE"; OK closes with
// Rejected, Cancel leaves the sheet open with everything typed.

#include "editor/ContactEdit.h"

#include <QDialog>
#include <QStringList>

#include <array>

class EditorPage;
class Page1;
class Page5;
class Prompter;
class QTabWidget;

class Porp : public QDialog
{
    Q_OBJECT

public:
    static constexpr int PageCount = 6;

    // `prompter` asks the questions and runs the dialogs the pages open, and
    // must outlive the sheet; the notes dialog's files start in
    // `documentsDir`.
    Porp(const QString &caption, Prompter &prompter, QString documentsDir, QWidget *parent = nullptr,
         int firstPage = 0);
    ~Porp() override;

    EditorValues values;
    // The names the Misc page's categories list offers (empty names skipped).
    QStringList categoryNames;
    // "USA" or "EURO": how the Misc page shows its dates.
    QString dateStyle = QStringLiteral("USA");

    QTabWidget *tabs() const { return m_tabs; }
    EditorPage *page(int index) const { return m_pages.at(static_cast<std::size_t>(index)); }
    Page1 *page1() const;
    Page5 *page5() const;
    Prompter &prompter() const { return m_prompter; }
    const QString &documentsDir() const { return m_documentsDir; }

    void accept() override;
    void reject() override;

    void setVisible(bool visible) override;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void leavePage(int index);
    void closePages();

    Prompter &m_prompter;
    QString m_documentsDir;
    int m_firstPage;
    QTabWidget *m_tabs = nullptr;               // child, owned by this sheet
    std::array<EditorPage *, PageCount> m_pages{}; // owned by the tab widget
    int m_shownPage = -1;
};
