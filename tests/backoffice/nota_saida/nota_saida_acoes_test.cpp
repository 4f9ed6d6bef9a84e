// The outgoing invoice list's records of the authority's answers on the real database: an
// authorisation with its dates, stock by purpose, quote and user, recorded once however often
// it arrives; a cancellation with the reverse stock; a correction letter; and the refusals of
// every other state, which change nothing. The send in flight is kept on the row.

#include <gtest/gtest.h>

#include "backoffice/nota_saida/nota_saida.h"
#include "backoffice/notas/regras_nota_saida.h"
#include "shell/db/connection.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx::test {
namespace {

using namespace backoffice;

// The key that most tests use both for a send in flight and for the authorisation that answers it;
// 44 characters long, like the filler keys built by repeating one digit.
const QString kChave = QStringLiteral("31260111222333000181550010000000411000000410");

// Each test starts from the same company, client, products and quote. nota() builds a draft on
// them, the test calls the action under test, and movimentos() and linha() read the tables back as
// one string, so a single comparison covers several columns.
class NotaSaidaAcoes : public ::testing::Test {
protected:
    void SetUp() override
    {
        testConnection();
        empresasLimpas();
        // User 7 drafts the invoices and user 9 is passed to most actions, so a 9 in a movement
        // shows that the acting user was recorded and not the author. Both products sit in sector
        // 5, which the movements must repeat. Quote 30 starts in state 11, so a later 1 is a real
        // change.
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002) values (7, 'CAIXA'), (9, 'GERENTE') on conflict do nothing;"
            "insert into clientes (cli_001, emp_001, cli_002) values (1, 1, 'CLIENTE');"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (5, 1, 'LOJA')"
            "  on conflict do nothing;"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, ncm, orm_codigo, id_setor) values"
            "  (1, 1, 'PRODUTO UM', 'P1', 1, '21069090', 0, 5), (2, 1, 'PRODUTO DOIS', 'P2', 1, '22021000', 0, 5);"
            "insert into orcamento (id_orcamento, id_empresa, id_cliente, id_usuario, id_situacao)"
            "  values (30, 1, 1, 7, 11);"));
        // Shared state outside the fixture, set before each test so that a company left by another
        // test is not carried over.
        RecProj.iEmp = 1;
    }

    // Saves a draft header through SalvaNotaSaida and inserts its two items directly: 2 of product
    // 1 and 3 of product 2, the quantities expected later in the stock movements. Returns the new
    // invoice's id.
    static int nota(int finalidade, const QVariant& orcamento = {})
    {
        db::Connection& c = testConnection();
        // Purpose 8 brings goods in, so its draft carries an incoming CFOP; the other purposes
        // here use an outgoing one.
        const QString cfop = finalidade == 8 ? QStringLiteral("1102") : QStringLiteral("5102");
        QVariantMap h{{QStringLiteral("id_cliente"), 1}, {QStringLiteral("id_usuario"), 7},
                      {QStringLiteral("cfop"), cfop}, {QStringLiteral("finalidade"), finalidade},
                      {QStringLiteral("data_emissao"), QDate(2026, 1, 20)}};
        // The default argument is an invalid QVariant, so without a quote the field is left out of
        // the header altogether.
        if (orcamento.isValid())
            h.insert(QStringLiteral("id_orcamento"), orcamento);
        // Id 0 asks for a new invoice; the list test passes an existing id to change one.
        const int id = SalvaNotaSaida(c, 1, 0, h).id_nota_saida;
        execSql(QStringLiteral("insert into nota_saida_item (id_nota_saida, id_empresa, item, id_material, cst, csosn,"
                               "  quantidade, valor_unitario, valor_total, cst_pis, cst_cofins, ncm, unidade)"
                               " values (%1, 1, 1, 1, 0, 102, 2, 5, 10, 1, 1, '', 'UN'),"
                               "        (%1, 1, 2, 2, 0, 102, 3, 5, 15, 1, 1, '', 'UN')")
                    .arg(id));
        return id;
    }
    // "product:quantity:movement:user:sector" of every movement, in order.
    static QString movimentos()
    {
        // string_agg gives null over no rows, hence the outer coalesce to an empty string. The
        // cast drops the decimals, so 2.000 reads as 2. A null in any joined column makes that
        // whole movement vanish from the text. There is no filter by invoice, so a test that moves
        // on to another invoice clears the table first.
        return texto(QStringLiteral(
            "select coalesce(string_agg(id_material || ':' || quantidade::numeric(15,0) || ':' || tipo_movimento"
            " || ':' || id_usuario || ':' || id_setor || ':' || observacao, ' ' order by id_movimento), '')"
            " from movimentoestoque"));
    }
    // Returns "state|key|emission|exit" with nulls as empty text, so an invoice not yet authorised
    // begins with "0||".
    static QString linha(int id)
    {
        return texto(QStringLiteral("select id_situacao || '|' || coalesce(chave_autorizacao, '') || '|' ||"
                                    " coalesce(data_emissao::text, '') || '|' || coalesce(data_saida::text, '')"
                                    " from nota_saida where id_nota_saida = :id"),
                     {{QStringLiteral("id"), id}});
    }
};

