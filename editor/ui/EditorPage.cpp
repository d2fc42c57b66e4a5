#include "editor/ui/EditorPage.h"

#include "editor/ContactEdit.h"
#include "res/ids.h"
#include "widgets/DetailFont.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

// The text a property's control shows, and setting it; false for a control
// that holds no text.
bool controlText(QWidget *control, QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        text = edit->text();
    else if (auto *box = qobject_cast<QComboBox *>(control))
        text = box->currentText();
    else if (auto *lines = qobject_cast<QPlainTextEdit *>(control))
        text = lines->toPlainText();
    else
        return false;
    return true;
}

void setControlText(QWidget *control, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto *box = qobject_cast<QComboBox *>(control)) {
        if (box->currentText() != text)
            box->setEditText(text);
    } else if (auto *lines = qobject_cast<QPlainTextEdit *>(control)) {
        if (lines->toPlainText() != text)
            lines->setPlainText(text);
    }
}

} // namespace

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
    m_rows = table.controls;
}

void EditorPage::writeValues()
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].property != 0)
            setControlText(m_controls.widgets().at(qsizetype(i)), m_values.text(m_rows[i].property));
    }
}

void EditorPage::readValues()
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        QString text;
        if (m_rows[i].property != 0 && controlText(m_controls.widgets().at(qsizetype(i)), text))
            m_values.texts.insert(m_rows[i].property, text);
    }
}

void EditorPage::showEvent(QShowEvent *event)
{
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
