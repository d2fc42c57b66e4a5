#pragma once

// The editor's "Com/Nam" page: File As (a drop-down whose text may be typed),
// the names, company, job title, department, assistant and office location.
// The File As list offers the forms of the names and company as they stand
// when it opens (fileAsChoices).

#include "editor/ui/EditorPage.h"

class QComboBox;

class Page1 : public EditorPage
{
    Q_OBJECT

public:
    // `values` is the sheet's and must outlive the page.
    explicit Page1(EditorValues &values, QWidget *parent = nullptr);

    // Rebuilds the File As list from the page's values, keeping the File As
    // text, and writes the values into the controls.
    virtual void FillFileAsChoices();

    QComboBox *fileAsBox() const;

protected:
    void initialise() override;

private:
    // The list is about to open: the choices follow what is typed now.
    void OnDropDownFileAs();
};
