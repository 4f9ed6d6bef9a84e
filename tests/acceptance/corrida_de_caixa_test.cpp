// Money out of a drawer while other terminals write to it: each outflow reads the drawer's cash
// after its lock, each drawer's lists and reports equal its bookkeeping, and a cancellation
// says what the cashier must hand over. The outflows race in child processes, each on its own
// connection, as terminals do; the figures before and after are printed with each case.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <iostream>

#include "backoffice/contas/contas_pagar.h"
#include "backoffice/nota_entrada/importacao_nota_entrada.h"
#include "platform/brformat.h"
#include "platform/environment.h"
#include "sales/caixa/movimentos_forma.h"
#include "sales/caixa/status_caixa.h"
#include "sales/caixa/texto_caixa_detalhado.h"
#include "sales/devolucoes/devolucao.h"
#include "shell/postings/caixa_item.h"
#include "shell/postings/cancela_venda.h"
#include "shell/postings/conta_cliente.h"
#include "shell/rec_proj.h"
#include "support/contem.h"
#include "support/dados_negocio.h"
#include "support/outro_terminal.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"
#include "support/sessoes_servidor.h"

namespace qvx {
namespace {

using backoffice::ErroContas;
using backoffice::InsereContasPagar;
using backoffice::PagaContasPagar;
using backoffice::PagamentoContaPagar;
using backoffice::PagamentoContas;
using backoffice::ParcelaContaPagar;
using backoffice::RotaPagamento;
using devolucoes::Devolucao;
using devolucoes::DevolucaoRecusada;
using devolucoes::EfetuaDevolucao;
using devolucoes::ItensVendaDevolucao;
using devolucoes::ListaDevolucao;
using test::execSql;
using test::texto;

constexpr int kDinheiro = 1, kFiado = 2, kCartao = 3, kDevolucao = 6;
constexpr int kMaria = 7;

// One payment of a sale: its form and amount.
struct Pago {
    int forma;
    double valor;
};

// What one terminal does: its refusal's text, empty when it was written.
using Saida = std::function<QString()>;

class CorridaDeCaixa : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        outro_.open(test::testDatabaseSettings());
        environment::setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(10, 0)); });
        base();
    }
    void TearDown() override { environment::resetClock(); }

    // MARIA, cash, store-credit, card and refund forms, a supplier with its payables account,
    // session 1 of this terminal and session 2 of the other one, both open and empty.
    static void base()
    {
        test::empresasLimpas();
        RecProj.iIDCaixa = 1;
        RecProj.iUsuario = 7;
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002, usu_003) values (7, 'CAIXA', 'caixa') on conflict do nothing;"
            "insert into clientes (cli_001, emp_001, cli_002, cli_003, saldo_atual, limite_credito, b_limite_fiado) "
            "  values (7, 1, 'MARIA SILVA', 'MARIA', 0, 500, true);"
            "insert into materiais (mat_001, emp_001, mat_003, id_setor) values (1, 1, 'CAMISETA', 1);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao, sit_001) values "
            "  (1, 1, 'DINHEIRO', 1, false, false, 4), (2, 1, 'FIADO', 5, true, false, 4), "
            "  (3, 1, 'CARTÃO', 3, false, false, 4), (6, 1, 'DEVOLUÇÃO', 5, false, true, 4);"
            "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia) values (1000, 1, 'DISTRIBUIDORA SUL');"
            "insert into conta (id_conta, id_empresa, descricao, b_pagar) values (1, 1, 'FORNECEDORES', true);"
            "insert into caixa (id_caixa, id_empresa, id_situacao, terminal, id_usuario, valor_inicial, data_abertura) "
            "  values (1, 1, 4, 'CAIXA01', 7, 0, '2026-12-17 08:00'), (2, 1, 4, 'CAIXA02', 7, 0, '2026-12-17 08:00');"));
    }

    // The opening line of a session's drawer.
    static void abertura(int caixa, double valor)
    {
        test::testConnection().exec(
            QStringLiteral("update caixa set valor_inicial = :valor where id_caixa = :caixa"),
            {{QStringLiteral("caixa"), caixa}, {QStringLiteral("valor"), valor}});
        test::testConnection().exec(
            QStringLiteral("insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, observacao) "
                           "values (:caixa, 1, fn_proximo_item_caixa(1, :caixa), 'E', :valor, 'ABERTURA')"),
            {{QStringLiteral("caixa"), caixa}, {QStringLiteral("valor"), valor}});
    }

    // A closed sale of `quantidade` shirts at `preco`, paid as given into session `caixa`, as its
    // closing leaves it (the store-credit part a debit of MARIA with its receivable).
    static void venda(int id, double quantidade, double preco, const QList<Pago>& pagos, int caixa)
    {
        const db::Params p{{QStringLiteral("id"), id},
                           {QStringLiteral("caixa"), caixa},
                           {QStringLiteral("quantidade"), quantidade},
                           {QStringLiteral("preco"), preco},
                           {QStringLiteral("total"), quantidade * preco}};
        test::testConnection().exec(
            QStringLiteral("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, cli_001, ven_009, ven_004) "
                           "values (:id, 1, :id, 'P', 1, 7, :total, '2026-12-17 09:00')"),
            p);
        test::testConnection().exec(
            QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) "
                           "values (1, :id, 1, 1, :quantidade, :preco, :total, 4)"),
            p);
        for (const Pago& pago : pagos) {
            test::testConnection().exec(
                QStringLiteral("insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, "
                               "  id_venda, classificacao) "
                               "values (:caixa, 1, fn_proximo_item_caixa(1, :caixa), 'E', :valor, :forma, :id, 'V')"),
                db::Params(p).set(QStringLiteral("valor"), pago.valor).set(QStringLiteral("forma"), pago.forma));
            if (pago.forma != kFiado)
                continue;
            test::testConnection().exec(
                QStringLiteral("insert into creceber (id_empresa, data, id_cliente, id_venda, valor_nota, valor, "
                               "  valor_pago, data_vencimento, id_situacao, documento) "
                               "values (1, localtimestamp, 7, :id, :valor, :valor, 0, '2027-01-17', 4, '1/1')"),
                db::Params(p).set(QStringLiteral("valor"), pago.valor));
            MovimentoContaCliente m;
            m.id_empresa = 1;
            m.id_cliente = kMaria;
            m.id_usuario = 7;
            m.valor = pago.valor;
            m.tipo_movimento = QStringLiteral("S");
            m.id_venda = id;
            InserirMovimentoContaCliente(m);
        }
    }

    // A cash refund of `quantidade` of the sale's shirts, paid from this terminal's drawer.
    static double devolveEmDinheiro(int venda, double quantidade)
    {
        ListaDevolucao l;
        l.seleciona(ItensVendaDevolucao(1, venda), 0);
        l.setQuantidade(0, quantidade);
        Devolucao d;
        d.id_empresa = 1;
        d.id_venda = venda;
        d.id_usuario = 7;
        d.id_caixa = RecProj.iIDCaixa;
        d.credito_cliente = false;
        d.id_formapgto_devolucao = kDevolucao;
        d.linhas = l.linhas();
        return EfetuaDevolucao(d);
    }

    static int contaAPagar(double valor)
    {
        static int nota = 100;
        return InsereContasPagar({1000, 1, QDate(2026, 12, 1), ++nota, valor, 7},
                                 {ParcelaContaPagar{1, QDate(2026, 12, 17), QStringLiteral("%1/1").arg(nota), 5, valor,
                                                    QStringLiteral("COMPRA")}})
            .first();
    }

    static QString dinheiro(int caixa)
    {
        return texto(QStringLiteral("select fn_dinheiro_caixa(:caixa, 1)::numeric(15, 2)"),
                     {{QStringLiteral("caixa"), caixa}});
    }
    static double dinheiroValor(int caixa) { return dinheiro(caixa).toDouble(); }

    // `f` run by the other terminal, on its own connection, its session being `caixa`.
    template <typename F>
    auto noOutroTerminal(F&& f, int caixa = 2)
    {
        return test::NoOutroTerminal(outro_, caixa, std::forward<F>(f));
    }

    // `saida` started at once by `n` terminals (child processes on their own connections,
    // session 1), each with the pipe its refusal's text comes back on.
    using Terminais = QList<std::pair<pid_t, int>>;
    static Terminais lanca(int n, const std::function<Saida(int)>& saida)
    {
        Terminais filhos;
        for (int k = 0; k < n; ++k) {
            int canal[2];
            EXPECT_EQ(::pipe(canal), 0);
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(canal[0]);
                QByteArray resposta;
                try {
                    static db::Connection propria;
                    propria.open(test::testDatabaseSettings());
                    db::setMainConnection(&propria);
                    RecProj.iIDCaixa = 1;
                    resposta = saida(k)().toUtf8();
                } catch (const std::exception& e) {
                    resposta = QByteArray("erro: ") + e.what();
                }
                [[maybe_unused]] const auto escrito = ::write(canal[1], resposta.constData(), resposta.size());
                ::_exit(0);
            }
            ::close(canal[1]);
            filhos.append({pid, canal[0]});
        }
        return filhos;
    }
    // The refusals' texts, one per terminal, empty where the outflow was written.
    static QStringList colhe(const Terminais& filhos)
    {
        QStringList respostas;
        for (const auto& [pid, canal] : filhos) {
            QByteArray lido;
            char bloco[512];
            for (ssize_t n = 0; (n = ::read(canal, bloco, sizeof bloco)) > 0;)
                lido.append(bloco, int(n));
            ::close(canal);
            int estado = 0;
            ::waitpid(pid, &estado, 0);
            respostas << QString::fromUtf8(lido);
        }
        return respostas;
    }
    static QStringList emTerminais(int n, const std::function<Saida(int)>& saida) { return colhe(lanca(n, saida)); }

    // Waits until `n` other backends wait for a lock: the terminals queued behind this one. A
    // bound only against a terminal that never got there (it would fail its own test anyway).
    void esperaNaFila(int n)
    {
        if (!test::sessoesEsperandoTrava(n, outro_))
            ADD_FAILURE() << "os terminais não chegaram à fila do caixa";
    }

    db::Connection outro_;
};

