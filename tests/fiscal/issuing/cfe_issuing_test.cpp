// The CF-e of a seeded sale on the real database and files: the request the adapter gets
// (read back from its log), the fake device completing the sale data it receives into a
// CF-e, the file kept for the device's month, the rows written back, the extract's bytes on
// a fake receipt-printer port, and the cancellation.

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <thread>

#include "amostras_cfe.h"
#include "fakesat/fakesat.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/issuing/const_sat.h"
#include "fiscal/issuing/gerador_sat.h"
#include "fiscal/issuing/pedido_sat.h"
#include "fiscal/printouts/extratos_cfe.h"
#include "fiscal/sat/cfe.h"
#include "platform/environment.h"
#include "shell/configuracao/frm_configuracao.h"
#include "shell/printing/impressao_ao_lado.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/settings_store.h"
#include "shell/settings/terminal_settings.h"
#include "support/dados_negocio.h"
#include "support/fake_printer_port.h"
#include "support/find_control.h"
#include "support/impressoes_ao_lado.h"
#include "support/porta_uma_abertura.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx::issuing {
namespace {

// The SQL texts write this id out as 5 in many places, so changing it here means changing them
// too.
constexpr int kVenda = 5;
// The fake device's CF-e comes back under this key, so it is both the name of the kept file and
// the value expected in ven_038.
const std::string kChave = test::kChave1;

// Each test gets a fresh instance: SetUp seeds one closed sale, the test drives gerador_, and the
// result is read from four sides: the adapter's log, the calls fake_ recorded, the database rows
// and the jobs in porta_. Printing runs on another thread, so the tests wait with
// AguardaImpressoesAoLado before counting the jobs that were queued.
class EmissaoCFe : public ::testing::Test {
protected:
    // The order matters: the settings file is saved before the module reads it, and the printer is
    // deactivated before its port is swapped for the fake one.
    void SetUp() override
    {
        // A fixed date keeps the adapter's log name predictable: pedido() opens
        // ServerSAT_15012024.log by that exact name. TearDown gives the real clock back.
        environment::setClock([] { return QDateTime(QDate(2024, 1, 15), QTime(14, 30)); });
        {
            // The block ends the store's life once it is saved, so lerDadosConfig below reads a
            // finished file.
            settings::SettingsStore store(settings::caminhoConfiguracaoTerminal());
            store.setText(QStringLiteral("EDCAMINHODLLSAT"), QString::fromStdString(test::CaminhoFakeSat()));
            store.setText(QStringLiteral("EDSATCODATIVACAO"), QStringLiteral("12345678"));
            store.setText(QStringLiteral("EDASSSWH"), QString::fromLatin1(test::kSignAC));
            store.setText(QStringLiteral("EDSWHCNPJ"), QStringLiteral("16716114000172"));
            store.setNumber(QStringLiteral("RGTIPOSISSAT"), 0);
            store.setNumber(QStringLiteral("CXMODOIMPCAIXA"), 1);
            store.save();
        }
        const_sat::iniciarModulo();
        const_sat::lerDadosConfig();
        // This serial is global and outlives a test. A value left by an earlier sale would spoil
        // the cancellation test, which needs the adapter to know no serial.
        const_sat::NUM_SERIE_EQUIP.clear();
        // The factory is global too; TearDown puts an empty one back so that it does not reach
        // other test suites.
        InstalaExtratosCFe([] { return std::make_unique<printouts::ExtratosCFeImpressos>(); });

        // The profile is found by the printer's name, CAIXA, the same name the print calls pass.
        // Autorizar throws when this file is absent, so every test that issues needs it.
        PerfilImpressora perfil;
        perfil.MODELO = 1;
        perfil.PORTA = QStringLiteral("COM1");
        perfil.COLUNAS = 48;
        perfil.PAGINADECODIGO = 2;
        perfil.TRADUZIRTAGS = true;
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), perfil);
        QvxPosPrinter1().Desativar();
        porta_ = test::useFakePort(QvxPosPrinter1());

