#pragma once

#include <QByteArray>
#include <QString>

namespace qx {

// Checks a file read from outside against the official schema it claims, offline: the schema
// files are built into the program and nothing is fetched from the network (the file's own
// references to other files or to the network are not followed).
class SchemaValidator {
public:
    // What is wrong with an e-invoice (FA(3)) in Polish, "" when it validates. Names the first
    // faults with their lines.
    static QString ksefInvoiceErrors(const QByteArray &xml);
};

} // namespace qx
