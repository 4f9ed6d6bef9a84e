// The terminals of the night: the shop before it, each terminal's session, user and computer
// name, and running an act on one as its program would.

#include "noite/noite_interna.h"

namespace qvx::noite {

// Puts the database and the in-memory expectations in the same starting state. Tables are cleaned
// first, then each terminal gets its user row and session, then the shop's fixed rows go in; the
// expected payables, balances and stock are filled beside them and must change whenever the seeded
// rows do.
void Noite::prepara()
{
    test::empresasLimpas();
    test::execSql(QStringLiteral("delete from usuarios"));
    for (int i = 0; i < p_.terminais; ++i) {
        auto t = std::make_unique<Terminal>();
        // Padded to two digits: i = 0 gives CAIXA01, whose login is caixa01.
        t->nome = QStringLiteral("CAIXA%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        t->usuario = kPrimeiroUsuario + i;
        test::testConnection().exec(
            QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, b_cancelamento_pdv) values "
                           "  (:id, :nome, :login, :s, true)"),
            {{QStringLiteral("id"), t->usuario},
             {QStringLiteral("nome"), t->nome},
             {QStringLiteral("login"), t->nome.toLower()},
             {QStringLiteral("s"), geraHashSenha(QStringLiteral("s"), 1000)}});
        db::ConnectionSettings s = test::testDatabaseSettings();
        // a held row answers within the act, not after the shop's 4 s
        s.lockTimeoutMs = 150;
        s.reopenPauseMs = 0;
        t->conexao.open(s);
        terminais_.push_back(std::move(t));
    }
    // Opened with the test settings as they come, so the 150 ms lock time-out given to the
    // terminals does not apply to this session.
    adversario_.open(test::testDatabaseSettings());
    nomeBanco_ = test::testDatabaseSettings().database;
    // This session connects to the server's `postgres` database, outside the one kept in
    // `nomeBanco_`.
    db::ConnectionSettings servidor = test::testDatabaseSettings();
    servidor.database = QStringLiteral("postgres");
    porteiro_.open(servidor);
    // Fixed keys let the acts and the expectations name these rows directly. Both customers start
    // with balance 0 and a limit of 300.
    test::execSql(QStringLiteral(
        "insert into clientes (cli_001, emp_001, cli_002, cli_003, saldo_atual, limite_credito, b_limite_fiado) values "
        "  (7, 1, 'MARIA SILVA', 'MARIA', 0, 300, true), (8, 1, 'JOSE SOUZA', 'JOSE', 0, 300, true);"
        "insert into materiais (mat_001, emp_001, mat_003, id_setor) values "
        "  (1, 1, 'PASTEL', 1), (2, 1, 'PORCAO DE FRITAS', 1), (3, 1, 'PICANHA', 1);"
        "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao) values "
        "  (1, 1, 'DINHEIRO', 1, false, false), (2, 1, 'FIADO', 5, true, false), "
        "  (3, 1, 'CARTAO', 3, false, false), (5, 1, 'DEVOLUCAO', 1, false, true);"
        "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, cnpj) values "
        "  (1, 1, 'DISTRIBUIDORA SUL', 'DISTRIBUIDORA SUL LTDA', '11222333000181');"
        "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'GERAL');"
        "insert into conta (id_conta, id_empresa, descricao, b_pagar) values (1, 1, 'FORNECEDORES', true);"));
    // Each payable gets a different amount, so mixing up two of them shows in the totals: i = 1 is
    // 1137 centavos, stored as 11.37, and i = 2 is 1274, stored as 12.74. The expectation keeps
    // whole centavos, free of floating-point rounding.
    for (int i = 1; i <= kContasPagar; ++i) {
        const Centavos valor = 1000 + 137 * i;
        test::testConnection().exec(
            QStringLiteral("insert into cpagar (id_cpagar, id_empresa, id_fornecedor, data, id_conta, valor, "
                           "  id_situacao, data_vencimento) values (:id, 1, 1, localtimestamp, 1, :valor, 4, "
                           "  current_date + 10)"),
            {{QStringLiteral("id"), i}, {QStringLiteral("valor"), static_cast<double>(valor) / 100.0}});
        aPagar_[i] = valor;
    }
    // the supplier's invoices' payables take the keys after the night's own, and their account
    test::execSql(QStringLiteral("select setval(pg_get_serial_sequence('cpagar', 'id_cpagar'), 1000);"
                                 "update empresas set id_conta_padrao_cpagar_nfe = 1 where emp_001 = 1"));
    for (int c : kClientes)
        saldoCliente_[c] = 0;
    for (int m = 1; m <= kProdutos; ++m)
        estoque_[m] = 0;
}


// The report keeps one copy of each message, while the current act's list keeps repeats too. The
// message is recorded before its language is checked, so a text that breaks the night is already
// in both lists.
void Noite::anota(const QString& mensagem)
{
    if (!r_.mensagens.contains(mensagem))
        r_.mensagens << mensagem;
    mensagensDoAto_ << mensagem;
    if (!EmPortugues(mensagem))
        quebra(QStringLiteral("mensagem em português"), QStringLiteral("o caixa leu: %1").arg(mensagem));
}


}  // namespace qvx::noite