// The outflows that take cash out of a drawer, each as a terminal does it: the refusal's text.
struct TipoDeSaida {
    const char* nome;
    std::function<Saida(double valor, int k)> faz;
};

QString retirada(double valor)
{
    CaixaItem linha;
    linha.id_caixa = RecProj.iIDCaixa;
    linha.id_formapgto = kDinheiro;
    linha.valor = valor;
    linha.tipo_mov = QStringLiteral("S");
    linha.classificacao_mov = classificacao_caixa::kRetirada;
    try {
        InserirSaidaDinheiroCaixa(linha);
    } catch (const DinheiroInsuficiente& e) {
        return QStringLiteral("Dinheiro no caixa: ") + br::money(e.disponivel());
    }
    return {};
}

TEST_F(CorridaDeCaixa, OutflowsRacingForTheLastOfADrawerTakeNoMoreThanItHolds)
{
    // each sale (of the other session) and each payable made before the terminals start
    const QList<TipoDeSaida> tipos{
        {"retirada", [](double valor, int) { return [valor] { return retirada(valor); }; }},
        {"conta a pagar do caixa",
         [](double valor, int) {
             const int conta = contaAPagar(valor);
             return [conta, valor]() -> QString {
                 PagamentoContas p;
                 p.rota = RotaPagamento::Caixa;
                 p.id_caixa = RecProj.iIDCaixa;
                 p.id_formapgto = kDinheiro;
                 p.id_usuario = 7;
                 p.linhas << PagamentoContaPagar{conta, 1, QStringLiteral("PAGO"), {}, 0, 0, valor, std::nullopt};
                 try {
                     PagaContasPagar(p);
                 } catch (const ErroContas& e) {
                     return e.mensagem();
                 }
                 return {};
             };
         }},
        {"devolução em dinheiro",
         [](double valor, int k) {
             const int id = 10 + k + int(valor);
             venda(id, 10, valor / 10, {{kDinheiro, valor}}, 2);
             return [id]() -> QString {
                 try {
                     devolveEmDinheiro(id, 10);
                 } catch (const DevolucaoRecusada& e) {
                     return e.mensagem();
                 }
                 return {};
             };
         }},
    };
    for (const TipoDeSaida& tipo : tipos) {
        SCOPED_TRACE(tipo.nome);
        base();
        abertura(1, 100);
        // Three terminals queue behind a withdrawal of the whole drawer that is not yet
        // committed: each must see the drawer empty once it has the lock.
        QList<Saida> saidas;
        for (int k = 0; k < 3; ++k)
            saidas << tipo.faz(30, k);
        const QString antes = dinheiro(1);
        QStringList respostas;
        {
            db::Transaction primeira(test::testConnection());
            EXPECT_EQ(retirada(100), QString());
            const Terminais terminais = lanca(3, [&](int k) { return saidas[k]; });
            esperaNaFila(3);
            primeira.commit();
            respostas = colhe(terminais);
        }
        std::cout << tipo.nome << ", 3 x 30,00 atrás de uma retirada de 100,00: caixa " << antes.toStdString() << " -> "
                  << dinheiro(1).toStdString() << "\n";
        EXPECT_EQ(dinheiro(1), "0.00");
        for (const QString& r : respostas)
            EXPECT_TRUE(r.contains(QStringLiteral("R$ 0,00"))) << r.toStdString();

        // Four terminals each taking the whole drawer at once: one of them gets it.
        base();
        abertura(1, 100);
        saidas.clear();
        for (int k = 0; k < 4; ++k)
            saidas << tipo.faz(100, k + 5);
        respostas = emTerminais(4, [&](int k) { return saidas[k]; });
        std::cout << tipo.nome << ", 4 x 100,00 de um caixa de 100,00: aceitas " << respostas.count(QString())
                  << ", caixa 100.00 -> " << dinheiro(1).toStdString() << "\n";
        EXPECT_EQ(respostas.count(QString()), 1) << respostas.join(" | ").toStdString();
        EXPECT_EQ(dinheiro(1), "0.00");
        for (const QString& r : respostas) {
            if (!r.isEmpty()) {
                EXPECT_TRUE(r.contains(QStringLiteral("R$ 0,00"))) << r.toStdString();
            }
        }
    }

    // Many small withdrawals from two terminals: never below zero, each 1,00 counted once.
    base();
    abertura(1, 30);
    const QStringList respostas = emTerminais(2, [](int) -> Saida {
        return [] {
            QStringList recusas;
            for (int i = 0; i < 25; ++i)
                if (const QString r = retirada(1); !r.isEmpty())
                    recusas << r;
            return recusas.join(QLatin1Char(';'));
        };
    });
    std::cout << "2 x 25 retiradas de 1,00 de um caixa de 30,00: caixa 30.00 -> " << dinheiro(1).toStdString() << "\n";
    EXPECT_EQ(dinheiro(1), "0.00");
    EXPECT_EQ(respostas.join(QLatin1Char(';')).split(QLatin1Char(';'), Qt::SkipEmptyParts).size(), 20);
}

