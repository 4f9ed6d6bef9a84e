// Sales whose item values are where a second rounding shows: weighed items whose quantity x
// price lands on a half cent, and a free item beside a closing discount of one cent. Issued
// as NFC-e through GerarNFCe to the loopback authority, which recomputes every vProd to the
// cent, and as CF-e through the fake device library, which computes each item as a device
// does; the device's own arithmetic against a request of the old double rounding; a reduced
// ICMS base sent to the device at its effective rate.

#include <gtest/gtest.h>

#include <filesystem>

#include "amostras_cfe.h"
#include "autoridade_teste.h"
#include "nfce_autoridade_fixture.h"
#include "fakesat/fakesat.h"
#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/issuing/const_sat.h"
#include "fiscal/issuing/dados_venda.h"
#include "fiscal/issuing/documento_nfce.h"
#include "fiscal/issuing/gerador_sat.h"
#include "fiscal/issuing/gerar_nfce.h"
#include "fiscal/nfe/regras/regras_negocio.h"
#include "fiscal/nfe/xml/nfe_r.h"
#include "fiscal/printouts/extratos_cfe.h"
#include "fiscal/sat/cfe.h"
#include "platform/environment.h"
#include "shell/db/connection.h"
#include "shell/printing/impressora_pos.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/settings_store.h"
#include "shell/settings/terminal_settings.h"
#include "support/autoridade_nfce.h"
#include "support/dados_negocio.h"
#include "support/fake_danfe.h"
#include "support/fake_printer_port.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"
#include "support/test_pki.h"

namespace qvx::test {
namespace {

Amount v(const char* texto) { return *Amount::parse(texto); }
std::string r(Amount a) { return a.toString(2); }

// One sale line as the sale stores it, and what the document's line must carry.
struct Item {
    int produto;
    const char* quantidade;
    const char* preco;
    const char* desconto;  // the item's own
    const char* total;     // ite_005
    const char* vProd;
    const char* vDesc;     // the item's own discount and its share of the closing's
};
struct Venda {
    const char* nome;
    std::vector<Item> itens;
    const char* desconto;  // the closing's
    const char* total;     // ven_009, paid in cash
};

// 0,998 x 12,49 = 12,46502 and 0,251 x 12,49 = 3,13499: four decimals first and then cents
// gives 12,46 and 3,14. The closing's cent cannot go to the free item, whose net is 0,00.
const std::vector<Venda> kVendas = {
    {"0,998 kg a 12,49", {{5, "0.998", "12.49", "0", "12.47", "12.47", "0.00"}}, "0", "12.47"},
    {"0,251 kg a 12,49 e 0,151 kg a 7,98",
     {{5, "0.251", "12.49", "0", "3.13", "3.13", "0.00"}, {6, "0.151", "7.98", "0", "1.20", "1.20", "0.00"}}, "0",
     "4.33"},
    {"primeiro item grátis e desconto de 0,01 no fechamento",
     {{1, "1", "5.00", "5.00", "0", "5.00", "5.00"}, {1, "1", "5.00", "0", "5.00", "5.00", "0.01"},
      {1, "1", "5.00", "0", "5.00", "5.00", "0.00"}},
     "0.01", "9.99"},
};

// Products 1 (CST 00, 18 %), 5 and 6 weighed, 7 of CST 20 with a third of its base reduced.
void cadastros()
{
    testConnection();
    empresasLimpas();
    execSql(QString::fromStdString(
        "insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'SAO PAULO', '3550308', 26) "
        "  on conflict do nothing;"
        "update empresas set emp_002 = 'EMPRESA TESTE LTDA', emp_003 = 'LOJA TESTE', emp_004 = '" +
        TestPki::instance().cnpj +
        "', emp_005 = '110042490114', emp_006 = '123', cep_002 = '01001000', cep_004 = 'RUA DAS FLORES', emp_007 = '7', "
        "  cep_003 = 'CENTRO', cid_001 = 1, emp_013 = '1133334444', crt_codigo = 3, serie_nfce = 1 where emp_001 = 1;"
        "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN'), (2, 1, 'QUILO', 'KG');"
        "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, "
        "  cst_consumidor, icms, redbasecalcicms, pis_codigo_saida, pis, cof_codigo_saida, cofins) values "
        "  (1, 1, 'X-BURGUER', 1, '21069090', '5102', 0, 0, 18, 0, 1, 1.65, 1, 7.6),"
        "  (5, 1, 'QUEIJO', 2, '04069000', '5102', 0, 0, 18, 0, 49, 0, 49, 0),"
        "  (6, 1, 'PRESUNTO', 2, '16024900', '5102', 0, 0, 12, 0, 49, 0, 49, 0),"
        "  (7, 1, 'OLEO DE SOJA', 1, '15079011', '5102', 0, 20, 18, 33.33, 49, 0, 49, 0);"
        "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1);"));
    RecProj.iEmp = 1;
}

void registraVenda(int id, const Venda& venda)
{
    const QString d = QString::fromLatin1(venda.desconto), total = QString::fromLatin1(venda.total);
    QString sql = QStringLiteral("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_007, ven_008, ven_009) "
                                 "values (%1, 1, 'P', 1, %2, 0, %3);")
                      .arg(id)
                      .arg(d, total);
    int n = 0;
    for (const Item& i : venda.itens)
        sql += QStringLiteral("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, desconto, "
                              "  ite_005, sit_001) values (1, %1, %2, %3, %4, %5, %6, %7, 4);")
                   .arg(id)
                   .arg(++n)
                   .arg(i.produto)
                   .arg(QString::fromLatin1(i.quantidade), QString::fromLatin1(i.preco), QString::fromLatin1(i.desconto),
                        QString::fromLatin1(i.total));
    sql += QStringLiteral("insert into encerravenda (enc_001, emp_001, ven_001, enc_003, enc_006, enc_007) "
                          "values (%1, 1, %1, %2, 0, %3);"
                          "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, id_formapgto, ite_003, "
                          "  troco_dinheiro) values (1, %1, 1, 1, 1, %2, 0);")
               .arg(id)
               .arg(total, d);
    execSql(sql);
}

class DocumentosExatosNFCe : public NFCeNaAutoridade {
protected:
    void cadastraVenda() override { cadastros(); }

