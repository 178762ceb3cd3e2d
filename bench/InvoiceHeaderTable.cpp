/*
 * Makes a repeatable table of invoice headers for benchmarks and keeps it in a cache directory.
 * ensureCached() reuses a file that holds the requested number of records, or has generate() build
 * a new one by inserting the output of nextRecord() row by row. All values come from one generator
 * with a fixed starting state, so the order of the draws is part of the data: adding, dropping or
 * moving a draw changes every value drawn after it. The record counter and the per-month document
 * numbers also advance with each nextRecord() call.
 */
#include "bench/InvoiceHeaderTable.h"

#include "foundation/store/ServerStore.h"
#include "qx/FieldNames.h"

#include "foundation/core/Dates.h"
#include "foundation/store/Table.h"
#include "foundation/store/StoreInternals.h"
#include "invoicing/data/InvoicingTables.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace qx {

namespace {

// Bumped whenever the generated data changes, so an old cache is not mistaken for a new one.
constexpr int kDataVersion = 3;
constexpr int kContractors = 5000;
constexpr int kFirstYear = 2025;
constexpr int kMonths = 24;

// The percentages must add up to 100, since registerByShare() walks the list with a roll from 0 to
// 99.
struct RegisterShare {
    const char *rd;
    int percent;
};

// AFV takes 40 % of the documents: one register and month of it is 1/60 of the table.
const RegisterShare kRegisters[] = {
    {"AFV", 40}, {"FV", 25}, {"FK", 15}, {"PAR", 15}, {"WDT", 5},
};

const char *const kKinds[] = {
    "Przedsiębiorstwo Handlowo-Usługowe", "Zakład Usług Remontowych", "Hurtownia Spożywcza",
    "Biuro Rachunkowe", "Przedsiębiorstwo Produkcyjne", "Spółdzielnia Mleczarska",
    "Usługi Transportowe", "Piekarnia", "Zakład Stolarski", "Apteka", "Kancelaria Prawna",
    "Gospodarstwo Ogrodnicze", "PHU", "FHU", "P.P.H.U.", "Firma Budowlana",
};
const char *const kSurnames[] = {
    "Kowalski", "Nowak", "Wiśniewski", "Wójcik", "Kamiński", "Lewandowski", "Zieliński",
    "Szymański", "Woźniak", "Dąbrowski", "Kozłowski", "Jankowski", "Mazur", "Kwiatkowski",
    "Krawczyk", "Piotrowski", "Grabowski", "Pawłowski", "Michalski", "Żak", "Łukasik",
    "Ścibor", "Ćwikła", "Śliwa", "Źrebiec", "Żółkiewski", "Ąbramczyk", "Olędzki", "Bąk",
    "Gałązka", "Wróbel", "Sęk",
};
const char *const kPlaces[] = {
    "Mazowsze", "Śląsk", "Pomorze", "Łódź", "Kraków", "Gdańsk", "Poznań", "Wrocław",
    "Zielona Góra", "Białystok", "Częstochowa", "Bielsko-Biała", "Żywiec", "Ełk", "Łomża",
};
const char *const kForms[] = {"Sp. z o.o.", "S.A.", "s.c.", "Sp. j.", "Sp. k.", "", "", ""};
const char *const kRemarks[] = {
    "Zapłacono przelewem", "Termin płatności 14 dni", "Dostawa na koszt odbiorcy",
    "Mechanizm podzielonej płatności", "Faktura do paragonu",
};

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

// A NIP whose check digit is right, written 123-456-78-90.
QString makeNip(quint64 seed)
{
    static const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    for (;; ++seed) {
        int digits[10];
        quint64 s = seed;
        for (int i = 0; i < 9; ++i) {
            digits[i] = int(s % 10);
            s /= 10;
        }
        // Keeps the number from starting with a zero; it must happen before the sum, which
        // includes this digit.
        if (digits[0] == 0)
            digits[0] = 1;
        int sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += digits[i] * weights[i];
        if (sum % 11 == 10)
            continue;
        digits[9] = sum % 11;
        QString nip;
        for (int i = 0; i < 10; ++i) {
            if (i == 3 || i == 6 || i == 8)
                nip += QLatin1Char('-');
            nip += QChar(u'0' + digits[i]);
        }
        return nip;
    }
}

} // namespace