TEST_F(CorridaDeCaixa, EveryListOfADrawerEqualsItsBookkeepingAfterACancellationElsewhere)
{
    // a 42,30 cash sale of session 1 cancelled at terminal 2; session 3, yesterday's, closed
    // with a sale of 42,30 cancelled today at terminal 1
    abertura(1, 100);
    abertura(2, 100);
    venda(1, 1, 42.30, {{kDinheiro, 42.30}}, 1);
    execSql(QStringLiteral("insert into caixa (id_caixa, id_empresa, id_situacao, terminal, id_usuario, valor_inicial, "
                           "  data_abertura) values (3, 1, 4, 'CAIXA01', 7, 0, '2026-12-16 08:00')"));
    abertura(3, 100);
    venda(2, 1, 42.30, {{kDinheiro, 42.30}}, 3);
    execSql(QStringLiteral("update caixa set id_situacao = 5 where id_caixa = 3"));
    test::PromptScope prompt;
    EXPECT_TRUE(noOutroTerminal([] { return CancelaVenda(1, 7, QStringLiteral("Desistiu"), true, true, true); }));
    EXPECT_TRUE(CancelaVenda(2, 7, QStringLiteral("Desistiu"), true, true, true));
    // drawer 1: 100 + 42,30 - 42,30 of yesterday's sale given back; drawer 2: 100 - 42,30
    EXPECT_EQ(dinheiro(1), "100.00");
    EXPECT_EQ(dinheiro(2), "57.70");
    EXPECT_EQ(dinheiro(3), "142.30");
    for (const int caixa : {1, 2, 3}) {
        SCOPED_TRACE(caixa);
        const double gaveta = dinheiroValor(caixa);
        QVector<caixa::MovimentoForma> lista = caixa::CarregaMovimentosForma(test::testConnection(), 1, caixa, 1);
        caixa::PoeValorInicial(lista);
        EXPECT_NEAR(caixa::SomaPorGrupo(lista).dinheiro + caixa::ValorInicialDaLista(lista), gaveta, 0.001);
        // counted exactly: the conference shows no difference, the balance the drawer
        execSql(QStringLiteral("update caixa set valor_informado_dinheiro = %1 where id_caixa = %2")
                    .arg(br::dotNumber(gaveta, 2))
                    .arg(caixa));
        const caixa::StatusCaixa status = caixa::StatusCaixa::daLinha(caixa::FigurasDoCaixa(caixa, 1), 0);
        EXPECT_NEAR(status.saldo, gaveta, 0.001);
        const QString relatorio = caixa::TextoCaixaDetalhado(caixa::CarregaCaixaDetalhado(status));
        EXPECT_TRUE(relatorio.contains(QStringLiteral("SALDO DO CAIXA</n>:   <e>R$ ") +
                                       br::formatFloat(QStringLiteral("0.00"), gaveta)))
            << relatorio.toStdString();
        EXPECT_TRUE(relatorio.contains(QStringLiteral("DINHEIRO     ") +
                                       QStringLiteral("%1").arg(br::formatFloat(QStringLiteral("0.00"), gaveta), 9) +
                                       QStringLiteral("%1").arg(br::formatFloat(QStringLiteral("0.00"), gaveta), 10) +
                                       QStringLiteral("      0,00")))
            << relatorio.toStdString();
        std::cout << "caixa " << caixa << ": gaveta " << dinheiro(caixa).toStdString() << ", lista "
                  << caixa::SomaPorGrupo(lista).dinheiro + caixa::ValorInicialDaLista(lista) << ", saldo " << status.saldo << "\n";
    }
}

