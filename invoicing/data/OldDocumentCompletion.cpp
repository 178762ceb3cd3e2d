/*
 * Fills in posting periods and declaration codes on documents that have none, going register by
 * register, then header by header, then through the lines of each header. The first sales header
 * decides whether anything runs: a filled A2 there means the work is done. It uses cursors of its
 * own on the callers' files, and the callers' tables are refreshed at the end to show the result.
 */
#include "invoicing/data/OldDocumentCompletion.h"
#include "qx/FieldNames.h"

#include "foundation/store/Table.h"

namespace qx {

QString OldDocumentCompletion::declarationCode(QChar kind, bool euRegister, const QString &salesMark)
{
    const QChar k = kind.toUpper();
    // An EU register outranks the sales mark: kind A with "export" gives "S.11" there and "S.12"
    // elsewhere. Kinds outside both groups get an empty code.
    if (k == QLatin1Char('A') || k == QLatin1Char('B') || k == QLatin1Char('I')) {
        if (euRegister)
            return QStringLiteral("S.11");
        return salesMark.trimmed() == QStringLiteral("export") ? QStringLiteral("S.12") : QStringLiteral("S.00");
    }
    if (k == QLatin1Char('N') || k == QLatin1Char('O'))
        return euRegister ? QStringLiteral("VAP1") : QStringLiteral("VSP1");
    return QString();
}

bool OldDocumentCompletion::runIfNeeded(Table &registers, Table &headers, Table &lines)
{
    if (!registers.isOpen() || !headers.isOpen() || !lines.isOpen())
        return false;
    // Separate cursors: the program's views keep their ranges and positions.
    Table regs, heads, items;
    if (!regs.open(registers.filePath()) || !heads.open(headers.filePath()) || !items.open(lines.filePath()))
        return false;
    // Lands on the first header at or after "A". An empty table, or a first header of another
    // kind, ends the run just as a filled A2 does.
    heads.findNearest({QStringLiteral("A")});
    if (heads.isEmpty() || heads.eof() || !heads.string(fld::RD).startsWith(QLatin1Char('A'))
        || !heads.string(fld::A2).trimmed().isEmpty())
        return false;

    static const QString kinds = QStringLiteral("ABCDINOW");
    static const QString periodFromMovementKinds = QStringLiteral("ABINOW");
    heads.beginTransaction();
    items.beginTransaction();
    for (regs.first(); !regs.eof(); regs.next()) {
        const QString code = regs.string(fld::RD);
        if (code.isEmpty() || !kinds.contains(code.at(0)))
            continue;
        const QChar kind = code.at(0);
        const bool eu = regs.logical(fld::L4);
        const bool transfer = regs.logical(fld::L1);
        heads.setRange({code}, {code});
        for (heads.first(); !heads.eof(); heads.next()) {
            // The first seven characters keep year and month: "2026.03.10" gives "2026.03". Kinds
            // C and D take DATAS even in an EU register.
            const QString period = (periodFromMovementKinds.contains(kind) && eu)
                ? heads.string(fld::NRDZ3).left(7)
                : heads.string(fld::DATAS).left(7);
            heads.edit();
            for (const char *f : {"A2", "A3"}) {
                const QString field = QLatin1String(f);
                if (!transfer)
                    heads.setValue(field, QString());
                else if (heads.string(field).trimmed().isEmpty())
                    heads.setValue(field, period);
            }
            heads.post();

            // The 0 stands for AUTO and keeps payment entries out of the range.
            const QVariantList key{code, heads.string(fld::ROK), heads.string(fld::MC),
                                   heads.integer(fld::NRD), 0};
            items.setRange(key, key);
            for (items.first(); !items.eof(); items.next()) {
                // Only lines written before the codes existed: a line with its code is complete.
                if (!items.string(fld::DEK).trimmed().isEmpty())
                    continue;
                items.edit();
                if (transfer) {
                    items.setValue(fld::DEK,
                                   declarationCode(kind, eu, items.string(fld::KONTO)));
                } else {
                    items.setValue(fld::DEK, QString());
                    items.setValue(fld::KKONTO, QString());
                }
                items.post();
            }
        }
    }
    // Lines are committed first. If that fails, the headers are not committed, so A2 doesn't mark
    // unfinished work as done.
    const bool ok = items.commitTransaction() && heads.commitTransaction();
    headers.refresh();
    lines.refresh();
    return ok;
}

} // namespace qx
