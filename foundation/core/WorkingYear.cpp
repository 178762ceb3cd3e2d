#include "foundation/core/WorkingYear.h"

#include "foundation/core/Dates.h"
#include "foundation/core/TextHelpers.h"

#include <QDir>
#include <QRegularExpression>

namespace qx {

namespace {

// The reminder to open the next year starts the day after 15 December.
const QString ReminderAfter = QStringLiteral("12.15");

QString shiftedYear(const QString &year, int delta)
{
    bool ok = false;
    const int number = year.toInt(&ok);
    return ok ? text::zeroPadded(number + delta, 4) : year;
}

} // namespace

QString WorkingYear::fiscalStartMonthDay(const QString &fiscalStart)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(fiscalStart.trimmed());
    if (!match.hasMatch())
        return {};
    const int month = match.captured(1).toInt();
    const int day = match.captured(2).toInt();
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return {};
    return text::zeroPadded(month, 2) + u'.' + text::zeroPadded(day, 2);
}

WorkingYearChoice WorkingYear::choose(const WorkingYearInput &input)
{
    WorkingYearChoice choice;
    choice.workingYear = input.startYear;
    const QString todayMonthDay = Dates::monthDay(input.today);

    // A fiscal year that starts later than 1 January: until its start we still work in the
    // fiscal year that began last calendar year. An unreadable OBRDATA leaves the year alone.
    const QString fiscalStart = fiscalStartMonthDay(input.fiscalStart);
    if (!fiscalStart.isEmpty() && fiscalStart != QLatin1String("01.01") && todayMonthDay < fiscalStart)
        choice.workingYear = shiftedYear(choice.workingYear, -1);

    const CommandLine &line = input.commandLine;
    choice.commandIndex = line.commandIndex();
    if (line.hasYear()) {
        if (line.yearValid())
            choice.workingYear = line.year();
        else
            choice.warnings << QStringLiteral("Nieprawidłowy rok w wierszu poleceń : ") + line.year()
                    + QStringLiteral("\nRok musi mieć cztery cyfry, np. 2019.");
    }

    if (!input.yearList.isEmpty() && !input.yearList.contains(choice.workingYear)) {
        choice.warnings << QStringLiteral("Brak otwartego roku : ") + choice.workingYear + u'\n'
                + QStringLiteral("Rok zostanie zmieniony na : ") + input.yearList.last();
        choice.workingYear = input.yearList.last();
    }

    const QString nextYear = shiftedYear(input.today.left(4), 1);
    if (todayMonthDay > ReminderAfter && !input.yearList.isEmpty() && !input.yearList.contains(nextYear)) {
        choice.warnings << QStringLiteral("Proszę otworzyć nowy rok ") + nextYear + u'\n'
                + QStringLiteral("w celu poprawnego działania programu w nowym roku.");
    }
    return choice;
}

QStringList WorkingYear::listYearDirectories(const QString &companyDirectory)
{
    // Year directories are the ones named by a four-digit year starting with 1 or 2; other
    // names that merely begin with a digit (a "2019-kopia" a user made) are not years and
    // opening them as one would fail, so they are left out.
    static const QRegularExpression yearName(QStringLiteral("^[12]\\d{3}$"));
    QStringList years;
    const QStringList names = QDir(companyDirectory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (yearName.match(name).hasMatch())
            years << name;
    }
    years.sort();
    return years;
}

} // namespace qx
