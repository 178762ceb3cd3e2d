/*
 * Turns the argument list into one CommandLine in three passes. The company directory is looked
 * for everywhere, then a leading rok moves the position of the command word, and finally the
 * key=value pairs after that word are collected. The order matters, because both the command
 * lookup and the pair loop depend on the position settled by the rok step.
 */
#include "foundation/core/CommandLine.h"

#include <array>
#include <utility>

namespace qx {

namespace {

bool isCompanyDirectoryArgument(const QString &argument)
{
    return argument.startsWith(QLatin1String("dr="), Qt::CaseInsensitive);
}

QString normalisedDirectory(QString path)
{
    // Underscores stand for spaces so that a path can be passed without quotes.
    path.replace(u'_', u' ').replace(u'\\', u'/');
    // An empty path stays empty instead of becoming "/", so hasCompanyDirectory() reports false
    // for a bare "dr=".
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

bool isFourDigits(const QString &text)
{
    if (text.size() != 4)
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

CommandLine::CommandWord commandWord(const QString &text)
{
    static const std::array<std::pair<QLatin1String, CommandLine::CommandWord>, 3> words = {{
        {QLatin1String("szukaj"), CommandLine::CommandWord::Search},
        {QLatin1String("nowy"), CommandLine::CommandWord::New},
        {QLatin1String("schowek"), CommandLine::CommandWord::Clipboard},
    }};
    for (const auto &[word, command] : words) {
        if (text.compare(word, Qt::CaseInsensitive) == 0)
            return command;
    }
    return CommandLine::CommandWord::None;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    line.arguments_ = arguments;

    // Each later dr= overwrites the earlier one, even with an empty path.
    for (const QString &argument : arguments) {
        if (isCompanyDirectoryArgument(argument))
            line.companyDirectory_ = normalisedDirectory(argument.mid(3));
    }

    if (arguments.size() >= 2 && arguments[0].compare(QLatin1String("rok"), Qt::CaseInsensitive) == 0) {
        line.hasYear_ = true;
        line.year_ = arguments[1].trimmed();
        line.yearValid_ = isFourDigits(line.year_);
        line.commandIndex_ = 3;
    }

    line.command_ = commandWord(line.commandText());

    // commandIndex_ counts from 1 and i from 0, so this starts just past the command word.
    for (qsizetype i = line.commandIndex_; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const qsizetype equals = argument.indexOf(u'=');
        // Skips arguments without "=" and those with nothing before it.
        if (equals <= 0 || isCompanyDirectoryArgument(argument))
            continue;
        QString pair = argument;
        // The replacement is one character for one, so equals still points at the "=": "RD=a_b"
        // stores "a b" under "RD".
        pair.replace(u'_', u' ');
        line.values_.insert(pair.left(equals), pair.mid(equals + 1));
    }
    return line;
}

} // namespace qx
