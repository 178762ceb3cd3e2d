#pragma once

#include "vatregister/declarations/Vat7Declaration.h"
#include "vatregister/declarations/Vat7Subject.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qx {

// The electronic VAT-7 declaration: the monthly form VAT-7 (18), or the quarterly VAT-7K (12)
// with quarterly settlement. Elements are written in the order of the published schema, and
// only what the schema takes: a pair of positions the schema keeps together is written whole
// (a zero beside a non-zero), the refund block only with an amount to refund. What would make
// the file invalid (a malformed tax office code, NIP or date of birth, a negative amount the
// form does not take, a refund without its answers) stops it with the reasons; nothing is
// written then.
class Vat7Xml {
public:
    struct Input {
        Vat7Declaration declaration;
        Vat7Taxpayer taxpayer;
        QString year;          // P5
        bool quarterly = false; // setting B1
        QDate today;           // P_76
    };

    // The proposed file name: "VAT-7_2019_03.xml".
    static QString proposedFileName(const QString &year, const QString &period);

    // Why the file cannot be written, one Polish line each; empty when it can.
    static QStringList problems(const Input &input);
    // The document; nothing (and the reasons in error) when problems() has any.
    static std::optional<QByteArray> document(const Input &input, QString *error);
    // The document into a file, which keeps its old content unless the whole new one was written.
    static bool writeFile(const Input &input, const QString &fileName, QString *error);
};

} // namespace qx
