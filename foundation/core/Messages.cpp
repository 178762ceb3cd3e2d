/*
 * Routes messages from the whole program through one global sink pointer. The short forms fill in
 * an icon and buttons and reduce the sink's answer to what the caller needs, so replacing the sink
 * changes how everything is shown and answered. Sinks are not owned here: an installed one must
 * outlive its use. The pointer has no locking.
 */
#include "foundation/core/Messages.h"

#include <QTextStream>

namespace qx {

namespace {

// Without a window system (command-line tool) messages go to standard error;
// questions get the answer No so that nothing destructive happens unattended.
class StderrSink : public MessageSink {
public:
    MessageAnswer show(const Message &message) override
    {
        QTextStream err(stderr);
        if (!message.title.isEmpty())
            err << message.title << ": ";
        // Message texts may use a carriage return as their line break, which a terminal would not
        // show as a new line.
        err << QString(message.text).replace(QLatin1Char('\r'), QLatin1Char('\n')) << Qt::endl;
        switch (message.buttons) {
        case MessageButtons::YesNo:
            return MessageAnswer::No;
        case MessageButtons::OkCancel:
            return MessageAnswer::Cancel;
        case MessageButtons::Ok:
            break;
        }
        return MessageAnswer::Ok;
    }
};

StderrSink g_stderrSink;
MessageSink *g_sink = &g_stderrSink;

} // namespace

MessageSink *messageSink() { return g_sink; }
// Null selects the standard error sink, so g_sink can be called without a check.
void setMessageSink(MessageSink *sink) { g_sink = sink ? sink : &g_stderrSink; }

// The old sink is saved before the new one goes in. Nested scopes must end in reverse order, or an
// outdated sink is put back.
ScopedMessageSink::ScopedMessageSink(MessageSink *sink) : previous_(g_sink) { setMessageSink(sink); }
ScopedMessageSink::~ScopedMessageSink() { setMessageSink(previous_); }

MessageAnswer showMessage(MessageIcon icon, MessageButtons buttons, const QString &text,
                          const QString &title)
{
    return g_sink->show(Message{icon, buttons, text, title});
}

void showError(const QString &text, const QString &title)
{
    showMessage(MessageIcon::Error, MessageButtons::Ok, text, title);
}

void showWarning(const QString &text, const QString &title)
{
    showMessage(MessageIcon::Warning, MessageButtons::Ok, text, title);
}

void showInformation(const QString &text, const QString &title)
{
    showMessage(MessageIcon::Information, MessageButtons::Ok, text, title);
}

bool askYesNo(const QString &text, MessageIcon icon, const QString &title)
{
    // Any answer other than Yes counts as a refusal.
    return showMessage(icon, MessageButtons::YesNo, text, title) == MessageAnswer::Yes;
}

void showOutcome(const RuleOutcome &outcome)
{
    switch (outcome.kind) {
    case RuleOutcome::Kind::Ok:
        return;
    case RuleOutcome::Kind::Warning:
        showWarning(outcome.text);
        return;
    case RuleOutcome::Kind::Error:
        showError(outcome.text);
        return;
    case RuleOutcome::Kind::Question:
        // The question is asked even when there is no ifYes to run; the answer then has no effect.
        if (askYesNo(outcome.text) && outcome.ifYes)
            outcome.ifYes();
        return;
    }
}

bool askOkCancel(const QString &text, MessageIcon icon, const QString &title)
{
    return showMessage(icon, MessageButtons::OkCancel, text, title) == MessageAnswer::Ok;
}

MessageAnswer ScriptedMessages::show(const Message &message)
{
    messages_.push_back(message);
    // Plain notices are recorded but take nothing from the queue, so a script lists answers to
    // questions only.
    if (message.buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    MessageAnswer answer = defaultAnswer_;
    // Queued answers are used up in order; after that the default answers each question.
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.erase(answers_.begin());
    }
    if (message.buttons == MessageButtons::OkCancel)
        return answer == MessageAnswer::Yes || answer == MessageAnswer::Ok ? MessageAnswer::Ok
                                                                           : MessageAnswer::Cancel;
    // A Yes/No question gets the scripted answer unconverted, so a queued Ok makes askYesNo return
    // false.
    return answer;
}

QStringList ScriptedMessages::texts() const
{
    QStringList list;
    for (const Message &m : messages_)
        list << m.text;
    return list;
}

bool ScriptedMessages::contains(const QString &textPart) const
{
    // The search is case-sensitive and covers message texts, not titles.
    for (const Message &m : messages_)
        if (m.text.contains(textPart))
            return true;
    return false;
}

} // namespace qx