        fake_.Gerar("ConsultarStatusOperacional", [](const std::string&) { return test::StatusOperacionalSat(); });
        // The lambda reads regimeDoSat_ when the device is called, not here, so a test may still
        // change the regime after SetUp.
        fake_.Gerar("EnviarDadosVenda", [this](const std::string& c) { return test::VendaCompletadaPeloSat(c, regimeDoSat_); });
        semeiaVenda();
    }
    void TearDown() override
    {
        // Queued prints come first: they run on another thread and still use the printer that the
        // next line deactivates.
        AguardaImpressoesAoLado();
        QvxPosPrinter1().Desativar();
        environment::resetClock();
        InstalaExtratosCFe({});
    }

    // A closed sale of the normal regime: an item of CST 20 at 18 % with its base reduced by
    // 33.33 %, one of CST 00 at 0.05 %, a cancelled one; 5.00 off and 2.00 on at the closing;
    // 10.00 handed over in cash for 8.00, so 2.00 of change.
    void semeiaVenda()
    {
        // Two tests call this again inside their loops. The inserts use fixed ids, so the old rows
        // have to be cleared first, and company 1 must still exist afterwards because it is
        // updated, not inserted.
        test::testConnection();
        test::empresasLimpas();
        // The amounts hang together: live items 10 + 1 = 11, less 5, plus 2, gives 8; with 2 of
        // change, 10 was handed over. Item 2 is the cancelled one (sit_001 = 2, the others 4).
        // Only NCM 22021000 has an ibpt row, so the tax burden comes from item 1 alone. The sale
        // has no key, serial or session yet, which is what lets Autorizar send it.
        test::execSql(QStringLiteral(
            "update empresas set emp_004 = '08.723.218/0001-86', emp_005 = '562.377.111.111', emp_006 = '123', "
            "  crt_codigo = 3 where emp_001 = 1;"
            "insert into ibpt (ncm, aliqfednacional, aliqestadual, aliqmunicipal) values ('22021000', 4.20, 18.00, 0);"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, cst_consumidor,"
            "  icms, redbasecalcicms, redbasecalcst, pis_codigo_saida, pis, cof_codigo_saida, cofins) values"
            "  (1, 1, 'REFRIGERANTE', 1, '22021000', '5102', 0, 20, 18, 33.33, 5, 1, 1.65, 1, 7.6),"
            "  (2, 1, 'BALA', 1, '17049020', '5405', 2, 0, 0.05, 0, 0, 49, 0, 49, 0);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1);"
            "insert into clientes (cli_001, emp_001, cli_002, cli_004, cep_004, cli_008, cep_003, cidade_desc, uf)"
            "  values (3, 1, 'MARIA', '123.456.789-09', 'RUA DAS FLORES', '10', 'CENTRO', 'SAO PAULO', 'SP');"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, cli_001, ven_007, ven_008, ven_009) values"
            "  (5, 1, 'P', 1, 3, 5, 2, 8);"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values"
            "  (1, 5, 1, 1, 1, 10, 10, 4), (1, 5, 2, 2, 1, 1, 1, 2), (1, 5, 3, 2, 1, 1, 1, 4);"
            "insert into encerravenda (enc_001, emp_001, ven_001, enc_003, enc_006, enc_007) values (9, 1, 5, 8, 2, 5);"
            "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, id_formapgto, ite_003, troco_dinheiro)"
            "  values (1, 9, 1, 1, 1, 8, 2);"));
    }

    // The request as the adapter logged it.
    Json pedido() const
    {
        const QByteArray log = test::readFile(terminal_.path(QStringLiteral("Log/SAT/ServerSAT_15012024.log")));
        const QByteArray marca = "autorizarSAT   {";
        // The last match is taken because a looping test issues several sales into the same log,
        // and each wants its own request.
        const qsizetype inicio = log.lastIndexOf(marca);
        EXPECT_GE(inicio, 0) << log.toStdString();
        // The marker is 16 characters long and ends in the opening brace, so stepping back one
        // from its end starts the JSON at that brace. The request takes a single log line, so the
        // next newline ends it.
        const qsizetype json = inicio + marca.size() - 1;
        return Json::parse(log.mid(json, log.indexOf('\n', json) - json).toStdString());
    }
public:
    // The printer-failure helper is a free function, not a TEST_F body, so it cannot reach the
    // protected members; this and chamadasDe are its way in.
    bool autoriza() { return gerador_.Autorizar(kVenda, 1); }
    std::size_t chamadasDe(const std::string& funcao) const { return chamadas(funcao); }

