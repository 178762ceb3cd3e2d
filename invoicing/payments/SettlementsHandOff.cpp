#include "invoicing/payments/SettlementsHandOff.h"
#include "qx/FieldNames.h"

#include "foundation/core/AppContext.h"
#include "foundation/core/Messages.h"
#include "foundation/startup/DataTree.h"
#include "foundation/startup/Session.h"
#include "foundation/store/Table.h"
#include "invoicing/data/InvoicingDataModule.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace qx {

namespace {

// The settlements program reads dates as YYYY-MM-DD; our headers keep YYYY.MM.DD.
QString isoDate(const QString &date)
{
    const QDate d = QDate::fromString(date.trimmed(), QStringLiteral("yyyy.MM.dd"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Which side of DEKRET a document goes to.
struct Side {
    const char *ozns;
    const char *contractor; // WN2 / MA2
    const char *dateField;  // header field of the document date
    const char *datad;
    const char *documentField; // header field of the document number
    const char *dokument;
    const char *datat;
};

constexpr Side SalesSide{"N", "WN2", "DATA", "WNDATAD", "NRD", "WNDOKUMENT", "WNDATAT"};
constexpr Side PurchaseSide{"Z", "MA2", "DATAS", "MADATAD", "ZBANK", "MADOKUMENT", "MADATAT"};

Money sumOpen(const Table &dekret, const QVariantList &kinds, const QString &contractorField,
              const QString &contractor)
{
    // Money is stored as whole units, so the file's sum is exact.
    const auto sum = dekret.sum(QStringLiteral("kwotar"), Condition()
                                                              .oneOf(QStringLiteral("OZNS"), kinds)
                                                              .isNull(QStringLiteral("ID_DEKR"))
                                                              .equal(contractorField, contractor));
    return Money::fromUnits(sum ? sum->toLongLong() : 0);
}

bool openTable(Table &table, const QString &basePath, const TableDef &def)
{
    QString error;
    if (!DataTree::ensureTable(basePath, def, &error)) {
        showError(error);
        return false;
    }
    if (!table.open(basePath + QStringLiteral(".DB"))) {
        showError(table.lastError());
        return false;
    }
    return true;
}

} // namespace

TableDef SettlementsHandOff::dekretTable()
{
    return TableDef(QStringLiteral("DEKRET"))
        .integer(QStringLiteral("ID_DEK"))
        .alpha(QStringLiteral("ROK"), 4)
        .money(QStringLiteral("kwota"))
        .money(QStringLiteral("kwotar"))
        .alpha(QStringLiteral("OZNS"), 1)
        .alpha(QStringLiteral("WN2"), 5)
        .alpha(QStringLiteral("WNDATAD"), 10)
        .alpha(QStringLiteral("WNDOKUMENT"), 20)
        .alpha(QStringLiteral("WNDATAT"), 10)
        .alpha(QStringLiteral("MA2"), 5)
        .alpha(QStringLiteral("MADATAD"), 10)
        .alpha(QStringLiteral("MADOKUMENT"), 35)
        .alpha(QStringLiteral("MADATAT"), 10)
        .integer(QStringLiteral("ID_DEKR"))
        .primary(QStringLiteral("ID_DEK"));
}

TableDef SettlementsHandOff::indeksTable()
{
    return TableDef(QStringLiteral("INDEKS"))
        .alpha(QStringLiteral("NR"), 5)
        .alpha(QStringLiteral("ROK"), 4)
        .alpha(QStringLiteral("NAL"), 20)
        .alpha(QStringLiteral("ZOB"), 20)
        .primary(QStringLiteral("NR;ROK"));
}

QString SettlementsHandOff::dekretPath(const AppContext &context)
{
    return QDir(context.companyDirectory).filePath(QStringLiteral("BAZA/Rema/DEKRET"));
}

QString SettlementsHandOff::indeksPath(const AppContext &context)
{
    return QDir(context.companyDirectory).filePath(QStringLiteral("BAZA/Rema/INDEKS"));
}

bool SettlementsHandOff::programPresent(const AppContext &context)
{
    const QDir working(context.workingDirectory);
    const QString named = qEnvironmentVariable("QX_SETTLEMENTS_PROGRAM");
    if (!named.isEmpty())
        return QFileInfo(working.filePath(named)).isFile();
    for (const QString &name : {QStringLiteral("Rema.exe"), QStringLiteral("rema")})
        if (QFileInfo(working.filePath(name)).isFile())
            return true;
    return false;
}

QString SettlementsHandOff::formatAmount(Money amount)
{
    // Two decimals with the second one optional: "1234.50" is written "1234.5".
    QString text = amount.formatPlain();
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

bool SettlementsHandOff::run(InvoicingDataModule &dm, bool purchase)
{
    const AppContext &context = dm.context();
    if (!programPresent(context))
        return false;
    Table &h = dm.headers;
    if (h.string(fld::DATAZ).startsWith(QLatin1Char('R'))
        || h.money(fld::KWOTA) == h.money(fld::KWOTAZ))
        return false;
    const QString contractor = h.string(fld::ONR).trimmed();
    if (contractor.isEmpty()) {
        showError(QStringLiteral("Brak poprawnego numeru kontrahenta, pozycja nie zostanie zaksięgowana w rozrachunkach !!!"),
                  QStringLiteral("Błąd kontrahneta!  "));
        return false;
    }

    // Both tables are opened before the document is marked, so a missing directory or a locked
    // file leaves the document as it was.
    Table dekret(QStringLiteral("DEKRET"));
    Table indeks(QStringLiteral("INDEKS"));
    if (!openTable(dekret, dekretPath(context), dekretTable())
        || !openTable(indeks, indeksPath(context), indeksTable()))
        return false;

    const QString previousMark = h.string(fld::DATAZ);
    ensureEditing(h);
    h.setValue(fld::DATAZ, QStringLiteral("R"));
    if (!saveTable(h))
        return false;

    const Side &side = purchase ? PurchaseSide : SalesSide;
    QString year = h.string(fld::ROK).trimmed();
    if (year.isEmpty())
        year = h.string(QString::fromLatin1(side.dateField)).left(4);
    const Money amount = h.money(fld::KWOTA);

    // The next number is read inside the write transaction so that two programs appending at
    // once cannot take the same one.
    const bool began = dekret.beginTransaction();
    if (!began)
        showError(dekret.lastError());
    bool appended = began;
    if (appended) {
        const auto last = dekret.highest(QStringLiteral("ID_DEK"));
        dekret.insert();
        dekret.setValue(QStringLiteral("ID_DEK"), (last ? last->toLongLong() : 0) + 1);
        dekret.setValue(fld::ROK, year);
        dekret.setMoney(QStringLiteral("kwota"), amount);
        dekret.setMoney(QStringLiteral("kwotar"), amount);
        dekret.setValue(QStringLiteral("OZNS"), QString::fromLatin1(side.ozns));
        dekret.setValue(QString::fromLatin1(side.contractor), contractor);
        dekret.setValue(QString::fromLatin1(side.datad), isoDate(h.string(QString::fromLatin1(side.dateField))));
        dekret.setValue(QString::fromLatin1(side.dokument), h.string(QString::fromLatin1(side.documentField)));
        dekret.setValue(QString::fromLatin1(side.datat), isoDate(h.string(fld::TERMINZ)));
        appended = saveTable(dekret) && dekret.commitTransaction();
        if (!appended)
            dekret.rollbackTransaction();
    }
    if (!appended) {
        // The document goes back to "not handed over" so that the next closing tries again.
        ensureEditing(h);
        h.setValue(fld::DATAZ, previousMark);
        saveTable(h);
        return false;
    }

    const Money receivables = sumOpen(dekret, {QStringLiteral("N"), QStringLiteral("W")}, QStringLiteral("WN2"), contractor);
    const Money liabilities = sumOpen(dekret, {QStringLiteral("M"), QStringLiteral("Z")}, QStringLiteral("MA2"), contractor);
    if (indeks.findKey({contractor, context.workingYear})) {
        ensureEditing(indeks);
    } else {
        indeks.insert();
        indeks.setValue(fld::NR, contractor);
        indeks.setValue(fld::ROK, context.workingYear);
    }
    indeks.setValue(QStringLiteral("NAL"), formatAmount(receivables));
    indeks.setValue(QStringLiteral("ZOB"), formatAmount(liabilities));
    saveTable(indeks);
    return true;
}

} // namespace qx
