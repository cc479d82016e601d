// The one base of the failures the layers throw: each carries the sentence the user reads.
#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace platform {

// A failure told in the user's words: what failed and why, in a sentence that a message box can
// show as it stands (what() holds the same text). The database, report, loader and file-reader
// failures derive from it, so a caller that only tells the user catches this one.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

// The message of a Failure, or the library's own text of any other exception.
inline QString reasonOf(const std::exception& e) {
    if (const auto* failure = dynamic_cast<const Failure*>(&e)) return failure->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace platform