TEST_F(NotaSaidaAcoes, AnAuthorisationRecordsTheDocumentsDatesStockByPurposeAndTheQuoteOnce)
{
    db::Connection& c = testConnection();
    const int saida = nota(0, 30);
    // The draft was dated 20 January, so finding the 31st afterwards proves that the authorisation
    // replaced the date.
    AutorizaNFE(c, saida, 1, kChave, QDate(2026, 1, 31), QDate(2026, 1, 31), 9);
    EXPECT_EQ(linha(saida), QStringLiteral("11|%1|2026-01-31|2026-01-31").arg(kChave))
        << "the document's dates, not the day it was recorded";
    EXPECT_EQ(movimentos(), QStringLiteral("1:2:S:9:5:Nota: %1 2:3:S:9:5:Nota: %1").arg(saida));
    // The authorisation moved the linked quote from state 11 to 1.
    EXPECT_EQ(inteiro(QStringLiteral("select id_situacao from orcamento where id_orcamento = 30")), 1);

    // the same answer again (a query after a time-out, a second terminal) posts nothing twice
    AutorizaNFE(c, saida, 1, kChave, QDate(2026, 1, 31), QDate(2026, 1, 31), 9);
    // Still one movement per item; a second posting would make four.
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque")), 2);
    // another key for an authorised invoice is refused
    EXPECT_THROW(AutorizaNFE(c, saida, 1, QString(44, QLatin1Char('9')), QDate(2026, 2, 1), {}, 9), ErroNotaSaida);

    execSql(QStringLiteral("delete from movimentoestoque"));
    const int entrada = nota(8);
    // The empty braces are a null exit date, which must fall back to the emission date.
    AutorizaNFE(c, entrada, 1, QString(44, QLatin1Char('8')), QDate(2026, 2, 1), {}, 9);
    EXPECT_EQ(movimentos(), QStringLiteral("1:2:E:9:5:Nota: %1 2:3:E:9:5:Nota: %1").arg(entrada));
    EXPECT_TRUE(linha(entrada).endsWith(QStringLiteral("2026-02-01|2026-02-01"))) << "no exit date: the emission's";

    for (int finalidade : {3, 7, 9}) {
        execSql(QStringLiteral("delete from movimentoestoque"));
        const int id = nota(finalidade);
        // The digit comes from the purpose, giving keys of repeated 3, 7 and 9, so no two invoices
        // in this test share a key.
        AutorizaNFE(c, id, 1, QString(44, QLatin1Char('0' + finalidade)), QDate(2026, 2, 1), {}, 9);
        EXPECT_EQ(movimentos(), QString()) << "purpose " << finalidade << " posts no stock";
    }
}

