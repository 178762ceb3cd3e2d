#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace qx {

// The program's command line: the company directory (dr=path anywhere), the working year
// (rok YYYY as the first two arguments), a command word and its key=value arguments.
class CommandLine {
public:
    enum class CommandWord { None, Search, New, Clipboard }; // szukaj, nowy, schowek

    // The arguments without the program name.
    static CommandLine parse(const QStringList &arguments);

    const QStringList &arguments() const { return arguments_; }

    // From the last dr= argument: "_" become spaces, "\" become "/", and the path always
    // ends with "/". False when there is none (or the last one is empty).
    bool hasCompanyDirectory() const { return !companyDirectory_.isEmpty(); }
    QString companyDirectory() const { return companyDirectory_; }

    // True when the line starts with rok and a second argument; the command word is then the
    // third argument even when the year itself is not four digits (yearValid() is false then
    // and the year must not be used).
    bool hasYear() const { return hasYear_; }
    bool yearValid() const { return yearValid_; }
    QString year() const { return year_; }

    // Position (from 1) of the command word: 3 after rok YYYY, otherwise 1.
    int commandIndex() const { return commandIndex_; }
    CommandWord command() const { return command_; }
    QString commandText() const { return arguments_.value(commandIndex_ - 1); }

    // key=value arguments after the command word; "_" become spaces and keys are
    // case-sensitive (only "RD", "ROK", "MC" and "NRD" mean something).
    QString value(const QString &key) const { return values_.value(key); }
    bool contains(const QString &key) const { return values_.contains(key); }
    const QMap<QString, QString> &values() const { return values_; }

private:
    QStringList arguments_;
    QString companyDirectory_;
    bool hasYear_ = false;
    bool yearValid_ = false;
    QString year_;
    int commandIndex_ = 1;
    CommandWord command_ = CommandWord::None;
    QMap<QString, QString> values_;
};

} // namespace qx