    // The project's own rules on the document as the sale fills it (and the component gives it
    // its key), before any writer or reader could drop a field: empty when it breaks none.
    std::string regrasDoDocumentoPreenchido(int id)
    {
        const issuing::DadosVenda dados = issuing::ObterDadosVenda(db::mainConnection(), id, 1);
        issuing::IdentificacaoNFCe ident;
        ident.numero = 500 + id;
        ident.serie = 1;
        ident.cNF = GerarCodigoDFe(ident.numero);
        ident.emissao = EncodeDateTime(2026, 1, 31, 12, 0, 0);
        nfe->NotasFiscais().Clear();
        NotaFiscal& nota = nfe->NotasFiscais().Add();
        issuing::PreencheNFCe(nota.NFe(), dados.cabecalho, issuing::CalculaVenda(dados), ident);
        nota.GerarXML();
        std::string erros;
        ValidarRegrasdeNegocios(nota.NFe(), {nota.NFe().Ide.cUF, nota.NFe().Ide.tpAmb, nota.NFe().Ide.tpEmis}, erros);
        nfe->NotasFiscais().Clear();
        return erros;
    }

};

TEST_F(DocumentosExatosNFCe, EachItemIsQuantityTimesPriceToTheCentAndCarriesOnlyTheDiscountsGiven)
{
    int id = 20;
    for (const Venda& venda : kVendas) {
        SCOPED_TRACE(venda.nome);
        registraVenda(++id, venda);
        EXPECT_EQ(regrasDoDocumentoPreenchido(id), "");
        issuing::GerarNFCe gerador;
        ASSERT_TRUE(gerador.Autorizar(id, 1, false)) << gerador.mensagem.toStdString();
        ASSERT_FALSE(autoridade.julgamentos().empty());
        EXPECT_EQ(autoridade.julgamentos().back().cStat, 100) << autoridade.julgamentos().back().xMotivo;

        const TNFe nfe = documento(id);
        ASSERT_EQ(nfe.Det.Count(), static_cast<int>(venda.itens.size()));
        for (int i = 0; i < nfe.Det.Count(); ++i) {
            SCOPED_TRACE("item " + std::to_string(i + 1));
            const TProd& p = nfe.Det[i].Prod;
            EXPECT_EQ(r(p.vProd), venda.itens[i].vProd);
            EXPECT_EQ(r(p.vDesc), venda.itens[i].vDesc);
            EXPECT_EQ(r(p.vOutro), "0.00");
            EXPECT_LE(p.vDesc, p.vProd);
        }
        EXPECT_EQ(r(nfe.Total.ICMSTot.vNF), venda.total);
        EXPECT_EQ(r(nfe.Total.ICMSTot.vDesc), r(v(venda.desconto) + v(venda.itens[0].desconto)));
    }
}

// No tolerance: an item whose vProd is a cent from its quantity x price is refused.
TEST_F(DocumentosExatosNFCe, TheAuthorityRefusesAnItemValueOneCentOff)
{
    NotaFiscal& nota = adicionarNFCe(7);
    nota.NFe().Emit.IE = "110042490114";
    const TDateTime emissao = nota.NFe().Ide.dEmi;
    RelogioDFe::definir([emissao] { return emissao; });
    TProd& p = nota.NFe().Det[0].Prod;
    p.vProd = p.vProd + v("0.01");
    nfe->NotasFiscais().Assinar();
    falhaDe([&] { nfe->Enviar("1", false, true, false); });
    ASSERT_FALSE(autoridade.julgamentos().empty());
    EXPECT_EQ(autoridade.julgamentos().back().cStat, 629);
    EXPECT_EQ(autoridade.julgamentos().back().xMotivo,
              "Rejeição: Valor do Produto difere do produto Valor Unitário de Comercialização e Quantidade Comercial "
              "[nItem:1]");
}

class DocumentosExatosCFe : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment::setClock([] { return QDateTime(QDate(2024, 1, 15), QTime(14, 30)); });
        {
            settings::SettingsStore store(settings::caminhoConfiguracaoTerminal());
            store.setText(QStringLiteral("EDCAMINHODLLSAT"), QString::fromStdString(CaminhoFakeSat()));
            store.setText(QStringLiteral("EDSATCODATIVACAO"), QStringLiteral("12345678"));
            store.setText(QStringLiteral("EDASSSWH"), QString::fromLatin1(kSignAC));
            store.setText(QStringLiteral("EDSWHCNPJ"), QStringLiteral("16716114000172"));
            store.setNumber(QStringLiteral("RGTIPOSISSAT"), 0);
            store.setNumber(QStringLiteral("CXMODOIMPCAIXA"), 1);
            store.save();
        }
        const_sat::iniciarModulo();
        const_sat::lerDadosConfig();
        const_sat::NUM_SERIE_EQUIP.clear();
        issuing::InstalaExtratosCFe([] { return std::make_unique<printouts::ExtratosCFeImpressos>(); });
        PerfilImpressora perfil;
        perfil.MODELO = 1;
        perfil.PORTA = QStringLiteral("COM1");
        perfil.COLUNAS = 48;
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), perfil);
        QvxPosPrinter1().Desativar();
        porta_ = useFakePort(QvxPosPrinter1());
        fake_.Gerar("ConsultarStatusOperacional", [](const std::string&) { return StatusOperacionalSat(); });
        fake_.Gerar("EnviarDadosVenda", [this](const std::string& c) {
            resposta_ = VendaCompletadaPeloSat(c, RTRegimeNormal, "");
            return resposta_;
        });
        cadastros();
    }
    void TearDown() override
    {
        QvxPosPrinter1().Desativar();
        environment::resetClock();
        issuing::InstalaExtratosCFe({});
    }

    // The CF-e of a device's reply.
    static cfe::TCFe emitido(const std::string& resposta)
    {
        std::vector<std::string> campos;
        std::size_t inicio = 0;
        for (std::size_t fim; (fim = resposta.find('|', inicio)) != std::string::npos; inicio = fim + 1)
            campos.push_back(resposta.substr(inicio, fim - inicio));
        std::string xml;
        EXPECT_TRUE(campos.size() > 6 && DecodeBase64(campos.at(6), xml)) << resposta;
        cfe::TCFe cfe;
        cfe.SetXMLString(xml);
        return cfe;
    }

    TempTerminal terminal_;
    PromptScope prompt_;
    FakeSat fake_;
    std::shared_ptr<FakePrinterLog> porta_;
    std::string resposta_;
};

