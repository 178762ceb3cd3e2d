#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

namespace qx {

// The program's own regional formats. They are fixed at start and never taken from the
// operating system, so a user with English or German system settings still sees "1 234,50 zł"
// and Polish month names. Stored dates do not use these formats (they are YYYY.MM.DD).
struct RegionalFormats {
    QString decimalSeparator = QStringLiteral(",");
    QString thousandsSeparator = QStringLiteral(" ");
    QString currencySymbol = QStringLiteral("zł");
    bool currencyAfterAmount = true; // "12,50 zł", with a space between
    int currencyDecimals = 2;
    QString dateSeparator = QStringLiteral("-");
    QString shortDateFormat = QStringLiteral("yyyy-MM-dd");
    QString longDateFormat = QStringLiteral("d MMMM yyyy");
    QString timeSeparator = QStringLiteral(":");
    QString shortTimeFormat = QStringLiteral("hh:mm");
    QString longTimeFormat = QStringLiteral("hh:mm:ss");
    QString amString = QStringLiteral(" ");
    QString pmString = QStringLiteral(" ");
    QString listSeparator = QStringLiteral(";");
    QStringList longMonthNames = {
        QStringLiteral("styczeń"), QStringLiteral("luty"), QStringLiteral("marzec"),
        QStringLiteral("kwiecień"), QStringLiteral("maj"), QStringLiteral("czerwiec"),
        QStringLiteral("lipiec"), QStringLiteral("sierpień"), QStringLiteral("wrzesień"),
        QStringLiteral("październik"), QStringLiteral("listopad"), QStringLiteral("grudzień")};
    QStringList shortMonthNames = {
        QStringLiteral("sty"), QStringLiteral("lut"), QStringLiteral("mar"), QStringLiteral("kwi"),
        QStringLiteral("maj"), QStringLiteral("cze"), QStringLiteral("lip"), QStringLiteral("sie"),
        QStringLiteral("wrz"), QStringLiteral("paź"), QStringLiteral("lis"), QStringLiteral("gru")};
    // Sunday first.
    QStringList longDayNames = {
        QStringLiteral("niedziela"), QStringLiteral("poniedziałek"), QStringLiteral("wtorek"),
        QStringLiteral("środa"), QStringLiteral("czwartek"), QStringLiteral("piątek"),
        QStringLiteral("sobota")};
    QStringList shortDayNames = {
        QStringLiteral("N"), QStringLiteral("Pn"), QStringLiteral("Wt"), QStringLiteral("Śr"),
        QStringLiteral("Cz"), QStringLiteral("Pt"), QStringLiteral("So")};

    // The one set of formats the programs use.
    static const RegionalFormats &standard();

    // Makes Qt's own widgets (calendars, spin boxes) Polish as well, whatever the system says.
    void apply() const;

    // Formats a date by a pattern of d, dd, ddd, dddd, M, MM, MMM, MMMM, yy, yyyy; other
    // characters are copied and text in single quotes is copied without the quotes.
    QString formatDate(const QDate &date, const QString &pattern) const;
    // Formats a time by a pattern of h, hh, m, mm, s, ss in the same way.
    QString formatTime(const QTime &time, const QString &pattern) const;

    QString shortDate(const QDate &date) const { return formatDate(date, shortDateFormat); }
    QString longDate(const QDate &date) const { return formatDate(date, longDateFormat); }
    QString shortTime(const QTime &time) const { return formatTime(time, shortTimeFormat); }
    QString longTime(const QTime &time) const { return formatTime(time, longTimeFormat); }
    // "-12,50" becomes "-12,50 zł".
    QString withCurrency(const QString &amount) const;
    QString monthName(int month) const;   // 1..12, empty outside
    QString dayName(const QDate &date) const;
};

} // namespace qx