protected:
    std::size_t chamadas(const std::string& funcao) const
    {
        std::size_t n = 0;
        // A recorded call is the function's name, a bar and its arguments. Matching the bar as
        // well keeps a longer name with the same beginning from being counted. Each comparison
        // adds 0 or 1.
        for (const std::string& c : fake_.Chamadas())
            n += c.starts_with(funcao + "|");
        return n;
    }

    // Members are built in this order and destroyed in reverse, so the terminal's folder is there
    // before the others and goes after them.
    test::TempTerminal terminal_;
    test::PromptScope prompt_;
    test::FakeSat fake_;
    std::shared_ptr<test::FakePrinterLog> porta_;
    // Used by the fake when it completes a sale; it is separate from the company's crt_codigo in
    // the database, which is what the request carries.
    TpcnRegTrib regimeDoSat_ = RTRegimeNormal;
    GerarCFe gerador_;
};

TEST_F(EmissaoCFe, AuthorisedSaleIsKeptWrittenBackAndPrinted)
{
    ASSERT_TRUE(gerador_.Autorizar(kVenda, 1)) << gerador_.codigoRet << " " << gerador_.mensagem.toStdString();
    EXPECT_EQ(gerador_.codigoRet, 6000);
    // An empty list means that issuing showed no message to the operator.
    EXPECT_EQ(prompt_->texts(), QStringList{});

    const Json j = pedido();
    EXPECT_EQ(j["Emit_CNPJ"], "08.723.218/0001-86");
    EXPECT_EQ(j["Emit_InscMun"], "123");
    EXPECT_EQ(j["Emit_RegTrib"], 3);
    EXPECT_EQ(j["Dest_CNPJCPF"], "123.456.789-09");
    EXPECT_EQ(j["Logradouro"], "RUA DAS FLORES");
    EXPECT_FALSE(j.contains("Complemento"));
    // The closing's two amounts are sent as one: 5 off less 2 on is a discount of 3, so the
    // surcharge field must be missing. The total is then 11 - 3 = 8.
    EXPECT_EQ(j["DescSubtotal"], 3.0);
    EXPECT_FALSE(j.contains("AcrescSubtotal"));
    EXPECT_EQ(j["totCFe"], 8.0);
    // no receivables: the burden text alone
    EXPECT_EQ(j["InfAdicCFe"],
              "Tributos Incidentes Lei Federal 12.741/12 - Total R$ 2,22 ;Federal R$ 0,42 ;Estadual R$ 1,80 ;Municipal R$ 0,00");
    // Three items were seeded and the cancelled one is left out, so index 1 here is database item
    // 3, not 2.
    ASSERT_EQ(j["SecProdutos"].size(), 2u);
    const Json& refrigerante = j["SecProdutos"][0];
    EXPECT_EQ(refrigerante["ICMS_CSTCSOSN"], "20");
    // 10.00 x (1 - 0.3333) = 6.667, and 18 % of that is 1.20.
    EXPECT_EQ(refrigerante["ICMS_Valor"], 1.2);  // 10.00 less 33.33 % at 18 %
    // 1.20 over the full 10.00 is 12 %, which replaces the nominal 18 % of a reduced base.
    EXPECT_EQ(refrigerante["ICMS_Perc"], 12.0);  // the rate on the whole item
    EXPECT_EQ(refrigerante["PIS_Valor"], 0.17);  // 0.165 away from zero
    EXPECT_EQ(refrigerante["COFINS_Valor"], 0.76);
    // 4.20 % federal plus 18.00 % state on 10.00: 0.42 + 1.80 = 2.22, the same figures as in the
    // additional text above.
    EXPECT_EQ(refrigerante["Prod_Trib12741"], 2.22);
    // The discount is given on the subtotal, so no item carries a share of it.
    EXPECT_FALSE(refrigerante.contains("Prod_Descto"));
    EXPECT_FALSE(refrigerante.contains("COFINS_vBCProd"));
    const Json& bala = j["SecProdutos"][1];
    EXPECT_EQ(bala["ICMS_CSTCSOSN"], "00");
    EXPECT_EQ(bala["ICMS_Valor"], 0.01);  // 0.0005, raised to a cent
    EXPECT_EQ(bala["PIS_CST"], "49");
    ASSERT_EQ(j["SecFormasPagtos"].size(), 1u);
    // 8 received for the sale plus 2 of change.
    EXPECT_EQ(j["SecFormasPagtos"][0]["valor"], 10.0);  // what was handed over, change included
    EXPECT_EQ(j["SecFormasPagtos"][0]["admCartao"], 999);

    EXPECT_TRUE(QFileInfo::exists(terminal_.path(QStringLiteral("CFeVenda/2024/01/CFe") + QString::fromStdString(kChave) +
                                                 QStringLiteral(".xml"))));
    // the file the extract was printed from is gone
    EXPECT_FALSE(QFileInfo::exists(terminal_.path(QString::fromStdString(kChave) + QStringLiteral(".xml"))));

    const db::Params venda{{QStringLiteral("V"), kVenda}};
    EXPECT_EQ(test::texto(QStringLiteral("select ven_038 from venda where ven_001 = :V"), venda), QString::fromStdString(kChave));
    // The seed leaves serial, receipt number and issue time empty, so these values can only have
    // been written by the authorisation.
    EXPECT_EQ(test::texto(QStringLiteral("select ven_036 from venda where ven_001 = :V"), venda), QStringLiteral("900004019"));
    EXPECT_EQ(test::inteiro(QStringLiteral("select numero_cupom from venda where ven_001 = :V"), venda), 77);
    // The 15 seconds tell the device's time from the terminal's: the fixed clock stands at
    // 14:30:00.
    EXPECT_EQ(test::momento(QStringLiteral("select ven_037 from venda where ven_001 = :V"), venda),
              QDateTime(QDate(2024, 1, 15), QTime(14, 30, 15)));
    // In SQL a null in any part makes the whole || null, so one missing column fails the
    // comparison.
    EXPECT_EQ(test::texto(QStringLiteral("select tipofiscal || pdv_codigo || crt_codigo from venda where ven_001 = :V"), venda),
              QStringLiteral("SAT11"));
    EXPECT_EQ(test::inteiro(QStringLiteral("select ven_satstatus from encerravenda where ven_001 = :V"), venda), 23);
    // The seeded payment row has no sfi_codigo; the 1 comes from its payment method, DINHEIRO.
    EXPECT_EQ(test::inteiro(QStringLiteral("select sfi_codigo from encerravendaitem where enc_001 = 9 and ite_001 = 1")), 1);
    // each live item with the taxes of its own CF-e item; the cancelled one untouched
    EXPECT_EQ(test::texto(QStringLiteral("select concat_ws('/', cst_consumidor, cso_codigo, orm_codigo, icms_perc, icms_valor,"
                                         " pis_codigo_saida, pis_valor, cof_codigo_saida, cofins_valor, cfop_consumidor,"
                                         " redbasecalcicms, redbasecalcst, mod_codigo) from vendaitem where ven_001 = :V and"
                                         " ite_001 = 1"),
                          venda),
              QStringLiteral("20/0/12.00/1.20/1/0.17/1/0.76/5102/33.3300/5.0000/0"));
    // The CF-e's second item must land on row 3, past the cancelled row 2. The ICMS value is 0.00
    // although the request sent 0.01, which shows that the row takes the CF-e's figure and not the
    // request's.
    EXPECT_EQ(test::texto(QStringLiteral("select concat_ws('/', cst_consumidor, orm_codigo, icms_perc, icms_valor,"
                                         " pis_codigo_saida, cfop_consumidor) from vendaitem where ven_001 = :V and ite_001 = 3"),
                          venda),
              QStringLiteral("0/2/0.05/0.00/49/5405"));
    EXPECT_TRUE(test::nulo(QStringLiteral("select cst_consumidor from vendaitem where ven_001 = :V and ite_001 = 2"), venda));

    // the extract goes to the cash desk printer's queue: printed beside the window
    ASSERT_TRUE(AguardaImpressoesAoLado());
    // The jobs are filled by the printing thread, so they may be read only after the wait above.
    ASSERT_EQ(porta_->jobs.size(), 1);
    EXPECT_NE(porta_->jobThreads[0], std::this_thread::get_id());
    const QString extrato = QString::fromLatin1(porta_->jobs[0]);
    EXPECT_TRUE(extrato.contains(QStringLiteral("REFRIGERANTE"))) << extrato.toStdString();
    // the request's own QR-code message, without the printer's default comma
    EXPECT_TRUE(extrato.contains(QStringLiteral("aplicativo  \"De olho na nota\"\ndispon"))) << extrato.toStdString();

    // recorded: a second call sends nothing
    fake_.Limpar();
    // True here means already authorised. No call of any kind may reach the device, not even a
    // status query, and the extract is not printed twice, so the job count stays at 1.
    EXPECT_TRUE(gerador_.Autorizar(kVenda, 1));
    EXPECT_TRUE(fake_.Chamadas().empty());
    EXPECT_EQ(gerador_.Estado(kVenda, 1), EstadoEmissao::Autorizada);
    ASSERT_TRUE(AguardaImpressoesAoLado());
    EXPECT_EQ(porta_->jobs.size(), 1);
}

