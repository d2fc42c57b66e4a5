/*
 * Builds one editor page from its template and moves texts between its controls and the shared
 * values. The constructor pairs each text control with its property, and both directions of the
 * exchange walk those pairs. Showing the page starts the writing; reading back is left to the
 * caller.
 */
#include "editor/ui/EditorPage.h"

#include "editor/ContactEdit.h"
#include "res/ids.h"
#include "widgets/DetailFont.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPushButton>
#include <QShowEvent>

EditorPage::EditorPage(const Templates::Dialog &table, EditorValues &values, QWidget *parent,
                       const ControlFactory &makeWidget)
    : QWidget(parent), m_values(values), m_caption(table.caption ? *table.caption : QString())
{
    setProperty("dialogId", table.id);
    setAccessibleName(m_caption);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, backgroundColour());
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    // A child widget paints its palette's Window colour only with this on.
    setAutoFillBackground(true);
    // The form's narrow font, so that every label fits its column.
    setFont(detailFont(QFont::Normal));
    m_controls = buildControls(this, table.controls, QPoint(0, 0), makeWidget);
    if (auto *cancel = m_controls.get<QPushButton>(Ids::IDCANCEL)) {
        QPalette pink = cancel->palette();
        pink.setColor(QPalette::Button, cancelColour());
        cancel->setPalette(pink);
        cancel->setAutoDefault(false);
        connect(cancel, &QPushButton::clicked, this, &EditorPage::cancelRequested);
    }
    for (QWidget *widget : m_controls.widgets()) {
        if (auto *button = qobject_cast<QPushButton *>(widget))
            button->setAutoDefault(false); // Return confirms the sheet
    }
    // The page's own size is its template's.
    setMinimumSize(DialogUnits::toPixelsX(table.width), DialogUnits::toPixelsY(table.height));
    // Widgets and template rows are matched by position, so buildControls has to return one widget
    // per row, in row order.
    for (std::size_t i = 0; i < table.controls.size(); ++i) {
        QWidget *control = m_controls.widgets().at(qsizetype(i));
        if (table.controls[i].property != 0 && TextControl::holdsText(control))
            m_texts.append({table.controls[i].property, TextControl(control)});
    }
}

void EditorPage::writeValues()
{
    for (auto &[property, text] : m_texts)
        text.show(m_values.text(property));
}

void EditorPage::readValues()
{
    // A text the user left alone comes back as it was given, so the values
    // change only where the user changed a control.
    for (const auto &[property, text] : std::as_const(m_texts)) {
        const QString value = text.value();
        // A missing property reads as empty, so an empty control adds no entry for it.
        if (value != m_values.text(property))
            m_values.texts.insert(property, value);
    }
}

void EditorPage::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, such as when a minimised window is
    // restored. Writing the values then would overwrite what was typed since the last read. On
    // other shows initialise runs before writeValues, so whatever it puts into the values reaches
    // the controls at once.
    if (!event->spontaneous()) {
        if (!m_shownInRun) {
            m_shownInRun = true;
            initialise();
        }
        writeValues();
    }
    QWidget::showEvent(event);
    QGuiApplication::inputMethod()->show();
}
