/*
 * Gives the page a File As box whose list follows the name and company fields. Just before the
 * list opens, the page reads its controls, rebuilds the choices and writes the values back. The
 * first show of a run fills the list from the values alone.
 */
#include "editor/ui/Page1.h"

#include "data/FieldCatalogue.h"
#include "editor/ContactEdit.h"
#include "res/ids.h"
#include "res/templates/EditorTemplates.h"

#include <QComboBox>

namespace {

// A combo box that says when its list is about to open.
class DropDownCombo : public QComboBox
{
public:
    DropDownCombo(QWidget *parent, std::function<void()> beforeOpen)
        : QComboBox(parent), m_beforeOpen(std::move(beforeOpen))
    {
    }
    void showPopup() override
    {
        m_beforeOpen();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_beforeOpen;
};

} // namespace

Page1::Page1(EditorValues &values, QWidget *parent)
    : EditorPage(Templates::Page1, values, parent, [this](const Templates::Control &row, QWidget *page) -> QWidget * {
          if (row.id != Ids::IDC_FILE_AS)
              return nullptr;
          // The page is still being constructed here; the callback uses it only later, when the
          // list opens.
          auto *box = new DropDownCombo(page, [this] { OnDropDownFileAs(); });
          box->setEditable(true);
          // A typed File As stays as typed, never completed to a choice.
          box->setInsertPolicy(QComboBox::NoInsert);
          box->setCompleter(nullptr);
          return box;
      })
{
}

QComboBox *Page1::fileAsBox() const { return controls().get<QComboBox>(Ids::IDC_FILE_AS); }

void Page1::initialise() { FillFileAsChoices(); }

void Page1::FillFileAsChoices()
{
    QComboBox *box = fileAsBox();
    const QString fileAs = m_values.text(PropId::FileAs);
    // Clearing and refilling the box also disturbs its edit text, so the writeValues at the end is
    // needed to put File As back.
    box->clear();
    box->addItems(fileAsChoices(m_values.text(PropId::LastName), m_values.text(PropId::FirstName),
                                m_values.text(PropId::MiddleName), m_values.text(PropId::Company)));
    m_values.texts.insert(PropId::FileAs, fileAs);
    writeValues();
}

void Page1::OnDropDownFileAs()
{
    // Must come first: otherwise the choices would miss a name just typed, and the write that
    // follows would replace it with the older value.
    readValues();
    FillFileAsChoices();
}
