#include "notes/ui/CNotesDlg.h"

#include "notes/NoteEditing.h"
#include "notes/NoteFiles.h"
#include "widgets/DialogTemplate.h"
#include "widgets/Prompter.h"
#include "widgets/TitleRow.h"
#include "res/ids.h"
#include "res/templates/NotesTemplate.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>
#include <QTextEdit>

namespace {

// The largest font size, from 12 down to 8 pixels, that shows every caption
// of `buttons` whole.
int fittingPixelSize(const QList<QPushButton *> &buttons)
{
    QFont font = buttons.isEmpty() ? QFont() : buttons.first()->font();
    int pixels = 12;
    for (; pixels > 8; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (std::all_of(buttons.begin(), buttons.end(), [&](const QPushButton *button) {
                return metrics.horizontalAdvance(button->text()) <= button->width() - 4;
            }))
            break;
    }
    return pixels;
}

// A button drawn flat on `colour` with black text, a thin frame, a darker
// colour while pressed and a heavier frame while it has the focus.
void paintButton(QPushButton *button, const QColor &colour, int pixelSize)
{
    QFont font = button->font();
    font.setPixelSize(pixelSize);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black; border: 1px solid #404040;"
                                         " padding: 0px; }"
                                         "QPushButton:pressed { background-color: %2; }"
                                         "QPushButton:focus { border: 2px solid black; }")
                              .arg(colour.name(), colour.darker(130).name()));
}

} // namespace

