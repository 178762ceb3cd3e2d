#pragma once
#include <QString>
namespace qx {
// The invoicing program's settings record, as the settings window edits it.
struct ProgramSettingsValues {
    bool netPricing = true;        // NETTO
    bool cashAccounting = false;   // B2
    bool lineSumsEditable = false; // B3
    qint64 printFlags = 0;         // L3 bit set: 1 INDEKS, 2 CENNA po upuście, 16 price to 4 decimals, 256 signature fields
    qint64 authMode = 0;           // L4
    qint64 topMarginLines = 0;     // L6
    QString secondAddressTitle;    // P1
    QString p3;                    // P3
    QString issuer;                // OSOBA
    QString footerText;            // TEKST
    qint64 copies = 0;             // ILOSCKOPI
    bool zl2 = false;              // ZL2
    qint64 leftMarginChars = 0;    // company record DRLEWY
};
}
