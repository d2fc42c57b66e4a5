/*
 * Replaces the tab bar's step scrolling with a jump between the two ends: an event filter swallows
 * the arrows' mouse events, and a left release passes the first shown tab to OnHScroll.
 */
#include "browser/ui/CLetterTabCtrl.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QToolButton>

CLetterTabCtrl::CLetterTabCtrl(QSize tabSize, QWidget *parent) : QTabBar(parent), m_tabSize(tabSize)
{
    setUsesScrollButtons(true);
    watchArrows();
}

// May run repeatedly: installing the same filter again on an arrow does not make it act twice.
void CLetterTabCtrl::watchArrows()
{
    // The arrows are the tab bar's own tool buttons; their presses are taken
    // here, so the strip's own step-by-step scrolling never runs.
    for (QToolButton *arrow : findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        arrow->installEventFilter(this);
}

void CLetterTabCtrl::showEvent(QShowEvent *event)
{
    watchArrows();
    QTabBar::showEvent(event);
}

int CLetterTabCtrl::firstShownTab() const
{
    for (int index = 0; index < count(); ++index) {
        // Tabs scrolled out have negative coordinates. With 15-pixel tabs scrolled by 30, tab 1
        // ends at -1 and tab 2 at 14, so the answer is 2.
        if (tabRect(index).right() >= 0)
            return index;
    }
    return 0;
}

void CLetterTabCtrl::OnHScroll(int position)
{
    const bool quiet = blockSignals(true);
    setCurrentIndex(position < 11 ? 25 : 0);
    // Puts back the earlier blocking state instead of simply unblocking.
    blockSignals(quiet);
    update();
}

bool CLetterTabCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (qobject_cast<QToolButton *>(watched) && watched->parent() == this) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                OnHScroll(firstShownTab());
            return true;
        default:
            break;
        }
    }
    return QTabBar::eventFilter(watched, event);
}