TEST_F(EmissaoCFe, CompanyWithoutRegimeIsRefusedByTheAdapter)
{
    test::execSql(QStringLiteral("update empresas set crt_codigo = null where emp_001 = 1"));
    EXPECT_FALSE(gerador_.Autorizar(kVenda, 1));
    // The code stays 0 because no sale was sent and so the device gave no answer. The [0] in the
    // message is the null regime read as a number.
    EXPECT_EQ(gerador_.codigoRet, 0);
    EXPECT_EQ(gerador_.mensagem, QStringLiteral("Regime Tributário não cadastrado [0]."));
    EXPECT_EQ(chamadas("EnviarDadosVenda"), 0u);
    // Nothing was recorded, so the sale still counts as not issued.
    EXPECT_EQ(gerador_.Estado(kVenda, 1), EstadoEmissao::Nenhuma);
    EXPECT_TRUE(porta_->jobs.isEmpty());
}

TEST_F(EmissaoCFe, DeliveryAddressGoesWholeOrNotAtAll)
{
    struct Caso {
        const char* nome;
        const char* sql;
        // Whether the five address fields are all expected or all absent; the complement is
        // checked apart, as it is optional.
        bool enviado;
    };
    // A district of blanks counts as missing, just like a null state. One missing field holds back
    // the whole address, while a missing complement holds back nothing but itself.
    for (const Caso& c : {Caso{"sem bairro", "update clientes set cep_003 = '  '", false},
                          Caso{"sem estado", "update clientes set uf = null", false},
                          Caso{"sem complemento", "update clientes set cli_009 = null", true}}) {
        SCOPED_TRACE(c.nome);
        // Reseeding undoes the previous case's update and also its authorisation; without it the
        // second Autorizar would find the sale recorded and send nothing.
        semeiaVenda();
        test::execSql(QString::fromLatin1(c.sql));
        ASSERT_TRUE(gerador_.Autorizar(kVenda, 1)) << gerador_.mensagem.toStdString();
        const Json j = pedido();
        for (const char* chave : {"Logradouro", "Numero", "Bairro", "Municipio", "Estado"})
            EXPECT_EQ(j.contains(chave), c.enviado) << chave;
        EXPECT_FALSE(j.contains("Complemento"));
    }
}

