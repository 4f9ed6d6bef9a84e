// The delivery board on a real database, offscreen: the caller-ID modem on a pseudo-terminal
// (one search per whole announcement, the area code dropped or kept, private numbers), the
// customer search by phone digits and by a name with like's special characters, the new
// customer from an unknown number, the checks before a new order, the row colours by age and
// the state counts.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <set>

#include "acceptance/conferencia_tela.h"
#include "platform/dispositivos/identificador_chamada.h"
#include "registers/clientes/frm_detalhe_cliente.h"
#include "restaurant/entrega/frm_controle_delivery.h"
#include "restaurant/entrega/painel_entrega.h"
#include "restaurant/restaurante_fixture.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "support/fake_identificador_chamada.h"

namespace qvx::teste {
namespace {

using namespace qvx::restaurante;
using cadastros::TfrmDetalheCliente;
using test::execSql;
using test::inteiro;

// Each test seeds orders, opens the board through its Create() function and reads the result from
// its public lists, labels and grid. The order entry is replaced by an empty dialog that records
// its arguments in pedidos_, so a test can tell whether an order was opened and for whom without
// the real screen.
class PainelEntregaTest : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        // The customers come in pairs that a careless search would mix up. 100% NATURAL and 1000
        // NATURAL differ where a like wildcard would match, as do JOSE_SILVA and JOSEXSILVA.
        // CARLOS and INATIVO share a phone but only CARLOS is active, and JOAO DEVEDOR is blocked
        // with a reason. The phones are stored with different punctuation.
        execSql(QStringLiteral(
            "update usuarios set b_acesso_venda_delivery = true, b_acesso_clientes = true where usu_001 = 7;"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"
            "insert into clientes (cli_001, emp_001, cli_002, cli_003, cli_012, cli_013, sit_001, obs_bloqueio) values "
            "  (1, 1, 'MARIA SILVA', 'MARIA SILVA', '(11) 9876-5432', null, 4, null),"
            "  (2, 1, 'JOAO DEVEDOR', 'JOAO DEVEDOR', '1133334444', null, 5, 'CHEQUE SEM FUNDO'),"
            "  (3, 1, 'D''AVILA', 'D''AVILA', null, null, 4, null),"
            "  (4, 1, '100% NATURAL', '100% NATURAL', null, null, 4, null),"
            "  (5, 1, '1000 NATURAL', '1000 NATURAL', null, null, 4, null),"
            "  (6, 1, 'JOSE_SILVA', 'JOSE_SILVA', null, null, 4, null),"
            "  (7, 1, 'JOSEXSILVA', 'JOSEXSILVA', null, null, 4, null),"
            "  (8, 1, 'CARLOS', 'CARLOS', '11 3456-7890', null, 4, null),"
            "  (9, 1, 'INATIVO', 'INATIVO', '11 3456-7890', null, 3, null);"));
        // User 7 and cash register 1 match the rows above; the board refuses to open without that
        // user's permission and an open register.
        RecProj.iUsuario = 7;
        RecProj.iIDCaixa = 1;
        // The registry is a single shared object and the lambda holds this fixture's pointer, so
        // TearDown() must unregister it before the fixture is gone.
        ScreenRegistry::instance().registerScreen(
            QStringLiteral("TfrmControleDeliveryDetalheVenda"), [this](QWidget* owner, const ScreenArgs& args) {
                pedidos_ << args;
                return new QDialog(owner);
            });
    }
    void TearDown() override
    {
        ScreenRegistry::instance().unregister(QStringLiteral("TfrmControleDeliveryDetalheVenda"));
        Restaurante::TearDown();
    }

