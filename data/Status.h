#pragma once

#include <QString>

#include <utility>

// The outcome of a store, service or file operation. A default Status is
// success; a failed one carries a code and a sentence fit to show a user.
// Callers that must show nothing on failure decide that themselves: no
// operation turns a failure into a silent empty result.
class [[nodiscard]] Status
{
public:
    enum class Code {
        Ok,
        NotFound,      // the record, item or property asked for is not there
        NotADatabase,  // the file at the store's path is not one of our databases
        Corrupt,       // the file is a database but fails its integrity check
        Busy,          // another program holds the store and the wait ran out
        IoError,       // a read or write of the file failed
        InvalidArgument,
        ReadOnly,      // the file, its folder or its disk can only be read
        DiskFull,      // the disk had no room for what had to be written
        AccessDenied,  // the program may not read (or write) the file
        NewerVersion,  // the file was written by a newer version of the program
        ForeignLog,    // the leftover log beside the file belongs to another file
        Network,       // a server could not be reached, refused us or failed
        Refused,       // what a server answered was not taken (not a card, too large, outside its place)
        Cancelled,     // the user stopped the work; what was done so far is kept
    };

    Status() = default;

    static Status ok() { return Status(); }
    static Status error(Code code, QString message) { return Status(code, std::move(message)); }
    static Status notFound(QString message) { return Status(Code::NotFound, std::move(message)); }
    static Status ioError(QString message) { return Status(Code::IoError, std::move(message)); }

    bool isOk() const { return m_code == Code::Ok; }
    explicit operator bool() const { return isOk(); }
    Code code() const { return m_code; }
    // Empty for success; otherwise a plain sentence describing what went wrong.
    const QString &message() const { return m_message; }

private:
    Status(Code code, QString message) : m_code(code), m_message(std::move(message)) {}

    Code m_code = Code::Ok;
    QString m_message;
};
