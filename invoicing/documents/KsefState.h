#pragma once

#include "foundation/core/RuleOutcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qx {

class Table;

// A document's place in the national e-invoice system (KSeF), kept on its header: STANKSEF
// says how far its sending went, KSEF and DATAKSEF hold the number the system gave and the day,
// SKROTKSEF the SHA-256 of the XML file sent (or, for a purchase, received), which the
// verification link names. Sending moves a document from NotSent to Sent once the system took
// the file (setSent) and, with the system's answer, to Accepted (setAccepted) or Rejected
// (setRejected; the document may then be corrected and sent again).
class KsefState {
public:
    enum class Stage { NotSent, Sent, Accepted, Rejected };

    // The stored code of a stage ("", "W", "P", "O") and back; an unknown code reads as NotSent.
    static QString code(Stage stage);
    static Stage stageOf(const QString &code);
    // What the windows show: "", "wysłana", "przyjęta", "odrzucona".
    static QString caption(Stage stage);

    // A KSeF number as the system gives it: 35 characters, "NIP-RRRRMMDD-XXXXXXXXXXXX-CC"
    // with the CRC-8 (polynomial 0x07, start 0) of the first 32 characters in hexadecimal.
    static bool isValidNumber(const QString &number);
    static QString checksum(const QString &first32);
    // The reason a typed number is refused, "" when it is a valid one (an empty number is valid:
    // none given yet).
    static QString numberError(const QString &number);

    // The SHA-256 of a file's bytes in Base64URL without padding (43 characters).
    static QString fileHash(const QByteArray &bytes);

    // The verification link ("KOD I") of an invoice: address/invoice/NIP/DD-MM-RRRR/hash, from
    // the seller's NIP (digits only), the issue date "RRRR.MM.DD" and the file's hash.
    static QString verificationLink(const QString &sellerNip, const QString &issueDate, const QString &hash);
    // The address of the verification pages: QX_KSEF_QR_ADDRESS when set (trials), else the one
    // of the environment the company works in (set by the program from its KSeF settings), else
    // production's.
    static QString verificationAddress();
    static void setVerificationAddress(const QString &address);

    // Header fields: the stage and the values kept, read from the current record of a NAGFAKS
    // cursor (an older file without the fields reads as never sent).
    static Stage stageOf(const Table &header);
    // Writes the hash of the file made for sending; the stage stays NotSent.
    static bool setFileHash(Table &header, const QString &hash);
    // The header fields that belong to one document alone: a correction, a copy or a conversion
    // never takes them from the document it is made from.
    static QStringList ownFields();

    // A number typed into the editor (an invoice sent through the tax office's own application):
    // a valid one makes the document accepted, dated by the number's own date when no date is
    // given; an invalid one is refused and the field emptied.
    static RuleOutcome numberTyped(Table &header);
    // The system's answer: number and date ("RRRR.MM.DD"); the stage becomes Accepted.
    static bool setAccepted(Table &header, const QString &number, const QString &date, QString *error = nullptr);
    // The system took the file of this hash for processing: Sent, no number yet. One post.
    static bool setSent(Table &header, const QString &hash, QString *error = nullptr);
    // The system refused the file: Rejected, no number. One post.
    static bool setRejected(Table &header, QString *error = nullptr);
    // Whether the document's file may be made (again): never sent, or refused.
    static bool mayBeSent(const Table &header);
};

} // namespace qx
