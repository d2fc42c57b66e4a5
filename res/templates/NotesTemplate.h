#pragma once

// Dialog 147 "Notes": three rows of buttons over the writing page, which the
// dialog places itself (NotesInkArea, in pixels below the buttons' origin).
// The template has no OK; the title row gives one. 161 x 166 dialog units.

#include "res/ids.h"
#include "res/templates/TemplateTypes.h"
#include "res/texts.h"

#include <QRect>

namespace Templates {

// No button takes Return for itself: Return confirms the dialog. (The dialog
// lets the buttons take the focus by Tab only, so a tap keeps the writing page
// focused.)
inline constexpr unsigned NotesButton = NoAutoDefault;

inline constexpr Control NotesControls[] = {
    {Ids::IDC_ZOOM_OUT, Kind::Button, &Texts::ZoomOut, 0, 0, 28, 10, &Texts::ZoomOutName, 0, NotesButton},
    {Ids::IDC_ZOOM_IN, Kind::Button, &Texts::ZoomIn, 27, 0, 29, 10, &Texts::ZoomInName, 0, NotesButton},
    {Ids::IDC_ZOOM_100, Kind::Button, &Texts::Zoom100, 55, 0, 23, 10, &Texts::Zoom100Name, 0, NotesButton},
    {Ids::IDC_PEN_STYLE, Kind::Button, &Texts::PenStyle, 77, 0, 27, 10, &Texts::PenStyleName, 0, NotesButton},
    {Ids::IDC_NOTE_VIEW, Kind::Button, &Texts::NoteView, 103, 0, 25, 10, &Texts::NoteViewName, 0, NotesButton},
    {Ids::IDC_CLEAR_ALL, Kind::Button, &Texts::ClearAll, 127, 0, 34, 10, nullptr, 0, NotesButton},
    {Ids::IDC_NOTE_SELECT_ALL, Kind::Button, &Texts::SelectAll, 0, 10, 33, 10, nullptr, 0, NotesButton},
    {Ids::IDC_NOTE_COPY, Kind::Button, &Texts::Copy, 33, 10, 23, 10, nullptr, 0, NotesButton},
    {Ids::IDC_NOTE_CUT, Kind::Button, &Texts::Cut, 55, 10, 17, 10, nullptr, 0, NotesButton},
    {Ids::IDC_NOTE_PASTE, Kind::Button, &Texts::Paste, 71, 10, 23, 10, nullptr, 0, NotesButton},
    {Ids::IDC_NOTE_UNDO, Kind::Button, &Texts::UnDo, 93, 10, 22, 10, &Texts::UndoName, 0, NotesButton},
    {Ids::IDC_NOTE_REDO, Kind::Button, &Texts::ReDo, 115, 10, 29, 10, &Texts::RedoName, 0, NotesButton},
    {Ids::IDC_NOTE_REC, Kind::Button, &Texts::Rec, 143, 10, 18, 10, &Texts::RecName, 0, NotesButton},
    {Ids::IDC_LOAD_WORD, Kind::Button, &Texts::LoadWord, 0, 20, 30, 10, &Texts::LoadWordName, 0, NotesButton},
    {Ids::IDC_SAVE_WORD, Kind::Button, &Texts::SaveWord, 30, 20, 30, 10, &Texts::SaveWordName, 0, NotesButton},
    {Ids::IDC_LOAD_NOTE, Kind::Button, &Texts::LoadNote, 60, 20, 30, 10, &Texts::LoadNoteName, 0, NotesButton},
    {Ids::IDC_SAVE_NOTE, Kind::Button, &Texts::SaveNote, 90, 20, 30, 10, &Texts::SaveNoteName, 0, NotesButton},
    {Ids::IDCANCEL, Kind::Button, &Texts::NotesCancel, 120, 20, 41, 10, nullptr, 0, NotesButton},
};

inline constexpr Dialog Notes{Ids::IDD_NOTES, &Texts::Notes, 161, 166, NotesControls};

// The writing page, in pixels from the template's origin.
inline constexpr QRect NotesInkArea(0, 47, 240, 222);

} // namespace Templates