// At least one record is assumed, because nextRecord() divides by records_. The contractors are
// drawn here, before any record, so they are the same whatever the table size.
InvoiceHeaderTable::InvoiceHeaderTable(qint64 records)
    : records_(std::max<qint64>(records, 1)), state_(0x9E3779B97F4A7C15ull),
      fieldCount_(int(definition().fields.size()))
{
    // The order must match the members of Positions, which are filled by place and not by name.
    at_ = {at("RD"), at("ROK"), at("MC"), at("NRD"), at("AUTO"), at("DATA"),
           at("ONAZ1"), at("ONIP"), at("NETTO"), at("VAT"), at("KWOTA"), at("UWAGI")};
    contractors_.reserve(kContractors);
    for (int i = 0; i < kContractors; ++i) {
        const QString kind = text(kKinds[randomBelow(std::size(kKinds))]);
        const QString surname = text(kSurnames[randomBelow(std::size(kSurnames))]);
        const QString place = text(kPlaces[randomBelow(std::size(kPlaces))]);
        const QString form = text(kForms[randomBelow(std::size(kForms))]);
        QString name;
        // Four shapes of name, so that searches and sorting meet varied text. With Kowalski,
        // Gdańsk and Apteka, case 2 gives "Kowalski-GDAŃ" and the default gives "KOWGDA Apteka".
        switch (randomBelow(4)) {
        case 0: name = kind + QLatin1Char(' ') + surname; break;
        case 1: name = kind + QStringLiteral(" \"") + place + QStringLiteral("\" ") + surname; break;
        case 2: name = surname + QStringLiteral("-") + place.left(4).toUpper(); break;
        default: name = (surname.left(3) + place.left(3)).toUpper() + QLatin1Char(' ') + kind; break;
        }
        if (!form.isEmpty())
            name += QLatin1Char(' ') + form;
        // The cut to 50 characters comes after the legal form is added, so a long name can lose
        // its ending.
        contractors_.append({name.left(50), makeNip(random())});
    }
}

TableDef InvoiceHeaderTable::definition()
{
    // The program's own invoice-header table, fields and indexes as the data model has them.
    return InvoicingTables::headers();
}

// Builds the whole definition and searches it on each call, which is why the constructor stores
// the positions in at_ for use per record.
int InvoiceHeaderTable::at(const char *field)
{
    const TableDef def = definition();
    for (int i = 0; i < def.fields.size(); ++i)
        if (def.fields[i].name == QLatin1String(field))
            return i;
    qFatal("The invoice-header table has no field %s", field);
}

quint64 InvoiceHeaderTable::random()
{
    // splitmix64: the same data on every machine and library, unlike <random>'s distributions.
    quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

QString InvoiceHeaderTable::registerByShare()
{
    // Each share is taken off the roll until the rest falls inside one. A roll of 70 leaves 30
    // after AFV and 5 after FV, and 5 is below 15, so it gives FK.
    int roll = randomBelow(100);
    for (const RegisterShare &r : kRegisters) {
        if (roll < r.percent)
            return QLatin1String(r.rd);
        roll -= r.percent;
    }
    return QLatin1String(kRegisters[0].rd);
}

// Fills the fields that do not identify the document. Year and month must form a real month,
// because the day is drawn from its length and a length of 0 would be a division by zero.
void InvoiceHeaderTable::fillDocument(QVector<QVariant> &values, int year, int month)
{
    const Contractor &c = contractors_[randomBelow(contractors_.size())];
    const int day = 1 + randomBelow(QDate(year, month, 1).daysInMonth());
    const qint64 nettoGrosze = 1000 + qint64(random() % 5'000'000);
    // VAT of 23 %, with the added 50 rounding halves up: 1050 grosze give 24200 / 100 = 242. The
    // net is then stored as 105000, which is 10.50 in ten-thousandths.
    const qint64 vatGrosze = (nettoGrosze * 23 + 50) / 100;
    values[at_.data] = Dates::todayString(QDate(year, month, day));
    values[at_.name] = c.name;
    values[at_.nip] = c.nip;
    values[at_.net] = nettoGrosze * 100; // ten-thousandths
    values[at_.vat] = vatGrosze * 100;
    values[at_.gross] = (nettoGrosze + vatGrosze) * 100;
    // About one document in ten gets a remark, and the second draw is made only for those; the
    // rest stay null.
    values[at_.remarks] = randomBelow(10) == 0 ? QVariant(text(kRemarks[randomBelow(std::size(kRemarks))]))
                                      : QVariant();
}

QVector<QVariant> InvoiceHeaderTable::nextRecord()
{
    // Spreads the records evenly over the months, using the count before it is raised below. With
    // 240 records each month gets 10, and the record after the first 120 has m = 12, which is
    // January 2026. Calls beyond records_ would run on past the last month.
    const int m = int(written_ * kMonths / records_);
    const int year = kFirstYear + m / 12;
    const int month = 1 + m % 12;
    QVector<QVariant> values(fieldCount_);
    const QString rd = registerByShare();
    values[at_.rd] = rd;
    values[at_.rok] = QString::number(year);
    values[at_.mc] = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
    // A missing key starts at 0, so numbering begins at 1 for each register, year and month.
    values[at_.nrd] = ++numbers_[{rd, year, month}];
    values[at_.autoNumber] = ++written_;
    fillDocument(values, year, month);
    return values;
}

// Leaves written_ and numbers_ alone, but does advance the random state. The caller must choose an
// nrd that is still free, and rok and mc must be numeric text for a real month.
QVector<QVariant> InvoiceHeaderTable::extraRecord(const QString &rd, const QString &rok,
                                                  const QString &mc, qint64 nrd)
{
    QVector<QVariant> values(fieldCount_);
    values[at_.rd] = rd;
    values[at_.rok] = rok;
    values[at_.mc] = mc;
    values[at_.nrd] = nrd;
    fillDocument(values, rok.toInt(), mc.toInt());
    return values;
}

// Every failure gives -1, which cannot be mistaken for a real count, so ensureCached() builds the
// table anew.
qint64 InvoiceHeaderTable::countRecords(const QString &filePath)
{
    if (!Table::tableExists(filePath))
        return -1;
    Table table;
    if (!table.open(filePath))
        return -1;
    const auto n = StoreInternals::scalar(table, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(kName)));
    return n ? n->toLongLong() : -1;
}