    // Adds one delivery order whose entry time lies the given minutes in the past by the database
    // clock, so its age does not depend on when the test runs. A false taxa makes it a pick-up.
    static void entrega(int id, int nro, int cliente, int situacao, int minutos, bool taxa = true)
    {
        // The values follow the column order, so the state is passed before the order number,
        // unlike in the parameter list.
        execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, cli_001, ven_004, "
                               "  b_taxa_entrega) values (%1, 1, 'D', %2, %3, %4, localtimestamp - interval '%5 minutes', %6)")
                    .arg(id)
                    .arg(situacao)
                    .arg(nro)
                    .arg(cliente)
                    .arg(minutos)
                    .arg(taxa ? QStringLiteral("true") : QStringLiteral("false")));
    }

    // Keeps the order of the result, so comparing these lists also checks the sorting.
    static QStringList nomes(const QList<ClienteEntrega>& clientes)
    {
        QStringList n;
        for (const ClienteEntrega& c : clientes)
            n << c.nome;
        return n;
    }

    // One entry for each time the order entry is opened.
    QList<ScreenArgs> pedidos_;
};

TEST_F(PainelEntregaTest, TheCallerIdModemAnnouncesOnceAndTheBoardSearchesOnce)
{
    // The modem has to exist before the board is created, because its port name goes into the
    // configuration the board reads on opening.
    test::FakeIdentificadorChamada modem;
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    GravaBooelanConfig(QStringLiteral("CKUTILIZAIDCHAMADA"), true, arquivo);
    GravaStringConfig(QStringLiteral("EDPORTAIDCHAMADA"), QString::fromStdString(modem.porta()), arquivo);
    std::unique_ptr<TfrmControleDelivery> painel(TfrmControleDelivery::Create(nullptr));
    ASSERT_TRUE(painel);
    ASSERT_TRUE(painel->identificador());
    EXPECT_TRUE(painel->pnIdentificador->isVisibleTo(painel.get()));
    EXPECT_EQ(painel->pnIdentificador->text(), QStringLiteral("AGUARDANDO CHAMADA"));

    // ten digits with the area code kept: the stored "11 3456-7890" of an active customer
    modem.anunciar("1134567890");
    // The data arrives through the event loop, so the test polls the search counter for up to
    // three seconds instead of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return painel->buscasFeitas() == 1; }, 3000));
    EXPECT_EQ(painel->telefoneIdentificadoTexto(), QStringLiteral("1134567890"));
    EXPECT_EQ(painel->pnIdentificador->text(), QStringLiteral("CHAMADA IDENTIFICADA\r\n1134567890"));
    // INATIVO has the same phone but is inactive, so one name comes back. The stored space and
    // hyphen do not prevent the match.
    EXPECT_EQ(nomes(painel->clientes()), QStringList{"CARLOS"});

    // a call written in two pieces is one announcement, one search with the whole number
    painel->identificador()->DadosRecebidos("11987");
    painel->identificador()->DadosRecebidos("65432E\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return painel->buscasFeitas() == 2; }, 3000));
    // Waits twice the silence period, long enough for a leftover piece to be announced on its own.
    // The counter staying at 2 shows that none was.
    QTest::qWait(2 * dispositivos::LinhaIdentificadorChamada::kSilencioMs);
    EXPECT_EQ(painel->buscasFeitas(), 2);
    EXPECT_EQ(painel->telefoneIdentificadoTexto(), QStringLiteral("1198765432"));
    // The stored (11) 9876-5432 has the digits 1198765432, the same as the two pieces joined.
    EXPECT_EQ(nomes(painel->clientes()), QStringList{"MARIA SILVA"});

    // no "E", or one in front: a private number and no search
    for (const char* recebido : {"1134567890", "E1134567890"}) {
        painel->ChamadaRecebida(QString::fromLatin1(recebido));
        EXPECT_EQ(painel->telefoneIdentificadoTexto(), dispositivos::kNumeroPrivado);
        EXPECT_FALSE(painel->telefoneIdentificado());
    }
    EXPECT_EQ(painel->buscasFeitas(), 2);
    EXPECT_TRUE(mensagens().isEmpty());
}

// A port that cannot be opened costs one message and leaves no reader object, but the board is
// still created. The call is then handed to the board directly, which needs no port.
TEST_F(PainelEntregaTest, TheAreaCodeDroppedAndAPortThatFailsLeavesTheBoardWorking)
{
    const QString arquivo = settings::caminhoConfiguracaoTerminal();
    GravaBooelanConfig(QStringLiteral("CKUTILIZAIDCHAMADA"), true, arquivo);
    GravaBooelanConfig(QStringLiteral("CKIGNORADDDIDCHAMADA"), true, arquivo);
    GravaStringConfig(QStringLiteral("EDPORTAIDCHAMADA"), QStringLiteral("/dev/nao-existe-porta"), arquivo);
    std::unique_ptr<TfrmControleDelivery> painel(TfrmControleDelivery::Create(nullptr));
    ASSERT_TRUE(painel);
    const QStringList textos = mensagens();
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral("Erro ao iniciar o identificador de chamada! Detalhes:\r\n")))
        << textos[0].toStdString();
    EXPECT_FALSE(painel->identificador());
    painel->ChamadaRecebida(QStringLiteral("1134567890E"));
    // The final "E" is taken off and the first two digits dropped, so 1134567890 becomes 34567890.
    // The shorter number still finds 11 3456-7890.
    EXPECT_EQ(painel->telefoneIdentificadoTexto(), QStringLiteral("34567890"));
    EXPECT_EQ(nomes(painel->clientes()), QStringList{"CARLOS"});
}

