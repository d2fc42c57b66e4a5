#pragma once

// One page of the contact editor sheet (Porp), built from its template table:
// its controls edit the sheet's values, each control with a property in its
// template row exchanging that property's text (an edit box, the edit text of
// a combo box, a multi-line box).
//
// Data exchange: the values are written into the controls each time the page
// is shown and read back when the user leaves the page and when the sheet is
// accepted. A page never shown in a run never touches the values. A control
// whose text is still what the page put into it gives back the value exactly
// as it was written (widgets/TextControl), whatever the control made of it
// (a line break in a one-line edit, "\r\n" in a text box); only a control
// the user changed changes its value.
//
// The page's "Cancel" button (control 2) asks the sheet to cancel.

#include "res/templates/TemplateTypes.h"
#include "widgets/DialogTemplate.h"
#include "widgets/DialogUnits.h"
#include "widgets/TextControl.h"

#include <QList>
#include <QWidget>

#include <cstdint>
#include <utility>

struct EditorValues;

class EditorPage : public QWidget
{
    Q_OBJECT

public:
    // `values` is the sheet's and must outlive the page; the page's tab
    // caption is the template's caption.
    // `makeWidget`, when given, makes the page's own widgets (see
    // buildControls).
    EditorPage(const Templates::Dialog &table, EditorValues &values, QWidget *parent = nullptr,
               const ControlFactory &makeWidget = {});

    static QColor backgroundColour() { return QColor(146, 214, 239); }
    static QColor cancelColour() { return QColor(255, 128, 128); }

    QString caption() const { return m_caption; }
    const DialogControls &controls() const { return m_controls; }

    // Values into the controls, and back.
    virtual void writeValues();
    virtual void readValues();

    // A new run of the sheet begins: the page counts as never shown.
    void startRun() { m_shownInRun = false; }
    bool shownInRun() const { return m_shownInRun; }
    // The sheet closes (accepted or cancelled) after the shown page has read
    // its controls back; only a page shown in this run is told.
    virtual void closing() {}

signals:
    void cancelRequested();

protected:
    // The first show of a run, before the values are written in.
    virtual void initialise() {}
    void showEvent(QShowEvent *event) override;

    EditorValues &m_values;

private:
    QString m_caption;
    DialogControls m_controls;
    // The controls of the template rows with a property, with their property.
    QList<std::pair<std::uint16_t, TextControl>> m_texts;
    bool m_shownInRun = false;
};
