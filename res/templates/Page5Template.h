/*
 * Constant data describing one page of the contact editor: a table of controls and the dialog
 * record that refers to it. Static labels have number 0 and name their field through the buddy
 * number, while the fields and buttons carry numbers of their own. Only the spouse and children
 * edits name a contact property; the other rows leave it at 0, so the table alone does not tie
 * them to one.
 */
#pragma once

// Page 138 "Misc" of the contact editor, 160 x 128 dialog units: categories,
// the two dates each with its "None" button, "Multiple Categories", spouse and
// children, then "Edit Notes" beside the note's typed text.

#include "data/FieldCatalogue.h"
#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

namespace Templates {

// Initialisers are positional, so a row that needs a style must first fill in the accessible name
// and the buddy; that is why nullptr, 0 stands before NoAutoDefault on the unnamed buttons.
inline constexpr Control Page5Controls[] = {
    {0, Kind::Text, &Texts::CategoriesLabel, 2, 5, 40, 8, nullptr, Ids::IDC_CATEGORIES_COMBO},
    {Ids::IDC_CATEGORIES_COMBO, Kind::ComboBox, nullptr, 43, 3, 115, 11, &Texts::CategoriesLabel, 0, Editable},
    {0, Kind::Text, &Texts::AnniversaryLabel, 2, 17, 40, 8, nullptr, Ids::IDC_ANNIVERSARY},
    {Ids::IDC_ANNIVERSARY, Kind::DateTime, nullptr, 43, 15, 88, 11, &Texts::AnniversaryLabel},
    {Ids::IDC_ANNIVERSARY_NONE, Kind::Button, &Texts::NoneButton, 133, 15, 25, 11, &Texts::AnniversaryNoneName, 0,
     NoAutoDefault},
    {0, Kind::Text, &Texts::BirthdayLabel, 2, 29, 40, 8, nullptr, Ids::IDC_BIRTHDAY},
    {Ids::IDC_BIRTHDAY, Kind::DateTime, nullptr, 43, 27, 88, 11, &Texts::BirthdayLabel},
    {Ids::IDC_BIRTHDAY_NONE, Kind::Button, &Texts::NoneButton, 133, 27, 25, 11, &Texts::BirthdayNoneName, 0,
     NoAutoDefault},
    {Ids::IDC_MULTIPLE_CATEGORIES, Kind::Button, &Texts::MultipleCategories, 43, 40, 115, 11, nullptr, 0,
     NoAutoDefault},
    {0, Kind::Text, &Texts::SpouseLabel, 2, 55, 40, 8, nullptr, Ids::IDC_SPOUSE},
    {Ids::IDC_SPOUSE, Kind::Edit, nullptr, 43, 53, 115, 11, &Texts::SpouseLabel, 0, NoStyle, PropId::Spouse},
    {0, Kind::Text, &Texts::ChildrenLabel, 2, 67, 40, 8, nullptr, Ids::IDC_CHILDREN},
    {Ids::IDC_CHILDREN, Kind::Edit, nullptr, 43, 65, 115, 11, &Texts::ChildrenLabel, 0, NoStyle, PropId::Children},
    {Ids::IDC_EDIT_NOTES, Kind::Button, &Texts::EditNotes, 2, 79, 40, 12, nullptr, 0, NoAutoDefault},
    {Ids::IDC_NOTES_TEXT, Kind::TextBox, nullptr, 43, 79, 115, 32, &Texts::NotesTextName, 0, ReadOnly},
    {Ids::IDCANCEL, Kind::Button, &Texts::CancelButton, 118, 114, 40, 12, nullptr, 0, NoAutoDefault},
};

// The control list is a span that refers to the table without copying it, so the table has to be
// declared first.
inline constexpr Dialog Page5{Ids::IDD_PAGE5, &Texts::PageMisc, 160, 128, Page5Controls};

} // namespace Templates
