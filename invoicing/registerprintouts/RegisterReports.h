#pragma once

#include "foundation/store/Bookmark.h"
#include "invoicing/data/InvoicingDataModule.h"
#include "invoicing/registerprintouts/RegisterSummary.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qx {

class TextPrintModule;

// A period of a printout: two dates "YYYY.MM.DD", compared as text, both ends included.
struct RegisterPeriod {
    QString from;
    QString to;

    // The period dialog's first proposal: the first and the 31st day of today's month.
    static RegisterPeriod ofMonth(const QString &today);
    // What is wrong with it, in the user's words; empty when it is a period.
    QString problem() const;
    bool contains(const QString &date) const { return date >= from && date <= to; }
};

// What the register printouts and summaries print: the documents of the chosen register read
// from its files (never the rows a window happens to show), the contractors' short names from
// the catalog, and the printouts written through the text print module. The main window and
// fakturnik-cli both print through these routines.
class RegisterReports {
public:
    explicit RegisterReports(InvoicingDataModule &dm) : dm_(dm) {}

    // "Rejestr": every document of the register dated within the period, in the given order.
    bool printRegister(TextPrintModule &module, const QString &registerCode, const RegisterPeriod &period,
                       InvoicingDataModule::DocumentOrder order = InvoicingDataModule::DocumentOrder::Number);
    // "Wydruk oznaczonych pozycji": the documents at the bookmarks, in that order.
    bool printMarked(TextPrintModule &module, const QString &registerCode, const QList<Bookmark> &marked);
    // The summaries of the register's documents dated within the period.
    bool printSummary(TextPrintModule &module, const QString &registerCode, RegisterSummary::Kind kind,
                      const RegisterPeriod &period);
    // "Zestawienie sprzedaży wg asortymentu": the material summary of one contractor's
    // documents of the register, under the contractor's name and address.
    bool printAssortment(TextPrintModule &module, const QString &registerCode, qint64 contractorNumber,
                         const RegisterPeriod &period);

    // The register's name (NAZWA); empty when there is no such register.
    QString registerName(const QString &registerCode);

    // The summary without printing it (the tests and the totals a caller checks).
    std::optional<RegisterSummary> summarize(const QString &registerCode, RegisterSummary::Kind kind,
                                             const RegisterPeriod &period, qint64 contractorNumber = -1);

    // Why the last routine failed ("" when it did not); it has been said to the user too.
    QString lastError() const { return error_; }

private:
    struct Selection {
        QString registerCode;
        RegisterPeriod period;
        InvoicingDataModule::DocumentOrder order = InvoicingDataModule::DocumentOrder::Number;
        const QList<Bookmark> *marked = nullptr;
        qint64 contractorNumber = -1;
    };
    struct Header;
    std::optional<QList<Header>> readHeaders(const Selection &selection);
    bool readLines(const QString &registerCode, QList<Header> &headers, bool everyField,
                   const std::function<void(Header &, const SummaryLine &)> &take);
    bool printDocuments(TextPrintModule &module, const Selection &selection, const QString &title);
    bool fail(const QString &message);

    InvoicingDataModule &dm_;
    QString error_;
};

} // namespace qx
