#pragma once

// The browser's letter strip: 26 tabs of one fixed size, tab i for the letter
// 'A' + i. Its two scroll arrows do not scroll tab by tab: either arrow flips
// the strip between its 'A' end and its 'Z' end by selecting tab 25 ('Z')
// when the strip shows its start (the first tab shown is below 11), else tab
// 0 ('A'). That selection raises no change notification, so the contact list
// stays where it is.

#include <QSize>
#include <QTabBar>

class CLetterTabCtrl : public QTabBar
{
    Q_OBJECT

public:
    CLetterTabCtrl(QSize tabSize, QWidget *parent = nullptr);

    // The end of a scroll on the strip, with the first tab shown as its
    // position: selects tab 25 below 11, else tab 0, without notification.
    void OnHScroll(int position);

    // The first tab shown (the strip's scroll position).
    int firstShownTab() const;

protected:
    QSize tabSizeHint(int) const override { return m_tabSize; }
    QSize minimumTabSizeHint(int) const override { return m_tabSize; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void watchArrows();

    QSize m_tabSize;
};