TEST_F(EmissaoCFe, DiscountAndSurchargeAreNettedOnTheSubtotalAndReceivablesLeadTheText)
{
    struct Caso {
        const char* desconto;
        const char* acrescimo;
        double desc;  // 0: not sent
        double acresc;
        const char* total;  // the items' 11.00 and the closing's difference, paid in cash
    };
    // 5 off and 5 on cancel out, so neither field is sent and the total stays 11. 3.5 on less 1
    // off leaves a surcharge of 2.5, hence 11 + 2.5 = 13.5.
    for (const Caso& c : {Caso{"5", "5", 0, 0, "11"}, Caso{"1", "3.5", 0, 2.5, "13.5"}, Caso{"0", "0", 0, 0, "11"}}) {
        SCOPED_TRACE(std::string(c.desconto) + " / " + c.acrescimo);
        semeiaVenda();
        // The sale row keeps its own seeded 5 and 2 in ven_007 and ven_008, so the expected
        // figures can only come from encerravenda. The payment follows the total, with no change,
        // to keep the closing balanced.
        test::execSql(QStringLiteral("update encerravenda set enc_007 = %1, enc_006 = %2;"
                                     "update venda set ven_009 = %3;"
                                     "update encerravendaitem set ite_003 = %3, troco_dinheiro = 0")
                          .arg(c.desconto, c.acrescimo, c.total));
        // The id 30 is reused in every round, which works because semeiaVenda clears the previous
        // round's rows.
        test::execSql(QStringLiteral("insert into creceber (id_creceber, id_empresa, id_venda, documento, data_vencimento,"
                                     " valor) values (30, 1, 5, '5-1', '2024-02-15', 4)"));
        ASSERT_TRUE(gerador_.Autorizar(kVenda, 1)) << gerador_.mensagem.toStdString();
        const Json j = pedido();
        // A field that was not sent reads as 0.0 through the default, which is how a 0 in the
        // table is met.
        EXPECT_EQ(j.value("DescSubtotal", 0.0), c.desc);
        EXPECT_EQ(j.value("AcrescSubtotal", 0.0), c.acresc);
        // rfind with position 0 tries only the start of the text, so a result of 0 means "begins
        // with this": the receivables come first, a blank line follows, then the tax burden.
        EXPECT_EQ(j["InfAdicCFe"].get<std::string>().rfind("Documento    Vencimento    Valor;5-1............."
                                                            "15/02/2024......R$ 4,00; ;Tributos Incidentes",
                                                            0),
                  0u)
            << j["InfAdicCFe"];
    }
}