TEST_F(CorridaDeCaixa, TheCancellationNamesTheMoneyToHandOverAndRefusesWhatTheDrawerLacks)
{
    struct Caso {
        const char* nome;
        QList<Pago> pagos;
        double unidades, preco, devolvidas;
        double gaveta;  // drawer 1 before the return
        QStringList avisos;
        QString dinheiroDepois;
    };
    const QList<Caso> casos{
        // the card comes back whole; the unit already refunded in cash is collected in cash
        {"cartão com uma unidade devolvida em dinheiro", {{kCartao, 42.30}}, 2, 21.15, 1, 100,
         {"Venda cancelada com sucesso!", "Receber do cliente em dinheiro: R$ 21,15 (devolução já paga)",
          "Estornar ao cliente em CARTÃO: R$ 42,30"},
         "100.00"},
        // 40 cash out, 50 refunded in cash come back: 10 to collect (drawer 50 -> 60); the
        // card 30 reversed
        {"dinheiro, cartão e fiado com 50,00 devolvidos", {{kDinheiro, 40}, {kCartao, 30}, {kFiado, 30}}, 10, 10, 5, 100,
         {"Venda cancelada com sucesso!", "Receber do cliente em dinheiro: R$ 10,00 (devolução já paga)",
          "Estornar ao cliente em CARTÃO: R$ 30,00"},
         "60.00"},
        // a plain reversal: the receipt says what to give back
        {"dinheiro sem devolução", {{kDinheiro, 42.30}}, 2, 21.15, 0, 100, {"Venda cancelada com sucesso!"}, "57.70"},
        // the drawer holds 10,00 of the 42,30 to pay back: refused, nothing written
        {"dinheiro com o caixa sem o valor", {{kDinheiro, 42.30}}, 2, 21.15, 0, 10,
         {"O caixa 1 não tem dinheiro suficiente para cancelar a venda 1!\r\nDinheiro no caixa: R$ 10,00\r\n"
          "Dinheiro a pagar ao cliente: R$ 42,30\r\nNada foi cancelado."},
         "10.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        base();
        abertura(1, c.gaveta);
        // sold at the other terminal, returned and cancelled at this one
        venda(1, c.unidades, c.preco, c.pagos, 2);
        if (c.devolvidas > 0)
            devolveEmDinheiro(1, c.devolvidas);
        const QString antes = dinheiro(1);
        test::PromptScope prompt;
        CancelaVenda(1, 7, QStringLiteral("Desistiu"), true, true, true);
        std::cout << c.nome << ": caixa 1 " << antes.toStdString() << " -> " << dinheiro(1).toStdString() << "\n";
        EXPECT_EQ(prompt->texts().join("\r\n"), c.avisos.join("\r\n"));
        EXPECT_EQ(dinheiro(1), c.dinheiroDepois);
    }

    // a cash refund beyond the drawer: refused with the figure, nothing written
    base();
    abertura(1, 10);
    venda(1, 2, 21.15, {{kDinheiro, 42.30}}, 2);
    try {
        devolveEmDinheiro(1, 1);
        ADD_FAILURE() << "a devolução de 21,15 saiu de um caixa de 10,00";
    } catch (const DevolucaoRecusada& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("O caixa não tem dinheiro suficiente para esta devolução!\r\n"
                                               "Dinheiro no caixa: R$ 10,00\r\nValor da devolução: R$ 21,15\r\n"
                                               "Nada foi devolvido."));
    }
    EXPECT_EQ(dinheiro(1), "10.00");
    EXPECT_EQ(texto("select count(*) from devolucaoitem"), "0");
}

