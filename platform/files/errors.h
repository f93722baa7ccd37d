#pragma once

#include <QString>
#include <stdexcept>

// A failure of the platform (a file that cannot be written, a printer that refused a job),
// raised to whoever can tell the user. Description() is a complete sentence in Japanese.
class RuntimeError : public std::runtime_error
{
public:
    explicit RuntimeError(const QString &description)
        : std::runtime_error(description.toStdString()), description_(description)
    {}
    QString Description() const { return description_; }

private:
    QString description_;
};
