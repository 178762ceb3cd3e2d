#include "invoicing/documents/ClipboardDocument.h"

#include <QRegularExpression>

// Reading a document's text into its register, header pairs and lines: no data is touched, so
// this part stands alone (the fuzz targets build it by itself).

namespace qx {

namespace {

constexpr int kHeaderPairsFrom = 14; // the header pairs begin at the 15th character

} // namespace

bool ClipboardDocument::readFields(const QString &text, Fields &out, QString *error)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    for (const QString &token : text.split(spaces, Qt::SkipEmptyParts)) {
        const int eq = token.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            if (error)
                *error = QStringLiteral("Niepoprawny zapis: \"%1\" (oczekiwano POLE=wartość).")
                             .arg(token.size() > 40 ? token.left(40) + QStringLiteral("…") : token);
            return false;
        }
        out.append({token.left(eq), token.mid(eq + 1).replace(QLatin1Char('_'), QLatin1Char(' '))});
    }
    return true;
}

QString ClipboardDocument::registerOf(const QString &firstLine)
{
    const int at = firstLine.indexOf(QStringLiteral("RD"), 1);
    if (at < 0)
        return {};
    // The code follows "RD" at once ("RDFV"); written as a pair ("RD=FV") the "=" is skipped.
    int from = at + 2;
    if (from < firstLine.size() && firstLine.at(from) == u'=')
        ++from;
    int end = firstLine.indexOf(QLatin1Char(' '), from);
    if (end < 0)
        end = firstLine.size();
    return from < firstLine.size() ? firstLine.mid(from, end - from).trimmed() : QString();
}

std::optional<ClipboardDocument> ClipboardDocument::parse(const QString &text, QString *error)
{
    QString reason;
    QStringList rows = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    while (!rows.isEmpty() && rows.last().trimmed().isEmpty())
        rows.removeLast();
    ClipboardDocument doc;
    if (rows.isEmpty()) {
        reason = QStringLiteral("Brak dokumentu do wczytania.");
    } else if ((doc.registerCode = registerOf(rows.first())).isEmpty()) {
        reason = QStringLiteral("Brak kodu rejestru (RD=...) w pierwszym wierszu dokumentu.");
    } else if (readFields(rows.first().mid(kHeaderPairsFrom), doc.header, &reason)) {
        for (int i = 1; i < rows.size() && reason.isEmpty(); ++i) {
            if (rows[i].trimmed().isEmpty())
                continue;
            Fields line;
            if (readFields(rows[i], line, &reason))
                doc.lines.append(line);
            else
                reason = QStringLiteral("Wiersz %1: %2").arg(i + 1).arg(reason);
        }
    }
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    return doc;
}

} // namespace qx