// A supplier's invoice of `itens` new products (codes F1.., no barcode), from a supplier not
// yet registered.
backoffice::NotaImportacao notaDeCadastros(int itens)
{
    backoffice::NotaImportacao n;
    n.carregada = true;
    n.cabecalho.numero = 900;
    n.cabecalho.serie = 1;
    n.cabecalho.data_emissao = QDateTime(QDate(2026, 12, 10), QTime(10, 0));
    n.cabecalho.cfop = QStringLiteral("5102");
    n.cabecalho.fornecedor_cnpj = QStringLiteral("11222333000181");
    n.cabecalho.fornecedor_razao = QStringLiteral("DISTRIBUIDORA NORTE LTDA");
    n.cabecalho.fornecedor_nome_fantasia = QStringLiteral("DISTRIBUIDORA NORTE");
    for (int k = 1; k <= itens; ++k) {
        backoffice::ItemImportacao i;
        i.item = k;
        i.codigo = QStringLiteral("F%1").arg(k);
        i.codigo_ean = QStringLiteral("SEM GTIN");
        i.descricao = QStringLiteral("ITEM %1").arg(k);
        i.unidade = QStringLiteral("CX");
        i.cfop = QStringLiteral("5102");
        i.quantidade = 2;
        i.valor_unitario = 1.5 + k;
        i.valor_venda = i.valor_unitario;
        i.valor_total = 2 * i.valor_unitario;
        n.itens.push_back(i);
    }
    return n;
}

