#pragma once
// One settings file (the terminal's CONF/CONFIGURACAO.XML, a form's settings file, a
// printer profile) opened for the length of one read or write: a key/value table with one
// row per key and five columns, each value in the column of its type.
//
//   NOME    string 50  -> the key (at most 50 characters)
//   NUMERO  r8         -> numbers: integers, list positions, amounts
//   TEXTO   string 500 -> texts (at most 500 characters)
//   LOGICO  boolean    -> switches
//   DATA    dateTime   -> dates
//
// Keys are matched exactly (case-sensitively) after being cut to 50 characters; the
// accessors decide whether a key is upper-cased first. A writer sets only its own column;
// the row's other columns keep what they held. Secret keys (secret_settings.h) hold their
// TEXTO protected: text() unprotects it, setText() protects it, and save() protects any
// clear value that an older file still holds.
//
// A damaged file is kept aside when opened (packet_file.h): the store is then empty, so
// readers fall back to their defaults and the next save starts a new file.
//
// The writers change the copy read at opening and remember what they changed; save() then
// takes the file's lock (trava_arquivo.h), reads the file again, applies those changes and
// renames the new file in, so a key another program wrote since the opening is kept.

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <chrono>
#include <optional>

#include "shell/settings/packet_file.h"
#include "shell/settings/trava_arquivo.h"

namespace qvx::settings {

// The five columns, in file order.
const QList<Field>& settingsFields();

// A NUMERO read as an integer: rounded to the nearest, halves to even, within int's range.
int numberAsInteger(double value);

// The empty value of the date column: 30/12/1899 00:00, the origin of the Windows dates.
QDateTime dataZero();

class SettingsStore {
public:
    explicit SettingsStore(const QString& path);

    const QString& path() const { return path_; }
    // The file existed and was read.
    bool loaded() const { return file_.status == PacketFile::Status::Loaded; }
    // False when a damaged file could neither be read nor kept aside.
    bool writable() const { return file_.writable(); }

    // Readers: nothing when the key has no row; the type's empty value ("", 0, false,
    // dataZero()) when the row's column is null. A secret that cannot be unprotected is
    // refused: the user is told which key, and the reader gets nothing.
    std::optional<QString> text(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<bool> logical(const QString& key) const;
    std::optional<QDateTime> dateTime(const QString& key) const;

    // Writers: find the key's row or append one, and set the column. A text is cut to 500
    // characters (a secret before it is protected; throws SecretError when it cannot be).
    void setText(const QString& key, const QString& value);
    void setNumber(const QString& key, double value);
    void setLogical(const QString& key, bool value);
    void setDateTime(const QString& key, const QDateTime& value);
    // True when the key had a row.
    bool remove(const QString& key);

    // Under the file's lock: the file as it is now, with this store's changes, written
    // whole and renamed in. Throws FileWriteError (nothing written) when the lock cannot be
    // had, when the file on disk is damaged and could not be kept aside, or when the write
    // fails. `espera` bounds the wait for another writer's lock.
    void save(std::chrono::milliseconds espera = TravaArquivo::kEsperaPadrao);
    // The same under a lock of this file the caller already holds (taken before a database
    // row, so that no row is held while another writer of the file is waited for).
    void save(const TravaArquivo& trava);

private:
    enum Column { kNome, kNumero, kTexto, kLogico, kData };
    // One change of a writer, replayed on the file as save() finds it.
    struct Change {
        QString key;  // fitted to the key column
        Column column = kNome;
        QVariant value;
        bool remove = false;
    };

    void recusaDanificado() const;
    void gravaSobTrava();
    void mapColumns();
    void apply(const Change& change);
    void record(const QString& key, Column column, const QVariant& value);
    int find(const QString& key) const;
    int findOrAppend(const QString& key);
    void protectClearSecrets();

    QString path_;
    PacketFile file_;
    // Positions of NOME, NUMERO, TEXTO, LOGICO and DATA: older files may order them otherwise.
    std::array<int, 5> columns_{};
    QList<Change> changes_;
};

}  // namespace qvx::settings
