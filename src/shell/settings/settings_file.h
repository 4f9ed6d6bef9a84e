#pragma once
// A settings file bound by name, as the main window and every base form hold one: the
// main window's on CONF/CONFIGURACAO.XML, a base form's on CONF/<suffix>.XML. Keys are
// used exactly as given (not upper-cased). Each call opens, uses and closes the file.
//
// Readers: a missing file is created empty (with the five columns) as a side effect; a
// missing key gives the default, a null column the type's empty value. Secret keys come
// back unprotected; a damaged file is kept aside (the user is told) and read as empty.
//
// Writers delete the key's row for the values below instead of storing them, and throw
// SettingsError (a Portuguese message) when the file cannot be written:
//   writeString  ""  (not trimmed: "   " is stored)
//   writeInteger 0   (so a list saved at its first entry reads back through the default)
//   writeFloat   0.0
//   writeBoolean, writeDateTime never delete.

#include <QDateTime>
#include <QString>
#include <functional>

namespace qvx::settings {

class SettingsStore;

class SettingsFile {
public:
    SettingsFile() = default;
    explicit SettingsFile(QString fileName) : fileName_(std::move(fileName)) {}

    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& fileName) { fileName_ = fileName; }

    QString readString(const QString& nome, const QString& fallback) const;
    // NUMERO rounded to the nearest integer, halves to even.
    int readInteger(const QString& nome, int fallback) const;
    double readFloat(const QString& nome, double fallback) const;
    bool readBoolean(const QString& nome, bool fallback) const;
    // A missing key gives the terminal's current date and time when `defaultNow`, else
    // dataZero().
    QDateTime readDateTime(const QString& nome, bool defaultNow) const;

    void writeString(const QString& nome, const QString& valor);
    void writeInteger(const QString& nome, int valor);
    void writeFloat(const QString& nome, double valor);
    void writeBoolean(const QString& nome, bool valor);
    void writeDateTime(const QString& nome, const QDateTime& valor);

private:
    // Opens the file for one reader; writes it empty when it did not exist.
    SettingsStore openForReading() const;
    void removeKey(const QString& nome);
    // Opens the file, lets `set` change it and saves it.
    void store(const std::function<void(SettingsStore&)>& set);

    QString fileName_;
};

}  // namespace qvx::settings