// supplier rows | products | supplier links | products without a link
QString cadastros()
{
    return texto(QStringLiteral(
        "select concat_ws('|', (select count(*) from fornecedor where cnpj = '11222333000181'), "
        "  (select count(*) from materiais where mat_003 like 'ITEM %'), "
        "  (select count(*) from materiais_fornecedor), "
        "  (select count(*) from materiais m where m.mat_003 like 'ITEM %' and not exists "
        "     (select 1 from materiais_fornecedor f where f.id_material = m.mat_001 and f.id_empresa = m.emp_001)))"));
}

TEST_F(CorridaDeCaixa, ImportingMasterDataWritesNothingOnceCancelledAndEachRecordOnceFromTwoTerminals)
{
    using backoffice::ImportaCadastros;
    RecProj.iUsuario = 9;
    execSql(QStringLiteral("insert into usuarios (usu_001, usu_002) values (9, 'COMPRAS') on conflict do nothing"));
    // how many times one import asks for the cancel, counted in a run taken back
    int perguntas = 0;
    {
        db::Transaction ensaio(test::testConnection());
        backoffice::NotaImportacao n = notaDeCadastros(6);
        ImportaCadastros(test::testConnection(), 1, 9, n, false, [&] { return ++perguntas, false; });
        EXPECT_EQ(cadastros(), "1|6|6|0");
    }
    ASSERT_GE(perguntas, 3);
    EXPECT_EQ(cadastros(), "0|0|0|0");
    // cancelled before the first record, half-way and before the end: nothing written, the
    // invoice's matches as they were
    for (const int momento : {1, perguntas / 2, perguntas}) {
        SCOPED_TRACE(momento);
        backoffice::NotaImportacao n = notaDeCadastros(6);
        int k = 0;
        EXPECT_THROW(ImportaCadastros(test::testConnection(), 1, 9, n, false, [&] { return ++k == momento; }),
                     backoffice::ImportacaoCadastrosCancelada);
        EXPECT_EQ(cadastros(), "0|0|0|0");
        EXPECT_TRUE(n.cabecalho.id_fornecedor_interno.isNull());
        for (const backoffice::ItemImportacao& i : n.itens)
            EXPECT_FALSE(i.flag_encontrado) << i.item;
    }

    // two terminals importing the same file at once: each record once, each product linked
    const QStringList respostas = emTerminais(2, [](int) -> Saida {
        return [] {
            backoffice::NotaImportacao n = notaDeCadastros(60);
            ImportaCadastros(db::mainConnection(), 1, 9, n, false);
            int achados = 0;
            for (const backoffice::ItemImportacao& i : n.itens)
                achados += i.flag_encontrado ? 1 : 0;
            return achados == 60 ? QString() : QStringLiteral("%1 de 60 itens achados").arg(achados);
        };
    });
    std::cout << "dois terminais importando um arquivo de 60 itens: " << cadastros().toStdString() << "\n";
    EXPECT_EQ(respostas, QStringList({QString(), QString()}));
    EXPECT_EQ(cadastros(), "1|60|60|0");
}

