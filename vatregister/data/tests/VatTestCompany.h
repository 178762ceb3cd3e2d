#pragma once

#include "vatregister/data/VatDataModule.h"
#include "qx/VatFieldNames.h"

#include "invoicing/data/InvoicingDataModule.h"
#include "foundation/core/Messages.h"
#include "foundation/store/Table.h"
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <memory>

namespace qx::test {

// A document line as the invoicing program stores it.
struct DocLine {
    const char *code; // DEK
    const char *rate; // SVAT
    double net, tax, gross;
};

// A new company tree for a year, with the VAT program's data module started on it as on
// `today`; documents are written straight into the invoicing tables, as that program leaves
// them.
class VatTestCompany {
public:
    explicit VatTestCompany(const QDate &today = QDate(2026, 3, 15), const QString &year = QStringLiteral("2026"))
        : messages_(MessageAnswer::No), sink_(&messages_)
    {
        dir_ = temp_.path();
        AppContext make = AppContext::forToday(today, AppContext::InvoicingProgram);
        make.workingDirectory = dir_;
        InvoicingDataModule maker(make);
        QString error;
        made_ = maker.createTree(dir_, dir_, year, QStringLiteral("Test VAT"), &error);
        if (!made_)
            error_ = error;
        ctx = AppContext::forToday(today, AppContext::VatProgram);
        ctx.workingDirectory = dir_;
        ctx.commandLine = CommandLine::parse({QStringLiteral("rok"), year});
    }

    // Starts (or starts again) the data module.
    bool start()
    {
        dm.reset();
        dm = std::make_unique<VatDataModule>(ctx);
        return made_ && dm->start();
    }
    QString error() const { return error_; }
    QString dir() const { return dir_; }
    QString fin(const QString &table) const { return dir_ + ctx.workingYear + QStringLiteral("/FIN/") + table + QStringLiteral(".DB"); }
    ScriptedMessages &messages() { return messages_; }

    // A document of a register with its lines; its VAT period is `period` ("2026.03").
    bool addDocument(const QString &rd, const QString &month, qint64 number, const QString &period,
                     const QString &date, const QList<DocLine> &lines, const QString &year = {},
                     const QString &currency = QStringLiteral("PLN"))
    {
        const QString rok = year.isEmpty() ? ctx.workingYear : year;
        const QString finDir = dir_ + rok + QStringLiteral("/FIN/");
        Table h, l;
        if (!h.open(finDir + QStringLiteral("NAGFAKS.DB")) || !l.open(finDir + QStringLiteral("POZFAKS.DB")))
            return false;
        h.insert();
        h.setValue(fld::RD, rd);
        h.setValue(fld::ROK, rok);
        h.setValue(fld::MC, month);
        h.setValue(fld::NRD, number);
        h.setValue(fld::DATA, date);
        h.setValue(fld::DATAS, date);
        h.setValue(fld::A3, period);
        h.setValue(fld::ONR, QStringLiteral("00001"));
        h.setValue(fld::ONIP, QStringLiteral("5260250274"));
        h.setValue(fld::ONAZ1, QStringLiteral("Kontrahent %1").arg(number));
        h.setValue(fld::ZBANK, QStringLiteral("ZAK/%1").arg(number));
        h.setValue(fld::WALUTA, currency);
        if (currency != QStringLiteral("PLN"))
            h.setMoney(fld::L1, Money::fromDouble(4.3));
        if (!h.post())
            return false;
        int poz = 0;
        for (const DocLine &d : lines) {
            l.insert();
            l.setValue(fld::RD, rd);
            l.setValue(fld::ROK, rok);
            l.setValue(fld::MC, month);
            l.setValue(fld::NRD, number);
            l.setValue(fld::AUTO, 0);
            l.setValue(fld::POZ, ++poz);
            l.setValue(fld::DEK, QLatin1String(d.code));
            l.setValue(fld::SVAT, QLatin1String(d.rate));
            l.setMoney(fld::WNETTO, Money::fromDouble(d.net));
            l.setMoney(fld::VAT, Money::fromDouble(d.tax));
            l.setMoney(fld::WBRUTTO, Money::fromDouble(d.gross));
            if (!l.post())
                return false;
        }
        return true;
    }

    // Sets fields of the company record (field, value) and saves it.
    bool setCompany(const QList<QPair<QString, QVariant>> &values)
    {
        Table &company = dm->company;
        company.first();
        if (!company.edit())
            return false;
        for (const auto &v : values)
            if (!company.setValue(v.first, v.second)) {
                company.cancel();
                return false;
            }
        return company.post();
    }

    bool removeDocument(const QString &rd, const QString &month, qint64 number)
    {
        Table h, l;
        if (!h.open(fin(QStringLiteral("NAGFAKS"))) || !l.open(fin(QStringLiteral("POZFAKS"))))
            return false;
        const Condition key = Condition::key({fld::RD, fld::MC, fld::NRD}, {rd, month, number});
        return h.removeWhere(key).has_value() && l.removeWhere(key).has_value();
    }

    AppContext ctx;
    std::unique_ptr<VatDataModule> dm;

private:
    TempDir temp_;
    ScriptedMessages messages_;
    ScopedMessageSink sink_;
    QString dir_;
    bool made_ = false;
    QString error_;
};

inline Money zl(double amount) { return Money::fromDouble(amount); }

} // namespace qx::test