bool InvoiceHeaderTable::generate(const QString &filePath, qint64 records, QString *error)
{
    if (!Table::create(filePath, definition(), error))
        return false;
    Table table;
    if (!table.open(filePath, Connection::Mode::Exclusive)) {
        *error = table.lastError();
        return false;
    }
    QSqlQuery q(StoreInternals::database(table));
    // A big page cache keeps the three indexes in memory while a million rows go in.
    q.exec(QStringLiteral("PRAGMA cache_size=-262144"));
    QStringList columns;
    QStringList marks;
    // Columns are listed in definition order, the same order as the values of nextRecord(),
    // because binding below goes by position.
    for (const FieldDef &f : definition().fields) {
        columns << QLatin1Char('"') + f.name + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    // Plain inserts into the file the store created: the file format is plain SQLite, and one
    // transaction makes this minutes faster than posting through a cursor.
    if (!q.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                       .arg(QLatin1String(kName), columns.join(QLatin1Char(',')),
                            marks.join(QLatin1Char(','))))
        || !table.beginTransaction()) {
        *error = q.lastError().text() + table.lastError();
        return false;
    }
    InvoiceHeaderTable data(records);
    QElapsedTimer timer;
    timer.start();
    for (qint64 i = 0; i < records; ++i) {
        const QVector<QVariant> values = data.nextRecord();
        for (int f = 0; f < values.size(); ++f)
            q.bindValue(f, values[f]);
        if (!q.exec()) {
            *error = q.lastError().text();
            table.rollbackTransaction();
            return false;
        }
        if ((i + 1) % 100000 == 0)
            std::fprintf(stderr, "  %lld records (%.0f s)\n", static_cast<long long>(i + 1),
                         timer.elapsed() / 1000.0);
    }
    // Releases the insert statement so that it is no longer active when the transaction commits.
    q.finish();
    if (!table.commitTransaction()) {
        *error = table.lastError();
        return false;
    }
    return true;
}

QString InvoiceHeaderTable::ensureCached(const QString &cacheDir, qint64 records, QString *error)
{
    // Version and size are both in the name, as in nagfaks-v3-1000000, so tables of different
    // sizes lie side by side.
    const QString dir = QStringLiteral("%1/nagfaks-v%2-%3").arg(cacheDir).arg(kDataVersion).arg(records);
    const QString file = dir + QStringLiteral("/NAGFAKS.DB");
    if (countRecords(file) == records)
        return file;
    std::fprintf(stderr, "Generating %lld invoice headers into %s\n",
                 static_cast<long long>(records), qPrintable(dir));
    // Built beside the cache and renamed at the end, so a run cut short leaves no half table.
    const QString part = dir + QStringLiteral(".part");
    // The old folder has to go first, as the rename at the end needs its name to be free. A
    // leftover .part from an interrupted run goes too.
    QDir(dir).removeRecursively();
    QDir(part).removeRecursively();
    if (!QDir().mkpath(part)) {
        *error = QStringLiteral("Nie można utworzyć katalogu %1").arg(part);
        return {};
    }
    // On a server a folder's tables are found by its place unless the folder names the server
    // itself: named here, they go with the folder when it is renamed.
    if (const auto server = ServerStore::defaultServer();
        server && !ServerStore::writeSettings(part, {*server, QStringLiteral("bench-%1-%2").arg(kDataVersion).arg(records)}, error))
        return {};
    if (!generate(part + QStringLiteral("/NAGFAKS.DB"), records, error))
        return {};
    if (!QDir().rename(part, dir)) {
        *error = QStringLiteral("Nie można przenieść %1 do %2").arg(part, dir);
        return {};
    }
    // Counted again under the final path, so a returned file is known to open there with the right
    // number of records; otherwise the result is empty.
    return countRecords(file) == records ? file : QString();
}

} // namespace qx