// A cash printer that stops (it does not open, or takes no byte) holds no closing: the CF-e is
// issued and recorded, and its extract, printed beside the window, is named by its key.
void ExtratoNomeadoPelaChave(EmissaoCFe& t, test::FakePrinterLog& porta, test::ScriptedPrompt& prompt, bool abre)
{
    // Just one of the two faults is set: with abre the port opens but refuses the bytes, without
    // it the port does not open at all.
    porta.refuseWrite = abre;
    porta.refuseOpen = !abre;
    EXPECT_TRUE(t.autoriza());
    // Exactly one send: a print that fails must not lead to the sale being issued again.
    EXPECT_EQ(t.chamadasDe("EnviarDadosVenda"), 1u);
    EXPECT_EQ(test::texto(QStringLiteral("select ven_038 from venda where ven_001 = 5")), QString::fromStdString(kChave));
    EXPECT_EQ(test::inteiro(QStringLiteral("select ven_satstatus from encerravenda where ven_001 = 5")), 23);
    // The failure is told only once the queued job has run, so the messages are read after this
    // wait.
    ASSERT_TRUE(AguardaImpressoesAoLado());
    const QStringList m = prompt.texts();
    ASSERT_EQ(m.size(), 1) << m.join(QLatin1Char('|')).toStdString();
    // The beginning tells which step failed; the ending, checked next, names the printer and the
    // document in both cases.
    EXPECT_TRUE(m[0].startsWith(abre ? QStringLiteral("Erro ao imprimir! Detalhes:")
                                     : QStringLiteral("Erro ao iniciar a impressora! Detalhes:")))
        << m[0].toStdString();
    EXPECT_TRUE(m[0].endsWith(QStringLiteral("Não impresso na impressora CAIXA: Extrato do CF-e ") +
                              QString::fromStdString(kChave) + QLatin1Char('.')))
        << m[0].toStdString();
    EXPECT_TRUE(porta.jobs.isEmpty());
}

TEST_F(EmissaoCFe, APrinterThatTakesNoByteLeavesTheSaleIssuedAndItsExtractNamedByKey)
{
    // true: the port opens and then refuses the write.
    ExtratoNomeadoPelaChave(*this, *porta_, *prompt_, true);
}

TEST_F(EmissaoCFe, APrinterThatDoesNotOpenLeavesTheSaleIssuedAndItsExtractNamedByKey)
{
    ExtratoNomeadoPelaChave(*this, *porta_, *prompt_, false);
}