TEST_F(NotaSaidaAcoes, AFailingAuthorisationRecordLeavesTheInvoiceUnsentWithItsKeyForTheNextSend)
{
    db::Connection& c = testConnection();
    const int id = nota(0);
    // Records the key and moment of the send before any answer is known. The time 23:59:59 checks
    // that the time of day is kept to the second, not just the date.
    RegistraEnvioNFe(c, id, 1, kChave, QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59)));
    EXPECT_EQ(LeEnvioPendenteNFe(c, id, 1).chave, kChave);
    EXPECT_EQ(LeEnvioPendenteNFe(c, id, 1).emissao, QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59)));

    // the stock posting fails after the state was written
    execSql(QStringLiteral("alter table movimentoestoque add constraint falha_teste check (quantidade < 0) not valid"));
    // A non-fatal check is needed here: a fatal one would leave the test before the constraint is
    // dropped and later postings would fail too.
    EXPECT_ANY_THROW(AutorizaNFE(c, id, 1, kChave, QDate(2026, 1, 31), QDate(2026, 1, 31), 9));
    execSql(QStringLiteral("alter table movimentoestoque drop constraint falha_teste"));
    EXPECT_TRUE(linha(id).startsWith(QStringLiteral("0||"))) << "all or nothing";
    EXPECT_EQ(movimentos(), QString());
    // The pending key was stored by an earlier, separate call, so undoing the failed authorisation
    // does not take it away.
    EXPECT_EQ(LeEnvioPendenteNFe(c, id, 1).chave, kChave) << "kept to settle the next send by query";

    // The same call now succeeds, and success also clears the pending send.
    AutorizaNFE(c, id, 1, kChave, QDate(2026, 1, 31), QDate(2026, 1, 31), 9);
    EXPECT_EQ(LeEnvioPendenteNFe(c, id, 1).chave, QString());
    EXPECT_THROW(RegistraEnvioNFe(c, id, 1, kChave, QDateTime::currentDateTime()), ErroNotaSaida)
        << "never sent twice";

    // The other way a send ends: with no authorisation, LimpaEnvioNFe forgets the key.
    const int rejeitada = nota(0);
    RegistraEnvioNFe(c, rejeitada, 1, QString(44, QLatin1Char('7')), QDateTime::currentDateTime());
    LimpaEnvioNFe(c, rejeitada, 1);
    EXPECT_EQ(LeEnvioPendenteNFe(c, rejeitada, 1).chave, QString());
}

TEST_F(NotaSaidaAcoes, ACancellationPostsTheReverseStockAndOtherStatesChangeNothing)
{
    db::Connection& c = testConnection();
    const int id = nota(0);
    const QString evento = QStringLiteral("110111") + kChave + QStringLiteral("01");
    EXPECT_THROW(RegistraCancelamentoNFe(c, id, 1, evento, QDate(2026, 2, 1), 9), ErroNotaSaida) << "unsent";
    EXPECT_THROW(RegistraCartaCorrecaoNFe(c, id, 1, 1, QStringLiteral("CORRIGE O ENDERECO")), ErroNotaSaida);
    EXPECT_EQ(linha(id).left(2), QStringLiteral("0|"));

    AutorizaNFE(c, id, 1, kChave, QDate(2026, 1, 31), QDate(2026, 1, 31), 9);
    RegistraCartaCorrecaoNFe(c, id, 1, 1, QStringLiteral("CORRIGE O ENDERECO DO CLIENTE"));
    // No invoice id is needed in this query or the next, since this test creates a single invoice.
    EXPECT_EQ(texto(QStringLiteral("select carta_correcao_sequencial || ':' || carta_correcao from nota_saida")),
              QStringLiteral("1:CORRIGE O ENDERECO DO CLIENTE"));

    RegistraCancelamentoNFe(c, id, 1, evento, QDate(2026, 2, 1), 9);
    EXPECT_EQ(texto(QStringLiteral("select id_situacao || '|' || chave_cancelamento || '|' || data_cancelamento"
                                   " from nota_saida")),
              QStringLiteral("2|%1|2026-02-01").arg(evento));
    // The cancellation keeps the two exits and adds two entries after them, so each product nets
    // to zero: 2 out and 2 in, 3 out and 3 in.
    EXPECT_EQ(movimentos(), QStringLiteral("1:2:S:9:5:Nota: %1 2:3:S:9:5:Nota: %1 1:2:E:9:5:Nota: %1 2:3:E:9:5:Nota: %1")
                                .arg(id));
    EXPECT_THROW(RegistraCancelamentoNFe(c, id, 1, evento, QDate(2026, 2, 1), 9), ErroNotaSaida) << "twice";
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from movimentoestoque")), 4);
    // Written as try and catch because EXPECT_THROW would check the type but not the message;
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
        RegistraCartaCorrecaoNFe(c, id, 1, 2, QStringLiteral("OUTRA CORRECAO DO TEXTO"));
        ADD_FAILURE() << "a correction of a cancelled invoice";
    } catch (const ErroNotaSaida& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Esta nota já foi cancelada!"));
    }
}