TEST_F(DocumentosExatosCFe, TheDevicesTotalIsTheSalesTotal)
{
    int id = 40;
    for (const Venda& venda : kVendas) {
        SCOPED_TRACE(venda.nome);
        registraVenda(++id, venda);
        issuing::GerarCFe gerador;
        ASSERT_TRUE(gerador.Autorizar(id, 1)) << gerador.codigoRet << " " << gerador.mensagem.toStdString();
        const cfe::TCFe cfe = emitido(resposta_);
        EXPECT_EQ(r(cfe.Total.vCFe), venda.total);
        for (int i = 0; i < cfe.Det.Count(); ++i)
            EXPECT_EQ(r(cfe.Det[i].Prod.vProd), venda.itens[i].vProd) << "item " << i + 1;
    }
}

// The request as the old double rounding built it for 0,251 kg x 12,49 (3,1350 and then 3,14,
// less the cent the sale never gave): the device computes 3,13 and takes the cent off again.
TEST_F(DocumentosExatosCFe, ARequestOfTheOldDoubleRoundingGivesACFeBelowTheSale)
{
    const auto pedido = [](const char* descontoItem1) {
        cfe::TCFe venda;
        VendaDinheiro007(venda);
        venda.Det.Clear();
        for (const auto& [q, preco, desconto] : {std::tuple{"0.251", 12.49, descontoItem1}, std::tuple{"0.151", 7.98, "0"}}) {
            cfe::TDetCollectionItem& det = venda.Det.New();
            det.nItem = venda.Det.Count();
            det.Prod.cProd = "5";
            det.Prod.xProd = "QUEIJO";
            det.Prod.NCM = "04069000";
            det.Prod.CFOP = "5102";
            det.Prod.uCom = "KG";
            det.Prod.qCom = v(q);
            det.Prod.vUnCom = preco;
            det.Prod.vDesc = v(desconto);
            det.Imposto.ICMS.CSOSN = csosn102;
            det.Imposto.PIS.CST = pis49;
            det.Imposto.COFINS.CST = cof49;
        }
        venda.Pagto[0].vMP = v("4.33");
        return "EnviarDadosVenda|1|12345678|" + venda.GerarXML(true);
    };
    EXPECT_EQ(r(emitido(VendaCompletadaPeloSat(pedido("0.01"), RTRegimeNormal, "")).Total.vCFe), "4.32");
    EXPECT_EQ(r(emitido(VendaCompletadaPeloSat(pedido("0"), RTRegimeNormal, "")).Total.vCFe), "4.33");
}

// The CF-e has no base reduction: 18 % on two thirds of the base goes as 12 % of the item.
TEST_F(DocumentosExatosCFe, AReducedBaseIsSentAtItsEffectiveRate)
{
    registraVenda(60, {"óleo", {{7, "1", "10.00", "0", "10.00", "10.00", "0.00"}}, "0", "10.00"});
    issuing::GerarCFe gerador;
    ASSERT_TRUE(gerador.Autorizar(60, 1)) << gerador.codigoRet << " " << gerador.mensagem.toStdString();
    const cfe::TCFe cfe = emitido(resposta_);
    const cfe::TICMS& icms = cfe.Det[0].Imposto.ICMS;
    EXPECT_EQ(icms.CST, cst20);
    EXPECT_EQ(r(icms.pICMS), "12.00");
    EXPECT_EQ(r(icms.vICMS), "1.20");
    EXPECT_EQ(texto(QStringLiteral("select icms_perc::numeric(5, 2) from vendaitem where ven_001 = 60")),
              QStringLiteral("12.00"));
}

}  // namespace
}  // namespace qvx::test
