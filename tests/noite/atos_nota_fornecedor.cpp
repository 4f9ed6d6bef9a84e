// Act family: the same supplier invoice imported on two terminals. Expects it stored, stocked and
// payable once.

#include "noite/noite_interna.h"

namespace qvx::noite {

namespace {

// ---- the supplier's invoice

// The supplier's NF-e as its file reads (CarregaNotaXML's datasets: the reading and its
// signature are the import tests' own): number `numero` of series 1, two items under the
// supplier's codes, and two instalments.
backoffice::NotaImportacao NotaDoFornecedor(int numero)
{
    backoffice::NotaImportacao n;
    n.carregada = true;
    n.cabecalho.numero = numero;
    n.cabecalho.serie = 1;
    n.cabecalho.data_emissao = QDateTime(QDate(2026, 1, 10), QTime(10, 0));
    n.cabecalho.cfop = QStringLiteral("5102");
    n.cabecalho.fornecedor_cnpj = QStringLiteral("11222333000181");
    n.cabecalho.fornecedor_razao = QStringLiteral("DISTRIBUIDORA SUL LTDA");
    n.cabecalho.cnpj_destinatario = QString::fromStdString(test::TestPki::instance().cnpj);
    double total = 0;
    for (int k = 1; k <= 2; ++k) {
        backoffice::ItemImportacao i;
        i.item = k;
        i.codigo = QStringLiteral("SUL-%1").arg(k);
        i.codigo_ean = QStringLiteral("SEM GTIN");
        i.descricao = k == 1 ? QStringLiteral("OLEO DE SOJA") : QStringLiteral("FARINHA DE TRIGO");
        i.unidade = QStringLiteral("CX");
        i.cfop = QStringLiteral("5102");
        i.quantidade = 2 * k + numero % 3;
        i.valor_unitario = 10.0 * k;
        i.valor_produto = i.valor_total = i.quantidade * i.valor_unitario;
        i.valor_venda = i.valor_unitario;
        total += i.valor_total;
        n.itens.push_back(i);
    }
    n.cabecalho.valor_produtos = n.cabecalho.valor_total = total;
    const double metade = std::floor(total * 50.0) / 100.0;
    n.duplicatas = {{QStringLiteral("%1-1").arg(numero), QDate(2026, 2, 10), metade},
                    {QStringLiteral("%1-2").arg(numero), QDate(2026, 3, 10), roundCents(total - metade)}};
    return n;
}

// The supplier's invoice imported on this terminal and, right after, the same file on
// another one (the office and the kitchen's back room got the same e-mail): the screen's
// steps, the records checked, missing ones created, then the import; one of the notes of the
// night, so a note imported earlier comes again now and then.

}  // namespace

QString Noite::importaNota(Terminal& t)
{
    const int numero = 900 + dado_.abaixo(6);
    Terminal& outro = *terminais_[static_cast<size_t>(dado_.abaixo(p_.terminais))];
    QStringList feitos;
    for (Terminal* u : {&t, &outro}) {
        backoffice::NotaImportacao nota = NotaDoFornecedor(numero);
        backoffice::ImportacaoConcluida feita;
        const auto erro = noTerminal(*u, [&] {
            return tenta(QStringLiteral("Não foi possível importar a nota."), [&] {
                backoffice::VerificaFornecedores(u->conexao, kEmpresa, nota);
                backoffice::VerificaProdutos(u->conexao, kEmpresa, nota, false);
                backoffice::ImportaCadastros(u->conexao, kEmpresa, u->usuario, nota, false);
                feita = backoffice::ImportaNFe(u->conexao, kEmpresa, u->usuario, nota, false);
            });
        });
        const bool jaImportada = notasImportadas_.count(numero) > 0;
        if (erro) {
            anota(*erro);
            recusou(*erro, jaImportada ? QStringLiteral("nota já importada") : QString());
            if (!jaImportada && falhaAtiva_.isEmpty())
                quebra(QStringLiteral("nenhum produto importado duas vezes"),
                       QStringLiteral("a nota %1, nunca importada, foi recusada no %2: %3").arg(numero).arg(u->nome, *erro));
            feitos << QStringLiteral("%1 recusada no %2").arg(numero).arg(u->nome);
            continue;
        }
        if (jaImportada)
            return quebra(QStringLiteral("nenhum produto importado duas vezes"),
                          QStringLiteral("a nota %1 foi importada de novo no %2").arg(numero).arg(u->nome)),
                   QString();
        notasImportadas_.insert(numero);
        for (const backoffice::ItemImportacao& i : nota.itens)
            estoque_[i.id_produto_interno.toInt()] += i.quantidade;
        // the payables are the file's own instalments, in order: their amounts and due dates
        // come from the file, only the keys the books gave them are read
        const db::Result contas = u->conexao.exec(
            QStringLiteral("select id_cpagar, valor::float8, data_vencimento::date from cpagar where id_empresa = 1 and nota = :n "
                           "order by parcela_nota"),
            {{QStringLiteral("n"), numero}});
        QStringList gravadas, doArquivo;
        for (int r = 0; r < contas.rowCount(); ++r)
            gravadas << QStringLiteral("%1 em %2").arg(reais(centavos(contas.value(r, 1).toDouble())), contas.value(r, 2).toDate().toString(Qt::ISODate));
        const auto parcelas = NotaDoFornecedor(numero).duplicatas;  // as the file has them, untouched by the import
        for (const auto& dup : parcelas)
            doArquivo << QStringLiteral("%1 em %2").arg(reais(centavos(dup.valor)), dup.data_vencimento.toString(Qt::ISODate));
        if (gravadas != doArquivo)
            return quebra(QStringLiteral("contas a pagar da nota = parcelas do arquivo"),
                          QStringLiteral("a nota %1 importada no %2 deu as contas [%3]; o arquivo tem as parcelas [%4]")
                              .arg(numero)
                              .arg(u->nome, gravadas.join(QStringLiteral(", ")), doArquivo.join(QStringLiteral(", ")))),
                   QString();
        for (int r = 0; r < contas.rowCount(); ++r)
            aPagar_[contas.value(r, 0).toInt()] = centavos(parcelas[static_cast<size_t>(r)].valor);
        feitos << QStringLiteral("%1 importada no %2").arg(numero).arg(u->nome);
    }
    // each note once, and its items' stock posted once (the books' stock says the rest)
    const int repetidas = servidorParado_ ? 0 : static_cast<int>(test::numero(QStringLiteral(
        "select count(*) from (select numero from nota_entrada where id_empresa = 1 group by numero, serie "
        "  having count(*) > 1) r")));
    if (repetidas > 0)
        quebra(QStringLiteral("nenhum produto importado duas vezes"),
               QStringLiteral("%1 nota(s) do fornecedor cadastrada(s) duas vezes").arg(repetidas));
    return QStringLiteral("nota do fornecedor: ") + feitos.join(QStringLiteral(", "));
}


}  // namespace qvx::noite