// Needs no database: the rules take an action and a state and return the refusal text, empty when
// the action is allowed.
TEST(AcoesNotaSaida, EachActionInEachState)
{
    using A = AcaoNotaSaida;
    struct Caso {
        A acao;
        int situacao;
        const char* recusa;  // "" allowed
    };
    const Caso casos[] = {
        {A::Excluir, 0, ""},
        {A::Excluir, 11, "Esta nota já foi enviada à SEFAZ, não será possível sua exclusão!"},
        {A::Excluir, 2, "Esta nota já foi enviada à SEFAZ, não será possível sua exclusão!"},
        {A::Enviar, 0, ""},
        {A::Enviar, 11, "Esta nota já foi enviada à SEFAZ, não será possível refazer o envio!"},
        {A::Cancelar, 11, ""},
        {A::Cancelar, 2, "Esta nota já foi cancelada!"},
        {A::Cancelar, 0, "Não é possível cancelar esta nota pois a mesma ainda não foi enviada à SEFAZ!"},
        {A::CartaCorrecao, 11, ""},
        {A::CartaCorrecao, 2, "Esta nota já foi cancelada!"},
        {A::CartaCorrecao, 0,
         "Não é possível emitir carta de correção para esta nota pois a mesma ainda não foi enviada à SEFAZ!"},
        {A::Imprimir, 11, ""},
        {A::Imprimir, 2, ""},
        {A::Imprimir, 0, "Não é possível imprimir esta nota pois a mesma não foi enviada à SEFAZ!"},
        {A::EnviarEmail, 11, ""},
        {A::EnviarEmail, 2, "Essa nota não foi autorizada, não será possível o envio!"},
        {A::EnviarEmail, 0, "Essa nota não foi autorizada, não será possível o envio!"},
    };
    // All cases share one assertion line, so the failure text names the action and state.
    for (const Caso& c : casos)
        EXPECT_EQ(RecusaAcaoNotaSaida(c.acao, c.situacao), QString::fromUtf8(c.recusa))
            << int(c.acao) << " in state " << c.situacao;

    // The text has 17 characters with its blanks but 12 once trimmed, so it is refused.
    EXPECT_EQ(RecusaJustificativa(A::Cancelar, QStringLiteral("   curta demais  ")),
              QStringLiteral("É necessário uma justificativa com  mais 15 caracteres!"));
    EXPECT_EQ(RecusaJustificativa(A::CartaCorrecao, QStringLiteral("14 caracteres!")),
              QStringLiteral("É necessário uma correção com  mais 15 caracteres!"));
    // Fifteen characters is the shortest text accepted, despite the wording of the message.
    EXPECT_EQ(RecusaJustificativa(A::Cancelar, QStringLiteral("  quinze letras!!  ")), QString()) << "15 after trimming";
    EXPECT_EQ(TextoSituacaoNotaSaida(0), QStringLiteral("EM DIGITAÇÃO"));
    EXPECT_EQ(TextoSituacaoNotaSaida(11), QStringLiteral("AUTORIZADA"));
    EXPECT_EQ(TextoSituacaoNotaSaida(2), QStringLiteral("CANCELADA"));
}

}  // namespace
}  // namespace qvx::test

