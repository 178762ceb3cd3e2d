#pragma once

#include "foundation/core/RuleOutcome.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qx {

enum class MessageIcon { Error, Warning, Information, Question };
enum class MessageButtons { Ok, YesNo, OkCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

// One message shown to the user: the icon, the buttons, the exact text and an optional title.
struct Message {
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
    QString text;
    QString title;
};

// Receives every message of the program. The programs install a sink that shows a modal
// message box; tests install a ScriptedMessages that records them and answers from a script.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual MessageAnswer show(const Message &message) = 0;
};

// The single function through which the program talks to the user.
MessageAnswer showMessage(MessageIcon icon, MessageButtons buttons, const QString &text,
                          const QString &title = {});

// Short forms for the common cases.
void showError(const QString &text, const QString &title = {});
void showWarning(const QString &text, const QString &title = {});
void showInformation(const QString &text, const QString &title = {});
bool askYesNo(const QString &text, MessageIcon icon = MessageIcon::Question,
              const QString &title = {});
// True when the user confirms with OK; Cancel or closing the box gives false.
bool askOkCancel(const QString &text, MessageIcon icon = MessageIcon::Warning,
                 const QString &title = {});

// Shows what a rule reported: a warning or an error as such, a question asked and, on "Tak",
// carried on.
void showOutcome(const RuleOutcome &outcome);

// Installs a sink for the current scope and puts the previous one back when it ends.
class ScopedMessageSink {
public:
    explicit ScopedMessageSink(MessageSink *sink);
    ~ScopedMessageSink();
    ScopedMessageSink(const ScopedMessageSink &) = delete;
    ScopedMessageSink &operator=(const ScopedMessageSink &) = delete;

private:
    MessageSink *previous_;
};

MessageSink *messageSink();
void setMessageSink(MessageSink *sink);

// Records every message and answers questions from a queue (default: the given answer). An
// OK/Cancel question takes Yes as OK and No as Cancel, so a script written for Yes/No fits both.
class ScriptedMessages : public MessageSink {
public:
    explicit ScriptedMessages(MessageAnswer defaultAnswer = MessageAnswer::Yes)
        : defaultAnswer_(defaultAnswer) {}
    MessageAnswer show(const Message &message) override;

    void queueAnswer(MessageAnswer answer) { answers_.push_back(answer); }
    const std::vector<Message> &messages() const { return messages_; }
    QStringList texts() const;
    bool contains(const QString &textPart) const;
    void clear() { messages_.clear(); }

private:
    MessageAnswer defaultAnswer_;
    std::vector<MessageAnswer> answers_;
    std::vector<Message> messages_;
};

} // namespace qx
