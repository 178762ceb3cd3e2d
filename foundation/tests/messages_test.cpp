#include "foundation/core/Messages.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

// A script written with Yes/No answers an OK/Cancel question too; what the caller sees is the
// answer of the buttons it asked with.
TEST(ScriptedMessages, AnswersEachButtonSetInItsOwnTerms)
{
    const struct {
        const char *name;
        MessageButtons buttons;
        MessageAnswer scripted;
        MessageAnswer expected;
    } cases[] = {
        {"yes to yes/no", MessageButtons::YesNo, MessageAnswer::Yes, MessageAnswer::Yes},
        {"no to yes/no", MessageButtons::YesNo, MessageAnswer::No, MessageAnswer::No},
        {"yes to ok/cancel", MessageButtons::OkCancel, MessageAnswer::Yes, MessageAnswer::Ok},
        {"ok to ok/cancel", MessageButtons::OkCancel, MessageAnswer::Ok, MessageAnswer::Ok},
        {"no to ok/cancel", MessageButtons::OkCancel, MessageAnswer::No, MessageAnswer::Cancel},
        {"cancel to ok/cancel", MessageButtons::OkCancel, MessageAnswer::Cancel, MessageAnswer::Cancel},
        {"anything to ok", MessageButtons::Ok, MessageAnswer::No, MessageAnswer::Ok},
    };
    for (const auto &c : cases) {
        ScriptedMessages script;
        ScopedMessageSink installed(&script);
        script.queueAnswer(c.scripted);
        EXPECT_EQ(showMessage(MessageIcon::Warning, c.buttons, QStringLiteral("Usuń rekord")), c.expected)
            << c.name;
        ASSERT_EQ(script.messages().size(), 1u) << c.name;
        EXPECT_EQ(script.messages()[0].buttons, c.buttons) << c.name;
    }
}

TEST(ScriptedMessages, AskOkCancelIsTrueOnlyForOk)
{
    ScriptedMessages script;
    ScopedMessageSink installed(&script);
    script.queueAnswer(MessageAnswer::Cancel);
    script.queueAnswer(MessageAnswer::Ok);
    EXPECT_FALSE(askOkCancel(QStringLiteral("Usuń rekord")));
    EXPECT_TRUE(askOkCancel(QStringLiteral("Usuń rekord")));
    ASSERT_EQ(script.messages().size(), 2u);
    EXPECT_EQ(script.messages()[0].icon, MessageIcon::Warning);
}

// Without a window nothing destructive happens unattended: the question is answered Cancel.
TEST(Messages, WithoutASinkAnOkCancelQuestionIsCancelled)
{
    ScopedMessageSink none(nullptr);
    EXPECT_FALSE(askOkCancel(QStringLiteral("Usuń rekord")));
}

} // namespace
