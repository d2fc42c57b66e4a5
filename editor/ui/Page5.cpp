// Placeholder until the Misc page is built: the page's controls only.
#include "editor/ui/Page5.h"

#include "editor/ui/Porp.h"
#include "res/ids.h"
#include "res/templates/Page5Template.h"

#include <QDateTimeEdit>

Page5::Page5(Porp &sheet, QWidget *parent) : EditorPage(Templates::Page5, sheet.values, parent), m_sheet(sheet) {}

void Page5::writeValues() { EditorPage::writeValues(); }
void Page5::readValues() { EditorPage::readValues(); }
void Page5::closing() {}
void Page5::OnAnniversaryNone() {}
void Page5::OnBirthdayNone() {}
void Page5::OnMultipleCategories() {}
void Page5::OnEditNotes() {}
QDateTimeEdit *Page5::anniversaryPicker() const { return controls().get<QDateTimeEdit>(Ids::IDC_ANNIVERSARY); }
QDateTimeEdit *Page5::birthdayPicker() const { return controls().get<QDateTimeEdit>(Ids::IDC_BIRTHDAY); }
void Page5::initialise() {}
bool Page5::eventFilter(QObject *watched, QEvent *event) { return EditorPage::eventFilter(watched, event); }