TEST_F(PainelEntregaTest, TheCustomerSearchMatchesDigitsAndNamesAsTyped)
{
    struct Caso {
        const char* tipo;
        const char* filtro;
        QStringList esperados;
    };
    // The search type is accepted in either case, and a phone may be given without its area code.
    // "%" and "_" are matched as plain characters, so "100%" does not bring 1000 NATURAL and
    // "JOSE_" does not bring JOSEXSILVA. "silva" returns three names in sorted order, and an
    // inactive customer gives an empty list.
    const Caso casos[] = {
        {"T", "1198765432", {"MARIA SILVA"}},
        {"t", "98765432", {"MARIA SILVA"}},
        {"N", "d'avila", {"D'AVILA"}},
        {"N", "100%", {"100% NATURAL"}},
        {"N", "JOSE_", {"JOSE_SILVA"}},
        {"N", "silva", {"JOSEXSILVA", "JOSE_SILVA", "MARIA SILVA"}},
        {"N", "devedor", {"JOAO DEVEDOR"}},  // blocked customers are found
        {"N", "inativo", {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(nomes(BuscaClientesEntrega(QString::fromLatin1(c.tipo), QString::fromUtf8(c.filtro))), c.esperados)
            << c.tipo << " " << c.filtro;
}

// One search leads through three windows: the question, the customer register and the order entry.
// All three replies are queued beforehand because BuscaCLiente() returns only after the last
// window has closed.
TEST_F(PainelEntregaTest, AnUnknownNumberOpensTheRegisterWithItAndItsCustomerGetsAnOrder)
{
    std::unique_ptr<TfrmControleDelivery> painel(TfrmControleDelivery::Create(nullptr));
    ASSERT_TRUE(painel);
    prompt_->answer(PromptAnswer::Sim);
    modal_.answerAs<TfrmDetalheCliente>([](TfrmDetalheCliente& d) {
        // The searched number must already be in the new record, so the operator types only the
        // name.
        EXPECT_EQ(d.qrCadastro.valor(QStringLiteral("cli_012")).toString(), QStringLiteral("11912345678"));
        QTest::keyClicks(d.edNome, QStringLiteral("nova cliente"));
        // Simulated keys do not end the edit, so the signal is sent by hand to make the form take
        // the name before saving. The name is later looked up in capitals, as it was stored.
        Q_EMIT d.edNome->editingFinished();
        d.btSalvar->click();
    });
    modal_.answer([](QDialog&) { return int(QDialog::Rejected); });  // the order entry
    painel->edTelefone->setText(QStringLiteral("11912345678"));
    painel->BuscaCLiente(QStringLiteral("T"), painel->edTelefone->text());
    EXPECT_EQ(mensagens(), QStringList{"Telefone não encontrado, gostaria de cadastrar?"});
    const int novo = inteiro(QStringLiteral("select cli_001 from clientes where cli_002 = 'NOVA CLIENTE'"));
    // Stops here if the customer was not saved, as the id is compared with the one handed to the
    // order entry.
    ASSERT_GT(novo, 0);
    ASSERT_EQ(pedidos_.size(), 1);
    EXPECT_EQ(pedidos_[0].value(QStringLiteral("id_cliente")).toInt(), novo);
    // An id of 0 asks the order entry for a new order rather than an existing one.
    EXPECT_EQ(pedidos_[0].value(QStringLiteral("id_venda")).toInt(), 0);
    EXPECT_EQ(painel->edTelefone->text(), QString());  // cleared for the next call
}

TEST_F(PainelEntregaTest, TheChecksBeforeANewOrder)
{
    std::unique_ptr<TfrmControleDelivery> painel(TfrmControleDelivery::Create(nullptr));
    ASSERT_TRUE(painel);
    // Customer 2 is blocked, so the call ends with a message that carries the stored reason, and
    // the order entry is not opened.
    painel->CriaVendaDelivery(2);
    EXPECT_EQ(mensagens(), QStringList{"Não é possível abrir a venda para este cliente pois o mesmo encontra-se "
                                       "BLOQUEADO! Motivo do bloqueio:\r\nCHEQUE SEM FUNDO"});
    EXPECT_TRUE(pedidos_.isEmpty());

    // An order in process for customer 1 turns the next call into a question. Answering no opens
    // nothing, while answering yes opens the order entry once.
    entrega(80, 31, 1, 8, 5);
    prompt_->answer(PromptAnswer::Nao);
    painel->CriaVendaDelivery(1);
    EXPECT_EQ(mensagens(), QStringList{"Já existe uma venda em processo para o cliente MARIA SILVA, gostaria de "
                                       "abrir uma nova venda mesmo assim?"});
    EXPECT_TRUE(pedidos_.isEmpty());
    prompt_->answer(PromptAnswer::Sim);
    modal_.answer([](QDialog&) { return int(QDialog::Rejected); });
    painel->CriaVendaDelivery(1);
    // Discards the repeated question, so the last check sees only the pick-up refusal.
    mensagens();
    EXPECT_EQ(pedidos_.size(), 1);

    // a pick-up is not sent out with a driver
    execSql(QStringLiteral("update venda set b_taxa_entrega = false where ven_001 = 80"));
    // The board works from its loaded rows, so it must be refreshed before it can know that order
    // 80 is now a pick-up.
    painel->Atualiza();
    ASSERT_EQ(painel->linhasVisiveis().size(), 1);
    painel->grVendas->selectRow(0);
    painel->ConfirmarSaida();
    EXPECT_EQ(mensagens(), QStringList{kEntregaRetiradaBalcao});
}

TEST_F(PainelEntregaTest, RowColoursByAgeAndTheStateCounts)
{
    struct Caso {
        // Empty when the row has no time to count from, such as an order that has not left yet
        // when the board goes by departure.
        std::optional<int> minutos;
        bool retirada;
        CorEntrega cor;
    };
    // The limits belong to the higher band: 14 minutes is still plain, 15 turns green, 30 yellow
    // and 45 red. A pick-up is blue whatever its age, here 90 minutes, and a row without an age
    // stays plain.
    const Caso casos[] = {{14, false, CorEntrega::Zebra},   {15, false, CorEntrega::Verde},
                          {29, false, CorEntrega::Verde},   {30, false, CorEntrega::Amarelo},
                          {44, false, CorEntrega::Amarelo}, {45, false, CorEntrega::Vermelho},
                          {90, true, CorEntrega::Azul},     {std::nullopt, false, CorEntrega::Zebra}};
    // An empty age is printed as -1 in a failure message.
    for (const Caso& c : casos)
        EXPECT_EQ(CorLinhaEntrega(c.retirada, c.minutos), c.cor) << c.minutos.value_or(-1);
    EXPECT_EQ(CorDeFundoEntrega(CorEntrega::Zebra), QColor(238, 238, 238));
    EXPECT_EQ(CorDeFundoEntrega(CorEntrega::Azul), QColor(108, 179, 255));

    // Order 80 is 20 minutes old and green. Order 81 is a 50-minute pick-up, so blue wins over
    // red. Order 82 is on the road, and order 83 is closed and counts in no state.
    entrega(80, 31, 1, 8, 20);
    entrega(81, 32, 8, 8, 50, false);
    entrega(82, 33, 3, 6, 35);
    entrega(83, 34, 4, 1, 10);  // closed: not on the board
    // Order 82 came in 35 minutes ago but left 16 minutes ago, so its colour tells which of the
    // two times the board uses.
    execSql(QStringLiteral("update venda set data_saida = localtimestamp - interval '16 minutes' where ven_001 = 82"));
    std::unique_ptr<TfrmControleDelivery> painel(TfrmControleDelivery::Create(nullptr));
    ASSERT_TRUE(painel);
    EXPECT_EQ(painel->rbEmProcesso->text(), QStringLiteral("EM PROCESSO (2)"));
    EXPECT_EQ(painel->rbEmTransito->text(), QStringLiteral("EM TRÂNSITO (1)"));
    EXPECT_EQ(painel->rbAgendamento->text(), QStringLiteral("EM AGENDAMENTO (0)"));
    // Only the two orders in process are listed, because the board opens on that state; the labels
    // still count the others.
    ASSERT_EQ(painel->linhasVisiveis().size(), 2);
    EXPECT_EQ(painel->linhasVisiveis()[0].minutos, 20);
    EXPECT_EQ(painel->linhasVisiveis()[1].retirada_balcao, QStringLiteral("SIM"));
    EXPECT_EQ(painel->grVendas->item(0, 0)->background().color(), QColor(100, 255, 100));
    EXPECT_EQ(painel->grVendas->item(1, 0)->background().color(), QColor(108, 179, 255));

    // the list's search narrows the loaded rows, as typed
    painel->edBusca->setText(QStringLiteral("maria"));
    painel->BuscaNaLista();
    ASSERT_EQ(painel->linhasVisiveis().size(), 1);
    EXPECT_EQ(painel->linhasVisiveis()[0].id_venda, 80);
    // The search also covers the customer's phone: order 81 belongs to CARLOS, whose number is 11
    // 3456-7890.
    painel->edBusca->setText(QStringLiteral("3456"));
    painel->BuscaNaLista();
    ASSERT_EQ(painel->linhasVisiveis().size(), 1);
    EXPECT_EQ(painel->linhasVisiveis()[0].id_venda, 81);

    // on the road, by departure: 16 minutes is green; in process without departure grey
    painel->SelecionaSituacao(kEntregaEmTransito);
    // Counted from departure the age is 16 minutes, which is green; counted from entry it would be
    // 35 and yellow.
    painel->MonitorarPorSaida(true);
    ASSERT_EQ(painel->linhasVisiveis().size(), 1);
    EXPECT_EQ(painel->grVendas->item(0, 0)->background().color(), QColor(100, 255, 100));
    painel->SelecionaSituacao(kEntregaEmProcesso);
    painel->MonitorarPorSaida(true);
    // This order has no departure time, so it has no age in this mode and falls back to the plain
    // grey.
    EXPECT_EQ(painel->grVendas->item(0, 0)->background().color(), QColor(238, 238, 238));
    EXPECT_EQ(painel->tmAtualiza.interval(), 30000);
}

// The grid's model is watched while the board refreshes three times: with nothing changed, with
// two values changed and with one order gone. Counting the model's own signals shows which cells
// were really set, which the final contents alone could not tell.
TEST_F(PainelEntregaTest, ARefreshSetsOnlyTheCellsThatChanged)
{
    // forty orders in the kitchen, the 8th and the 30th change between two refreshes
    execSql(QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, cli_001, ven_004, ven_009, "
                           "  b_taxa_entrega) select 100 + n, 1, 'D', 8, n, 1 + n % 8, "
                           "  localtimestamp - make_interval(mins => n % 10), 20 + n, true "
                           "from generate_series(1, 40) n"));
    std::unique_ptr<TfrmControleDelivery> painel(TfrmControleDelivery::Create(nullptr));
    ASSERT_TRUE(painel);
    painel->resize(1000, 700);
    painel->show();
    ASSERT_EQ(painel->grVendas->rowCount(), 40);
    QAbstractItemModel* modelo = painel->grVendas->model();
    std::set<int> linhasTocadas;
    int celulas = 0;
    // Connected after the first load, so that filling the grid is not counted.
    QObject::connect(modelo, &QAbstractItemModel::dataChanged, painel.get(),
                     [&](const QModelIndex& de, const QModelIndex& ate) {
                         for (int r = de.row(); r <= ate.row(); ++r)
                             linhasTocadas.insert(r);
                         // A signal may cover a block of cells, so its area is added: a single
                         // cell gives 1 × 1 = 1, and two rows by three columns would give 6.
                         celulas += (ate.row() - de.row() + 1) * (ate.column() - de.column() + 1);
                     });
    QSignalSpy inseridas(modelo, &QAbstractItemModel::rowsInserted);
    QSignalSpy removidas(modelo, &QAbstractItemModel::rowsRemoved);

    // Reading the same data again must set no cell and neither insert nor remove a row.
    painel->Atualiza();
    EXPECT_EQ(celulas, 0);
    EXPECT_EQ(inseridas.count() + removidas.count(), 0);

    execSql(QStringLiteral("update venda set ven_009 = 1234.5 where ven_001 in (108, 130)"));
    painel->Atualiza();
    EXPECT_EQ(linhasTocadas, (std::set<int>{7, 29}));
    // Two cells for two orders: only the value is set in each row, not the rest of it.
    EXPECT_EQ(celulas, 2);
    EXPECT_EQ(painel->grVendas->item(7, 9)->text(), QStringLiteral("R$ 1.234,50"));
    // the value column grew to its new text
    const int largura = painel->grVendas->fontMetrics().horizontalAdvance(QStringLiteral("R$ 1.234,50"));
    // The new text is longer than the values first loaded, so the column has to be widened
    // although only one of its cells changed in each row.
    EXPECT_GE(painel->grVendas->columnWidth(9), largura);

    // an order leaving the state drops its row: the rows below it move up, none above is set
    linhasTocadas.clear();
    celulas = 0;
    execSql(QStringLiteral("update venda set sit_001 = 1 where ven_001 = 139"));
    painel->Atualiza();
    EXPECT_EQ(painel->grVendas->rowCount(), 39);
    // Order 139 was in row 38, and order 140 moves up into its place. The board may remove the
    // row, which sets no cell, or rewrite from row 38 on; both are accepted, but setting a cell
    // above it is not.
    EXPECT_TRUE(linhasTocadas.empty() || *linhasTocadas.begin() >= 38);
    EXPECT_EQ(painel->rbEmProcesso->text(), QStringLiteral("EM PROCESSO (39)"));
    // Compares the order numbers on the grid with the loaded list row by row, since a wrong shift
    // would leave the row count right and the contents misplaced.
    for (int r = 0; r < 39; ++r)
        ASSERT_EQ(painel->grVendas->item(r, 0)->text(), QString::number(painel->linhasVisiveis()[r].nro_venda));
}

// Create() returns nothing when a condition is missing and leaves one message to say why.
TEST_F(PainelEntregaTest, OpeningNeedsThePermissionAndAnOpenCashRegister)
{
    execSql(QStringLiteral("update usuarios set b_acesso_venda_delivery = false where usu_001 = 7"));
    EXPECT_FALSE(TfrmControleDelivery::Create(nullptr));
    EXPECT_EQ(mensagens().size(), 1);
    // The permission is given back so that the second refusal can come only from the missing cash
    // register.
    execSql(QStringLiteral("update usuarios set b_acesso_venda_delivery = true where usu_001 = 7"));
    RecProj.iIDCaixa = 0;
    EXPECT_FALSE(TfrmControleDelivery::Create(nullptr));
    EXPECT_EQ(mensagens(), QStringList{"Não existe caixa aberto para o usuário " + RecProj.sUsuario + "!"});
}

TEST_F(PainelEntregaTest, TheBoardOpensMaximisedWithTheCustomersNamesReadable)
{
    // 500 orders in the kitchen for customers of real, long names and neighbourhoods
    execSql(QStringLiteral(
        "insert into clientes (cli_001, emp_001, cli_002, cli_003, cep_003, sit_001) "
        "select 100 + n, 1, nome, nome, bairro, 4 from ("
        "  select n, (array['MARIA APARECIDA', 'JOSÉ CARLOS', 'ANA LÚCIA', 'FRANCISCO DE ASSIS', 'ANTÔNIA'])[1 + n % 5]"
        "    || ' ' || (array['DOS SANTOS OLIVEIRA', 'PEREIRA DA SILVA', 'RODRIGUES LIMA', 'CONCEIÇÃO'])[1 + n % 4]"
        "    as nome,"
        "    (array['JARDIM DAS ACÁCIAS', 'VILA MARIANA', 'CENTRO', 'PARQUE SÃO LUCAS'])[1 + n % 4] as bairro"
        "  from generate_series(1, 500) n) x;"
        "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029, cli_001, ven_004, ven_009, b_taxa_entrega) "
        "select 1000 + n, 1, 'D', 8, n, 100 + n, localtimestamp - make_interval(mins => n % 50), 35.5 + n, n % 7 <> 0 "
        "from generate_series(1, 500) n"));
    std::unique_ptr<TfrmControleDelivery> painel(TfrmControleDelivery::Create(nullptr));
    ASSERT_TRUE(painel);
    EXPECT_TRUE(painel->windowState() & Qt::WindowMaximized);
    ASSERT_EQ(painel->grVendas->rowCount(), 500);
    for (const int largura : {1024, 1366}) {
        SCOPED_TRACE(largura);
        // A maximised window would keep the screen's size, so the state is cleared before the
        // width under test is set.
        painel->setWindowState(Qt::WindowNoState);
        painel->show();
        // The frame is taken off the requested size, so that the whole window, and not just its
        // inside, measures the given width.
        painel->resize(QSize(largura, 768) - (painel->frameGeometry().size() - painel->geometry().size()));
        // Lets the pending resize and layout events run, because the column widths are measured
        // next.
        QApplication::processEvents();
        // a customer's name shows its first 22 characters, whatever the room
        const QString nome = painel->grVendas->item(0, 1)->text();
        // Order 1 belongs to JOSÉ CARLOS PEREIRA DA SILVA, 28 characters long, so there are at
        // least 22 to measure and the cut falls after "JOSÉ CARLOS PEREIRA DA".
        ASSERT_GE(nome.size(), 22);
        const QFontMetrics metricas(painel->grVendas->font());
        // The extra 6 pixels leave room for the cell's margins, without which the last letters
        // could be cut short.
        EXPECT_GE(painel->grVendas->columnWidth(1), metricas.horizontalAdvance(nome.left(22)) + 6);
        // At 1024 the window goes through the general screen check, which must return an empty
        // list of problems; scrolling sideways is ruled out only at 1366.
        if (largura == 1024)
            EXPECT_EQ(test::ConfereJanela(*painel), QStringList());
        else  // the wider screen shows every column without scrolling
            EXPECT_FALSE(painel->grVendas->horizontalScrollBar()->isVisible());
        // Contents with a large minimum width would push the window past the requested size, and
        // the resize alone would not reveal it.
        EXPECT_LE(painel->frameGeometry().width(), largura);
    }
}

}  // namespace
}  // namespace qvx::teste
