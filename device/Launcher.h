#pragma once

// Starting the desktop's mail program and web browser for an address the user
// holds the pen on. Deciding what to start is done by pure functions that only
// build an argument list; Launcher then starts it. A program is always started
// directly with its arguments as separate entries: never through a shell, so no
// character of an address is ever interpreted by anything but the started
// program, and an address never becomes one of its options (see webCommand).

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// A program to start and its arguments, each handed over as one argv entry.
struct LaunchCommand
{
    QString program;
    QStringList arguments;

    bool operator==(const LaunchCommand &) const = default;
};

// The two programs the browser starts.
struct LaunchPrograms
{
    QString mail; // takes the arguments "-to", ADDRESS
    QString web;  // takes one argument, the address to open

    // mail: $TELVANE_MAIL_PROGRAM when it is set and not empty, else the helper
    // "telvane-mail" in the running program's folder (plain "telvane-mail",
    // looked up in PATH, when there is no application object).
    // web: $TELVANE_WEB_PROGRAM when it is set and not empty, else "xdg-open".
    // The values are used as they are: a relative name is looked up in PATH.
    static LaunchPrograms fromEnvironment();

    bool operator==(const LaunchPrograms &) const = default;
};

// What a held point of the detail area asks for.
enum class LaunchKind { None, Mail, Web };

struct LaunchTarget
{
    LaunchKind kind = LaunchKind::None;
    QString address; // empty exactly when kind is None

    bool operator==(const LaunchTarget &) const = default;
};

// The mail program addressed to `address`: arguments exactly {"-to", address},
// the address as stored (it may begin with "-": it is still the value of -to).
// Nothing for an empty address, which has nobody to send to.
std::optional<LaunchCommand> mailCommand(const QString &address, const LaunchPrograms &programs);

// The web browser on `address`, with exactly one argument. The address is used
// as stored; nothing is trimmed. It is accepted in two forms only:
//  - a web address: "http:", "https:" or "ftp:" (any letter case) followed by
//    "//" and a non-empty host; handed over unchanged;
//  - a bare host name, optionally followed by ":PORT" (digits) and then by a
//    text beginning with "/", "?" or "#": the host made of letters, digits, "."
//    and "-", not beginning with "-" or "."; handed over with "http://" in front.
// Whitespace around `address` is dropped first; what is left is the address.
// Anything else starts nothing: an empty text, any other scheme ("file:",
// "javascript:", "mailto:", ...), a path ("/x", "~/x", "./x"), a text beginning
// with "-" or "." (never an option of the browser), and any text holding a
// space or other whitespace inside, a control or format character, or a lone
// surrogate (such a text is no address, and would be shown misleadingly).
std::optional<LaunchCommand> webCommand(const QString &address, const LaunchPrograms &programs);

// mailCommand or webCommand for the target's address; nothing for kind None.
std::optional<LaunchCommand> launchCommandFor(const LaunchTarget &target, const LaunchPrograms &programs);

// Starts launch commands as detached processes with the given programs.
class Launcher
{
public:
    explicit Launcher(LaunchPrograms programs) : m_programs(std::move(programs)) {}

    const LaunchPrograms &programs() const { return m_programs; }

    // Starts `command.program` with `command.arguments` as a detached process in
    // this process's working directory and environment, without a shell, and
    // does not wait for it. Returns true when the program was started; false when
    // it could not be (empty name, not found, not executable). Nothing is
    // reported to the user either way, and no handle of the process is kept.
    bool start(const LaunchCommand &command) const;

private:
    LaunchPrograms m_programs;
};
