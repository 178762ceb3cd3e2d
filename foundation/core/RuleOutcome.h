#pragma once

#include <QString>
#include <functional>
#include <utility>

namespace qx {

// What a rule made of a change: nothing to say, a warning, a refusal, or a question whose "Tak"
// carries on with what the rule would do next. Rules return it; the program shows it, a batch
// run collects it.
struct RuleOutcome {
    enum class Kind { Ok, Warning, Error, Question };

    Kind kind = Kind::Ok;
    QString text;
    std::function<void()> ifYes;

    static RuleOutcome ok() { return {}; }
    static RuleOutcome warning(QString text) { return {Kind::Warning, std::move(text), {}}; }
    static RuleOutcome error(QString text) { return {Kind::Error, std::move(text), {}}; }
    static RuleOutcome question(QString text, std::function<void()> ifYes)
    {
        return {Kind::Question, std::move(text), std::move(ifYes)};
    }

    bool isOk() const { return kind == Kind::Ok; }
    bool isError() const { return kind == Kind::Error; }
};

} // namespace qx