CNotesDlg::CNotesDlg(Prompter &prompter, QString documentsDir, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_documentsDir(std::move(documentsDir))
{
    setDialogBackground(this, buttonColour());
    const DialogControls controls = buildDialog(this, Templates::Notes);
    // Named even when the opener leaves the caption empty.
    setAccessibleName(Texts::Notes);

    // The writing page, below the buttons and over their last two pixels, as
    // the page was placed after them.
    const int top = controls.titleRow() ? TitleRow::rowHeight() : 0;
    m_ink = new InkControl(this);
    m_ink->setGeometry(Templates::NotesInkArea.translated(0, top));
    m_ink->textEditor()->setTabChangesFocus(true);

    // Buttons take the focus by Tab only, so a tap on one keeps the page's;
    // their captions share one size that shows each whole.
    QList<QPushButton *> buttons;
    for (QWidget *widget : controls.widgets()) {
        if (auto *button = qobject_cast<QPushButton *>(widget); button && button != controls.titleRow()->okButton())
            buttons.append(button);
    }
    const int pixelSize = fittingPixelSize(buttons);
    for (QPushButton *button : buttons) {
        button->setFocusPolicy(Qt::TabFocus);
        paintButton(button, button == controls.control(Ids::IDCANCEL) ? cancelColour() : buttonColour(), pixelSize);
    }
    m_viewButton = controls.get<QPushButton>(Ids::IDC_NOTE_VIEW);

    const std::pair<int, void (CNotesDlg::*)()> commands[] = {
        {Ids::IDC_ZOOM_OUT, &CNotesDlg::OnZoomOut},   {Ids::IDC_ZOOM_IN, &CNotesDlg::OnZoomIn},
        {Ids::IDC_ZOOM_100, &CNotesDlg::OnZoom100},   {Ids::IDC_PEN_STYLE, &CNotesDlg::OnStyle},
        {Ids::IDC_NOTE_VIEW, &CNotesDlg::OnView},     {Ids::IDC_CLEAR_ALL, &CNotesDlg::OnClearAll},
        {Ids::IDC_NOTE_REC, &CNotesDlg::OnRec},       {Ids::IDC_LOAD_WORD, &CNotesDlg::OnLoadWord},
        {Ids::IDC_SAVE_WORD, &CNotesDlg::OnSaveWord}, {Ids::IDC_LOAD_NOTE, &CNotesDlg::OnLoadNote},
        {Ids::IDC_SAVE_NOTE, &CNotesDlg::OnSaveNote}, {Ids::IDCANCEL, &CNotesDlg::reject},
    };
    for (const auto &[id, handler] : commands)
        connect(controls.get<QPushButton>(id), &QPushButton::clicked, this, handler);
    const std::pair<int, void (InkControl::*)()> editing[] = {
        {Ids::IDC_NOTE_SELECT_ALL, &InkControl::selectAll}, {Ids::IDC_NOTE_COPY, &InkControl::copy},
        {Ids::IDC_NOTE_CUT, &InkControl::cut},              {Ids::IDC_NOTE_PASTE, &InkControl::paste},
        {Ids::IDC_NOTE_UNDO, &InkControl::undo},            {Ids::IDC_NOTE_REDO, &InkControl::redo},
    };
    for (const auto &[id, command] : editing)
        connect(controls.get<QPushButton>(id), &QPushButton::clicked, m_ink, command);
}

void CNotesDlg::showEvent(QShowEvent *event)
{
    // A shown call starts afresh; a window restored by the window system keeps
    // what the user did.
    if (!event->spontaneous())
        OnInitDialog();
    QDialog::showEvent(event);
}

void CNotesDlg::OnInitDialog()
{
    m_recording = false;
    m_ink->setRecording(false);
    m_style = InkPen::Fine;
    m_ink->setStyle(m_style);
    m_view = InkControl::View::Typing;
    m_ink->setView(m_view);
    m_viewButton->setText(Texts::TypeView);
    m_ink->setPageSettings(startPage());
    m_ink->setTextInput(true);
    // Through 150 %, so the page is laid out afresh at 100 %; before the note
    // goes in, so that its text is laid out once, at the zoom it is shown at.
    m_ink->setZoom(150);
    setZoom(NoteEditing::StartZoom);
    m_ink->loadStream(noteData);
    setWindowTitle(caption);
    m_ink->textEditor()->setFocus();
}

void CNotesDlg::setZoom(int percent)
{
    m_ink->setZoom(percent);
    m_zoom = m_ink->zoom();
}

void CNotesDlg::OnZoomOut() { setZoom(NoteEditing::zoomedOut(m_ink->zoom())); }
void CNotesDlg::OnZoomIn() { setZoom(NoteEditing::zoomedIn(m_ink->zoom())); }
void CNotesDlg::OnZoom100() { setZoom(NoteEditing::StartZoom); }

void CNotesDlg::OnStyle()
{
    m_style = NoteEditing::nextPenStyle(m_style);
    m_ink->setStyle(m_style);
}

void CNotesDlg::OnView()
{
    const bool toDrawing = m_view == InkControl::View::Typing;
    m_view = toDrawing ? InkControl::View::Drawing : InkControl::View::Typing;
    m_viewButton->setText(toDrawing ? Texts::DrawView : Texts::TypeView);
    m_ink->setView(m_view);
    m_ink->setTextInput(!toDrawing);
}

void CNotesDlg::OnClearAll()
{
    if (m_prompter.question(Texts::EraseAllQuestion, Texts::ClearAllCaption) != QMessageBox::Yes)
        return;
    m_ink->eraseAll();
    m_ink->setPageSettings(startPage());
    m_ink->setTextInput(true);
    m_ink->setZoom(m_zoom);
}

void CNotesDlg::OnRec()
{
    m_recording = !m_recording;
    m_ink->setRecording(m_recording);
}

void CNotesDlg::OnLoadWord() { loadFile(NoteFiles::word()); }
void CNotesDlg::OnSaveWord() { saveFile(NoteFiles::word()); }
void CNotesDlg::OnLoadNote() { loadFile(NoteFiles::note()); }
void CNotesDlg::OnSaveNote() { saveFile(NoteFiles::note()); }

void CNotesDlg::loadFile(const NoteFileKind &kind)
{
    const QString path = m_prompter.openFileName(Texts::OpenCaption, m_documentsDir, kind.filter);
    if (path.isEmpty())
        return;
    QByteArray bytes;
    if (Status status = readNoteFile(withDefaultExtension(path, kind.extension), bytes); !status) {
        m_prompter.information(status.message());
        return;
    }
    m_ink->loadStream(bytes);
    m_ink->afterFileLoad();
    m_ink->setTextInput(true);
    // View twice and Style four times: the control is told the view and the
    // style again, and both end as they were.
    OnView();
    OnView();
    for (int i = 0; i < 4; ++i)
        OnStyle();
}

void CNotesDlg::saveFile(const NoteFileKind &kind)
{
    const QString chosen = m_prompter.saveFileName(Texts::SaveAsCaption, m_documentsDir, kind.filter);
    if (chosen.isEmpty())
        return;
    // A failed write is told; the page keeps its content either way.
    if (Status status = writeNoteFile(withDefaultExtension(chosen, kind.extension), m_ink->saveStream()); !status)
        m_prompter.information(status.message());
    m_ink->setZoom(150);
    setZoom(NoteEditing::StartZoom);
}

void CNotesDlg::accept()
{
    noteData = m_ink->saveStream();
    QDialog::accept();
}

void CNotesDlg::reject()
{
    if (m_prompter.question(Texts::ChangesLost, Texts::AppTitle, QMessageBox::Ok | QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    QDialog::reject();
}
