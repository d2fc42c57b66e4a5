/*
 * Runs the whole program in widget tests with no user present. TestProgram points the settings at
 * a temporary folder and hands the program a ScriptedPrompter, which logs message boxes and file
 * dialogs and answers from queues the test fills beforehand. The free functions then act on the
 * running widgets or read what they show.
 */
#include "support/UiSupport.h"

#include "browser/ui/CTelvaneView.h"
#include "device/ui/InkControl.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>

void ScriptedPrompter::doInformation(const QString &text, const QString &caption)
{
    asked.append({Kind::Information, text, caption, {}, {}, QMessageBox::Ok});
}

QMessageBox::StandardButton ScriptedPrompter::doQuestion(const QString &text, const QString &caption,
                                                         QMessageBox::StandardButtons buttons)
{
    asked.append({Kind::Question, text, caption, {}, {}, buttons});
    return buttonAnswers.isEmpty() ? QMessageBox::NoButton : buttonAnswers.takeFirst();
}

QString ScriptedPrompter::doOpenFileName(const QString &caption, const QString &directory, const QString &filter)
{
    // A file dialog has no message text, so the caption fills both fields.
    asked.append({Kind::OpenFile, caption, caption, directory, filter, {}});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedPrompter::doSaveFileName(const QString &caption, const QString &directory, const QString &filter)
{
    asked.append({Kind::SaveFile, caption, caption, directory, filter, {}});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

int ScriptedPrompter::doExec(QDialog &dialog)
{
    // The program's own dialogs are not logged in `asked`.
    if (dialogAnswers.isEmpty())
        return QDialog::Rejected;
    dialog.show();
    // The answer leaves the queue before it runs, so a dialog opened from inside it takes the next
    // one.
    const int result = dialogAnswers.takeFirst()(dialog);
    dialog.hide();
    return result;
}

TestProgram::TestProgram()
{
    // QSettings applies a path only to objects made later, so both formats are set before the
    // program exists.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_profileDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_profileDir.path());
    auto prompter = std::make_unique<ScriptedPrompter>();
    // Taken before the move; the pointer holds only as long as m_app does.
    m_prompter = prompter.get();
    m_app = std::make_unique<CTelvaneApp>(std::move(prompter));
}

TestProgram::~TestProgram()
{
    m_app.reset();
}

bool TestProgram::start(const QStringList &arguments)
{
    return m_app->initInstance(arguments);
}

CTelvaneView *startSortedByName(TestProgram &program)
{
    AppSettings settings;
    settings.sortMode = SortMode::Name;
    if (!settings.save(program.dataRoot().root().settingsFile(), ViewMode::Select) || !program.start())
        return nullptr;
    return program.app().view();
}

double shareOf(const QImage &image, const QRect &area, const QColor &colour)
{
    int matching = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Both sides compare as opaque colours, so alpha is ignored. The area must not be empty:
        // 10 matches in 10 by 4 pixels give 0.25.
        for (int x = area.left(); x <= area.right(); ++x)
            matching += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
    }
    return double(matching) / double(area.width() * area.height());
}

void drawStroke(InkControl *ink, const QList<QPointF> &pagePoints)
{
    QWidget *surface = ink->penSurface();
    const auto send = [surface](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, surface->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(surface, &event);
    };
    send(QEvent::MouseButtonPress, ink->pageToSurface(pagePoints.first()), Qt::LeftButton, Qt::LeftButton);
    // A move names no button of its own, only the one held. A single point gives just a press and
    // a release.
    for (const QPointF &point : pagePoints.mid(1))
        send(QEvent::MouseMove, ink->pageToSurface(point), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, ink->pageToSurface(pagePoints.last()), Qt::LeftButton, Qt::NoButton);
}

QStringList lastNames(CTelvaneView *view)
{
    QStringList names;
    // "Smith, Ann" followed by a tab and more columns gives "Smith"; the cut at the tab serves
    // names without a comma.
    for (const QString &row : view->rows().texts())
        names << row.section(u',', 0, 0).section(u'\t', 0, 0);
    return names;
}

void choose(QComboBox *box, const QString &entry)
{
    const int index = box->findText(entry, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's pick.
    emit box->activated(index);
}
