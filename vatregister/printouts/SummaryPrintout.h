#pragma once

#include "foundation/core/Money.h"
#include "foundation/report/Report.h"

#include <QDate>
#include <QList>
#include <array>
#include <optional>

namespace qx {

class VatDataModule;

// The printout of the summary table for the whole year: month by month on a landscape page, or
// by quarters on a portrait page with quarterly settlement. It prints the sums as stored; it
// does not compute them again.
struct SummaryPrintoutInput {
    struct Row {
        int code = 0;
        QString name;
        std::array<Money, 12> net{}, tax{};
    };
    QString company;
    QString application;
    QString year;
    bool quarterly = false;
    QDate printedOn;
    QList<Row> rows; // in table order, without the row of the posted marks
};

class SummaryPrintout {
public:
    static report::Report build(const SummaryPrintoutInput &input);
    // The summary table of the data module as stored. Nothing, and the reason in Polish, when
    // the table cannot be read.
    static std::optional<SummaryPrintoutInput> read(VatDataModule &dm, const QString &application, const QDate &today,
                                                    QString *error);
    // The rows shaded on the printout and their colours (white for the others).
    static QColor rowColour(int code);
};

} // namespace qx
