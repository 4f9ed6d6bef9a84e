#pragma once
// The IBPT tax-burden table as the institute publishes it: a CSV file with ";" between the
// fields, a header line naming the columns (in any order, other columns ignored), in UTF-8
// or, when it is not valid UTF-8, Windows-1252. The rates may carry "." or "," decimals.
//
// Lines are read when the file opens and turned into items one at a time, so an importer
// keeps what it wrote before a bad line; a bad line throws ErroTabelaIBPT naming its line.

#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

namespace qvx {

class ErroTabelaIBPT : public std::runtime_error {
public:
    explicit ErroTabelaIBPT(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem)
    {
    }
    const QString& mensagem() const { return mensagem_; }

private:
    QString mensagem_;
};

struct ItemIBPT {
    QString codigo;  // the NCM (or service code)
    QString ex;      // the exception code, often empty
    int tipo = 0;    // the table kind: 0 NCM, 1 NBS, 2 LC 116
    QString descricao;
    double nacionalFederal = 0;
    double importadosFederal = 0;
    double estadual = 0;
    double municipal = 0;
};

class TabelaIBPT {
public:
    // Throws ErroTabelaIBPT when the file cannot be read or its header lacks a column.
    explicit TabelaIBPT(const QString& arquivo);

    int count() const { return int(linhas_.size()); }
    // Throws ErroTabelaIBPT for a line that lacks a column or whose number is not one.
    ItemIBPT item(int indice) const;

private:
    struct Linha {
        int numero;  // in the file, the header being line 1
        QString texto;
    };
    QVector<Linha> linhas_;
    QVector<int> colunas_;  // field index of each needed column, in the order of ItemIBPT
};

}  // namespace qvx
