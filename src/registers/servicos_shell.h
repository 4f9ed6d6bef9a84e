#pragma once
// What the registers' windows ask of the shell besides their screens: the record picker
// over a query, the main window's product counts and the product permission.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QWidget;

namespace qvx::cadastros {

struct BuscaRegistro {
    QString sql;             // the select, without where
    QString filtro;          // fixed condition (program text), empty for none
    QStringList descricoes;  // captions of the columns shown, in the query's order
    int indiceRetorno = 0;   // column whose value is returned
    int indiceFiltro = 0;    // search column offered first
    int largura = 0;         // window size; 0 for the picker's own
    int altura = 0;
    QList<int> visiveis = {};  // the query's columns shown; empty: all of them
};
// The record picker; the chosen row's value, nothing when cancelled.
std::optional<QVariant> buscaRegistro(QWidget* owner, const BuscaRegistro& busca);

// The main window's product counts, after a product was saved.
void atualizaContagemProdutos();

// The logged user's b_acesso_produtos, through the permission check (which shows its
// message when refused).
bool permiteCadastroProdutos();

}  // namespace qvx::cadastros
