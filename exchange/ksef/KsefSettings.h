#pragma once

#include <QString>
#include <optional>

namespace qx::ksef {

// Where the programs meet the e-invoice service: the environment (test, demo, production) with
// its published addresses, and the company's context (its NIP). Kept per company NIP in the
// user's configuration folder, outside the data tree; the company's KSeF token is kept beside
// it in a file of its own that only the owner may read (TokenStore), never in a table.
enum class Environment { Test, Demo, Production };

struct EnvironmentInfo {
    Environment environment;
    const char *code;    // as the settings file and the command line write it
    const char *caption; // as the settings page shows it
    const char *api;     // the service's base address
    const char *qr;      // the verification pages the QR code links to
};

class Settings {
public:
    static const EnvironmentInfo &info(Environment environment);
    static std::optional<Environment> environmentOf(const QString &code);
    static QList<Environment> environments();

    // The user's configuration folder ("~/.config/QX", QX_CONFIG names another), with "/".
    static QString configFolder();

    // The settings of a company (NIP digits); production until chosen otherwise.
    static Settings load(const QString &nip);
    // Writes them; false and the reason when the file cannot be written.
    bool save(QString *error) const;

    QString nip;
    Environment environment = Environment::Production;

    // The base address of the service's API. QX_KSEF_ADRES names another (a local service for
    // trials and tests).
    QString apiAddress() const;
    QString qrAddress() const { return QString::fromLatin1(info(environment).qr); }
};

// The company's KSeF token: one file per NIP and environment under the configuration folder,
// created readable and writable by the owner only (0600) in a folder only the owner may enter.
// A file others may read is refused, not used.
class TokenStore {
public:
    explicit TokenStore(const Settings &settings);
    // The token; nothing and the reason (without the token) when there is none or the file
    // is not private.
    std::optional<QString> read(QString *error) const;
    bool write(const QString &token, QString *error) const;
    bool remove(QString *error) const;
    bool exists() const;
    QString filePath() const { return file_; }

private:
    QString file_;
};

} // namespace qx::ksef
