#pragma once

// The shape of a dialog template: the dialog's number, caption and size, and
// its numbered controls, each with its kind, text and place. Positions and
// sizes are in dialog units (widgets/DialogUnits maps them to pixels). The
// tables in this folder are plain constexpr data; widgets/DialogTemplate makes
// the widgets from them.
//
// Texts are pointers to the program's texts (res/texts.h), so that every text
// the user sees keeps one home; a null text is an empty one.

#include <QString>

#include <cstdint>

#include <span>

namespace Templates {

enum class Kind : unsigned char {
    Text,     // a static text (a label)
    Picture,  // a static picture; the dialog gives it its image
    Edit,     // a one-line edit box
    CheckBox, // a check box with its caption
    ListBox,  // a list box; the dialog sets its selection mode
    Button,   // a push button
    TabBar,   // a row of tabs; the dialog adds the tabs
    ComboBox, // a drop-down list; the dialog fills it
    TextBox,  // a multi-line plain text box
    ListView, // a list view over a model the dialog gives it
    GroupBox, // a frame with its caption round the controls that follow it
    Line,     // a one-pixel horizontal line across its width
    DateTime, // a date picker with a drop-down calendar
    SpinBox,  // a number box with up and down arrows; the dialog sets its range
    Progress, // a progress bar; the dialog sets its range and value
};

// Style bits of a control.
enum Style : unsigned {
    NoStyle = 0,
    DefaultButton = 1u << 0, // the button that Return presses
    NoAutoDefault = 1u << 1, // a focused button does not take Return for itself
    NoFocus = 1u << 2,       // never takes the keyboard focus (by click or by Tab)
    Disabled = 1u << 3,      // made disabled
    Hidden = 1u << 4,        // made hidden; the dialog shows it when it applies
    Editable = 1u << 5,      // a combo box whose text the user may type
    ReadOnly = 1u << 6,      // an edit or text box that shows its text only
    Secret = 1u << 7,        // an edit box that shows nothing of what is typed, not even its length (a password)
    WordWrap = 1u << 8,      // a static text that wraps at its width
};

struct Control
{
    int id;                                // control number; 0 for an unnumbered text or picture
    Kind kind;
    const QString *text;                   // caption; null for none
    int x, y, width, height;               // dialog units, from the template's top left
    const QString *accessibleName = nullptr; // null: the caption is the name
    int buddy = 0;                         // for a text: the control it labels (0: none)
    unsigned style = NoStyle;
    std::uint16_t property = 0;            // the contact property the control edits (0: none)
};

struct Dialog
{
    int id;                 // dialog template number, carried as "dialogId"
    const QString *caption; // window title
    int width, height;      // dialog units
    std::span<const Control> controls; // in tab order
    // A template without an OK (id 1) gets the title row's OK; a dialog that
    // ends by itself (a progress) has none and says so here.
    bool titleRow = true;
};

// True when `dialog` has a control numbered `id`.
constexpr bool hasControl(const Dialog &dialog, int id)
{
    for (const Control &control : dialog.controls) {
        if (control.id == id)
            return true;
    }
    return false;
}

} // namespace Templates