// A table closed as the table closing writes it: items 20,00 and 40,00, a 10 % service fee
// (6,00), a couvert of 20,00 and a 10 % discount over all of it (8,60): 77,40 paid in cash
// into session 2. The couvert's share of what was paid is 18,00, the first item's 19,80.
void mesaComDescontoNoCouvert()
{
    execSql(QStringLiteral(
        "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, cli_001, ven_009, ven_007, ven_008, ven_031, "
        "  valor_couvert_m, ven_004) values (1, 1, 1, 'M', 1, 7, 77.40, 8.60, 26, 6, 20, '2026-12-17 09:00');"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values "
        "  (1, 1, 1, 1, 1, 20, 20, 4), (1, 1, 2, 1, 1, 40, 40, 4);"
        "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda, classificacao) "
        "  values (2, 1, fn_proximo_item_caixa(1, 2), 'E', 77.40, 1, 1, 'V')"));
}

// The return of item `linha` of sale 1 as the dialog showed it, credited to MARIA.
Devolucao devolucaoDoItem(int linha)
{
    ListaDevolucao l;
    l.seleciona(ItensVendaDevolucao(1, 1), linha);
    Devolucao d;
    d.id_empresa = 1;
    d.id_venda = 1;
    d.id_usuario = 7;
    d.id_caixa = RecProj.iIDCaixa;
    d.credito_cliente = true;
    d.id_cliente = kMaria;
    d.linhas = l.linhas();
    d.valor_mostrado = l.total();
    return d;
}