namespace qvx::test {
namespace {

// Three invoices of company 1 differ in date, state, client, CFOP and purpose, so each filter can
// be told apart by the ids it returns.
TEST_F(NotaSaidaAcoes, TheListFiltersByDateKindStateClientCfopAndPurposeInItsCompany)
{
    db::Connection& c = testConnection();
    execSql(QStringLiteral("insert into clientes (cli_001, emp_001, cli_002) values (2, 1, 'OUTRO'), (1, 2, 'DOIS')"));
    const int a = nota(0);  // emitted 2026-01-20
    const int b = nota(8);
    // Emission in January and exit in February make this invoice fall in different months
    // depending on the kind of date.
    AutorizaNFE(c, b, 1, kChave, QDate(2026, 1, 31), QDate(2026, 2, 3), 7);
    const int d = nota(0);
    // Passing the id of d changes that draft to client 2, CFOP 6108 and 1 February, just past the
    // January range.
    SalvaNotaSaida(c, 1, d, {{QStringLiteral("id_cliente"), 2}, {QStringLiteral("cfop"), QStringLiteral("6108")},
                             {QStringLiteral("data_emissao"), QDate(2026, 2, 1)}});
    // Dated inside January but owned by company 2, so it must not appear in the lists below.
    execSql(QStringLiteral("insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, cfop, data_emissao)"
                           " values (2, 1, 7, 1, '5102', '2026-01-20')"));

    // Column 0 holds the invoice id. Row order is kept, so the comparisons check the sorting too.
    auto ids = [&](const FiltroNotaSaida& f) {
        const db::Result r = ConsultaNotasSaida(c, 1, f);
        QList<int> v;
        for (int i = 0; i < r.rowCount(); ++i)
            v << r.value(i, 0).toInt();
        return v;
    };
    FiltroNotaSaida janeiro;
    janeiro.de = QDate(2026, 1, 1);
    janeiro.ate = QDate(2026, 1, 31);
    EXPECT_EQ(ids(janeiro), (QList<int>{a, b})) << "to-date inclusive, the other company left out";
    FiltroNotaSaida f = janeiro;
    f.situacao = 11;
    EXPECT_EQ(ids(f), (QList<int>{b}));
    f = janeiro;
    // Zero is a real purpose here and narrows the list, whereas client 0 further down means no
    // client filter.
    f.finalidade = 0;
    EXPECT_EQ(ids(f), (QList<int>{a}));
    f = janeiro;
    f.tipo_data = 1;  // exit dates: b left on 3 February
    // By emission this range would hold all three invoices; by exit date it holds b alone.
    f.ate = QDate(2026, 2, 28);
    EXPECT_EQ(ids(f), (QList<int>{b}));
    f = janeiro;
    f.ate = QDate(2026, 2, 28);
    f.cod_cliente = 2;
    EXPECT_EQ(ids(f), (QList<int>{d}));
    f.cod_cliente = 0;
    // The blanks around the code are ignored when matching.
    f.cfop = QStringLiteral(" 6108 ");
    EXPECT_EQ(ids(f), (QList<int>{d}));
    // The whole text, quotes included, must be compared as one value; no CFOP equals it, so the
    // list is empty.
    f.cfop = QStringLiteral("5102' or '1'='1");
    EXPECT_EQ(ids(f), QList<int>{});
    const db::Result r = ConsultaNotasSaida(c, 1, janeiro);
    // Row 1 is b, the second invoice of January.
    EXPECT_EQ(r.text(1, r.columnIndex(QStringLiteral("status"))), QStringLiteral("AUTORIZADA"));
}

}  // namespace
}  // namespace qvx::test