// A shop's one USB thermal printer, on its default settings ("controle de porta" off), after a
// CF-e sale and a test print from the settings screen: the next sale's receipt, its password
// ticket and the drawer's kick all print, one after the other, none refused. Every one of them
// went through the printer's one queue, beside the window.
TEST_F(EmissaoCFe, ACFeSaleAndTheTestPrintLeaveTheOneOpenPrinterToTheReceiptTheTicketAndTheKick)
{
    const auto dispositivo = test::usaPortasUmaAbertura(QvxPosPrinter1());
    {
        settings::SettingsStore store(settings::caminhoConfiguracaoTerminal());
        // The drawer is set to the same COM1 as the receipt printer's profile, so the kick has to
        // share the port with the receipts.
        store.setNumber(QStringLiteral("CBMODELOIMPGAVETA"), 1);
        store.setText(QStringLiteral("CBPORTAIMPGAVETA"), QStringLiteral("COM1"));
        store.save();
    }
    ASSERT_TRUE(gerador_.Autorizar(kVenda, 1)) << gerador_.mensagem.toStdString();
    {
        test::papelUsuarioLogado(true, true);
        // Created without a parent, so the unique_ptr owns the form and destroys it at the end of
        // the block, before the next sale's prints are queued.
        std::unique_ptr<configuracao::TfrmConfiguracao> frm(configuracao::TfrmConfiguracao::Create(nullptr, -1));
        ASSERT_NE(frm, nullptr);
        frm->show();  // the settings read as the screen opens
        QPushButton* testar = test::controle<QPushButton>(*frm, "btTestarImpressaoCAIXA");
        ASSERT_NE(testar, nullptr);
        testar->click();
    }
    // From here on the order of the calls is the order of the jobs checked below; each call only
    // queues its text and returns.
    ASSERT_TRUE(EnviaTextoPOSAoLado(QStringLiteral("CUPOM DA VENDA 6\r\n"), QStringLiteral("CAIXA"), 1,
                                    QStringLiteral("Cód. Venda 6")));
    ASSERT_TRUE(EnviaTextoPOSAoLado(QStringLiteral("SENHA 6\r\n"), QStringLiteral("CAIXA"), 1,
                                    QStringLiteral("Senha da venda 6")));
    ASSERT_TRUE(AbrirGaveta(false));
    ASSERT_TRUE(AguardaImpressoesAoLado());

    EXPECT_EQ(dispositivo->recusadas(), QStringList{});
    EXPECT_EQ(prompt_->texts(), QStringList{});
    // A copy is taken after the queue has drained, so the checks do not touch what the printing
    // thread fills.
    const auto trabalhos = dispositivo->copia();
    // Extract, test print, receipt, ticket and kick.
    ASSERT_EQ(trabalhos.size(), 5u);
    EXPECT_TRUE(trabalhos[0].bytes.contains("REFRIGERANTE")) << "the CF-e's extract first";
    EXPECT_TRUE(trabalhos[1].bytes.contains("CAIXA")) << "then the test print";
    EXPECT_TRUE(trabalhos[2].bytes.contains("CUPOM DA VENDA 6"));
    EXPECT_TRUE(trabalhos[3].bytes.contains("SENHA 6"));
    // The length of 5 is needed because the third byte is zero: without it the array would end
    // after the second byte and the comparison would fail.
    EXPECT_EQ(trabalhos[4].bytes, QByteArray("\x1bp\x00\x32\xfa", 5)) << "the kick after the receipt";
    for (const auto& t : trabalhos) {
        EXPECT_NE(t.thread, std::this_thread::get_id()) << "printed beside the window";
        // One shared thread is what keeps the jobs in order and the port opened by one job at a
        // time.
        EXPECT_EQ(t.thread, trabalhos[0].thread) << "one printer, one queue";
    }
    // The fixture's kind of port goes back in, so TearDown deactivates the printer on it and not
    // on the device that this test lets go on return.
    porta_ = test::useFakePort(QvxPosPrinter1());
}

// A cash printer whose profile cannot be read cannot lay the extract out: the sale stops before
// the device is called.
TEST_F(EmissaoCFe, APrinterWithoutItsProfileStopsBeforeTheDevice)
{
    QFile::remove(CaminhoPerfilImpressora(QStringLiteral("CAIXA")));
    // A missing profile throws, unlike a refusal by the adapter, which returns false with a
    // message. It must happen before EnviarDadosVenda, since a sale the device has accepted could
    // not be taken back by failing here.
    EXPECT_THROW(gerador_.Autorizar(kVenda, 1), std::runtime_error);
    EXPECT_EQ(chamadas("EnviarDadosVenda"), 0u);
    EXPECT_EQ(gerador_.Estado(kVenda, 1), EstadoEmissao::Nenhuma);
}