TEST_F(CorridaDeCaixa, ReturnsShareWhatWasPaidAndBookWhatTheScreenShowed)
{
    // one item, then the other: the discount shared over the couvert too
    mesaComDescontoNoCouvert();
    const Devolucao primeira = devolucaoDoItem(0);
    EXPECT_DOUBLE_EQ(*primeira.valor_mostrado, 19.80);
    EXPECT_DOUBLE_EQ(EfetuaDevolucao(primeira), 19.80);
    const Devolucao segunda = devolucaoDoItem(1);
    EXPECT_DOUBLE_EQ(*segunda.valor_mostrado, 57.60);  // 39,60 and the couvert's 18,00
    EXPECT_DOUBLE_EQ(EfetuaDevolucao(segunda), 57.60);
    EXPECT_EQ(texto("select saldo_atual from clientes where cli_001 = 7"), "77.40");

    // the two halves returned at once from two terminals, each dialog showing its own item
    // alone: the second to record is the last of the sale and is refused with its new figure
    base();
    mesaComDescontoNoCouvert();
    const QList<Devolucao> metades{devolucaoDoItem(0), devolucaoDoItem(1)};
    QStringList respostas;
    {
        // held on a connection of its own: one inside a transaction sees the activity list of
        // its start only
        db::Connection segura;
        segura.open(test::testDatabaseSettings());
        db::Transaction trava(segura);
        segura.exec(QStringLiteral("select 1 from venda where ven_001 = 1 for update"));
        const Terminais terminais = lanca(2, [&](int k) -> Saida {
            return [d = metades[k]]() -> QString {
                try {
                    EfetuaDevolucao(d);
                } catch (const DevolucaoRecusada& e) {
                    return e.mensagem();
                }
                return {};
            };
        });
        esperaNaFila(2);
        trava.rollback();
        respostas = colhe(terminais);
    }
    const QString credito = texto("select saldo_atual from clientes where cli_001 = 7");
    std::cout << "duas metades devolvidas ao mesmo tempo: crédito 0.00 -> " << credito.toStdString() << "; "
              << respostas.join(" | ").toStdString() << "\n";
    ASSERT_EQ(respostas.count(QString()), 1) << respostas.join(" | ").toStdString();
    const bool primeiraGravada = respostas[0].isEmpty();
    EXPECT_EQ(credito, primeiraGravada ? "19.80" : "39.60");
    EXPECT_EQ(respostas[primeiraGravada ? 1 : 0],
              primeiraGravada ? QStringLiteral("O valor desta devolução mudou em outro terminal: agora é R$ 57,60 (a tela "
                                               "mostrava R$ 39,60). Nada foi devolvido; confira os itens e confirme "
                                               "novamente.")
                              : QStringLiteral("O valor desta devolução mudou em outro terminal: agora é R$ 37,80 (a tela "
                                               "mostrava R$ 19,80). Nada foi devolvido; confira os itens e confirme "
                                               "novamente."));
    // confirmed again with the figure now shown: the refunds add up to what was paid
    EfetuaDevolucao(devolucaoDoItem(primeiraGravada ? 1 : 0));
    EXPECT_EQ(texto("select saldo_atual from clientes where cli_001 = 7"), "77.40");
}

}  // namespace
}  // namespace qvx