TEST_F(EmissaoCFe, CancellationWritesItsKeyAndKeepsTheStoredSerial)
{
    // The sale is made to look issued by hand instead of through Autorizar, so that the adapter's
    // own serial stays empty.
    test::execSql(QStringLiteral("update venda set ven_038 = '%1', ven_037 = '2024-01-15 14:30:15', ven_033 = '41',"
                                 " ven_036 = '900004019' where ven_001 = 5")
                      .arg(QString::fromStdString(kChave)));
    const QString pasta = terminal_.path(QStringLiteral("CFeVenda/2024/01/"));
    QDir().mkpath(pasta);
    // Folder and name are those under which an issued sale's file is kept; no sale ran here, so
    // the folder has to be created first.
    test::writeFile(pasta + QStringLiteral("CFe") + QString::fromStdString(kChave) + QStringLiteral(".xml"),
                    QByteArray::fromStdString(test::fixture("cfe_completo_007.xml")));
    // The fields are split by bars, so the XML travels in Base64. The second field, 07000, is what
    // codigoRet gives as 7000.
    fake_.Responder("CancelarUltimaVenda", "{sessao}|07000|0000|Cupom cancelado com sucesso|||" +
                                               EncodeBase64(test::fixture("canc_completo_007.xml")) +
                                               "|20240115150000|CFe" + test::kChaveCanc + "|1.00||QRCODE");

    ASSERT_TRUE(gerador_.Cancelar(kVenda, 1)) << gerador_.mensagem.toStdString();
    EXPECT_EQ(gerador_.codigoRet, 7000);
    // The cancellation has its own key and its own column, apart from the sale's key in ven_038.
    EXPECT_EQ(test::texto(QStringLiteral("select ven_034 from venda where ven_001 = 5")), QString::fromLatin1(test::kChaveCanc));
    // no sale in this run: the adapter knows no serial, and the sale keeps its own
    EXPECT_EQ(test::texto(QStringLiteral("select ven_036 from venda where ven_001 = 5")), QStringLiteral("900004019"));
    // Kept in a local so that begin, end and the iterator found all belong to the same list.
    const auto cancelamentos = fake_.Chamadas();
    const auto enviado = std::find_if(cancelamentos.begin(), cancelamentos.end(),
                                      [](const std::string& c) { return c.starts_with("CancelarUltimaVenda|"); });
    ASSERT_NE(enviado, cancelamentos.end());
    // The bars on both sides make this a whole argument: the sale's key with its CFe prefix.
    EXPECT_NE(enviado->find("|CFe" + kChave + "|"), std::string::npos);
    // This is the software house's number from EDSWHCNPJ, not the CNPJ of the company selling.
    EXPECT_NE(enviado->find("<CNPJ>16716114000172</CNPJ>"), std::string::npos) << *enviado;
    ASSERT_TRUE(AguardaImpressoesAoLado());
    ASSERT_EQ(porta_->jobs.size(), 1);
    EXPECT_TRUE(QString::fromLatin1(porta_->jobs[0]).contains(QStringLiteral("CANCELAMENTO")))
        << porta_->jobs[0].toStdString();
}

// Consultar asks the device about the session the sale recorded and shows its code and
// message; nothing of the sale changes.
TEST_F(EmissaoCFe, ConsultarAsksAboutTheSalesSessionAndShowsTheDevicesAnswer)
{
    // Only the session and the key are set: 41 is the number that must come back as the query's
    // argument.
    test::execSql(QStringLiteral("update venda set ven_033 = '41', ven_038 = '%1' where ven_001 = 5")
                      .arg(QString::fromStdString(kChave)));
    fake_.Responder("ConsultarNumeroSessao", "{sessao}|06000|0000|Emitido com sucesso + conteúdo notas.|||");
    gerador_.Consultar(kVenda, 1);
    EXPECT_EQ(gerador_.codigoRet, 6000);
    // The device's 06000 is shown as a number, without its leading zero, then a line break and the
    // message as received.
    EXPECT_EQ(prompt_->texts(), QStringList{QStringLiteral("6000\r\nEmitido com sucesso + conteúdo notas.")});
    const auto chamadas = fake_.Chamadas();
    const auto consulta = std::find_if(chamadas.begin(), chamadas.end(),
                                       [](const std::string& c) { return c.starts_with("ConsultarNumeroSessao|"); });
    ASSERT_NE(consulta, chamadas.end());
    // The session asked about is the call's last argument, so it is matched at the end of the
    // record.
    EXPECT_TRUE(consulta->ends_with("|41")) << *consulta;
    EXPECT_EQ(test::texto(QStringLiteral("select ven_033 || ven_038 from venda where ven_001 = 5")),
              QStringLiteral("41") + QString::fromStdString(kChave));
    EXPECT_TRUE(porta_->jobs.empty());

    // a sale the database does not have is told, and the device is not asked
    fake_.Limpar();
    // No sale 999 is seeded; the call throws before anything is sent, where the known sale above
    // ended in a message.
    EXPECT_THROW(gerador_.Consultar(999, 1), std::runtime_error);
    EXPECT_TRUE(fake_.Chamadas().empty());
}

}  // namespace
}  // namespace qvx::issuing
