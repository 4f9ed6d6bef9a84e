// The cashier's day as the program runs it, on the demo data: the program's own start-up
// wiring, its main window on a database of its own, the ribbon's commands and the screens
// they open, the keys typed into them, their dialogs answered from a script, and the
// receipt printer on a file. The rows the day leaves are checked once, in one snapshot, and
// a second day on a fresh database must leave the same.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTableView>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <filesystem>
#include <optional>
#include <regex>
#include <unistd.h>

#include "app/telas.h"
#include "fiscal/core/component/mensagem_dfe.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/issuing/ambiente_fiscal.h"
#include "amostras_cfe.h"
#include "fakesat/fakesat.h"
#include "fiscal/issuing/const_sat.h"
#include "fiscal/issuing/frm_cons_venda_sat.h"
#include "fiscal/issuing/gerar_nfce.h"
#include "platform/brformat.h"
#include "platform/environment.h"
#include "sales/caixa/frm_caixa_abertura_fechamento.h"
#include "sales/fechamento/frm_pdv_fechamento.h"
#include "sales/pdv/frm_pdv.h"
#include "sales/reimpressao/frm_reimpressao_cupom.h"
#include "sales/seletores/frm_chama_fiscal.h"
#include "shell/login/frm_login.h"
#include "shell/forms/grade_model.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/mainwindow/menu_services.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/printing/locais_impressao.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/settings_store.h"
#include "shell/settings/terminal_settings.h"
#include "shell/startup/arquivo_servidor.h"
#include "shell/startup/parametros_banco.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/frm_memo.h"
#include "shell/users/senha_hash.h"
#include "support/impressoes_ao_lado.h"
#include "support/scripted_modal.h"
#include "support/autoridade_nfce.h"
#include "support/sefaz_test_server.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"
#include "support/test_pki.h"
#include "support/schemas_oficiais.h"

namespace qvx {
namespace {

const QString kDinheiro = QStringLiteral("DINHEIRO");
const QString kCredito = QStringLiteral("CARTÃO DE CRÉDITO");

QString s(const char* texto) { return QString::fromUtf8(texto); }

db::ConnectionSettings noBanco(const QString& nome)
{
    db::ConnectionSettings p = test::testDatabaseSettings();
    p.database = nome;
    return p;
}

std::string trecho(const std::string& texto, const char* padrao)
{
    std::smatch m;
    return std::regex_search(texto, m, std::regex(padrao)) ? m[1].str() : std::string();
}

std::string pastaSchemas() { return test::pastaSchemasSeHouver(); }

// A copy of the test template with the demo data of the run command, a cashier and a
// manager; dropped with the object.
class BancoDemo {
public:
    explicit BancoDemo(const QString& nome) : parametros_(noBanco(nome))
    {
        db::Connection admin;
        admin.open(noBanco(QStringLiteral("postgres")));
        admin.exec(QStringLiteral("drop database if exists %1").arg(nome));
        admin.exec(QStringLiteral("create database %1 template %2")
                       .arg(nome, QString::fromLocal8Bit(qgetenv("QVX_TEST_TEMPLATE"))));
        db::Connection banco;
        banco.open(parametros_);
        const QDir demo(QStringLiteral(QVX_SOURCE_DIR "/db/demo"));
        for (const QString& arquivo : demo.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
            banco.execScript(QString::fromUtf8(test::readFile(demo.filePath(arquivo))));
        // what an installation sets to issue: the fiscal mode (NFC-e or the SAT's CF-e, the
        // cashier chooses at each closing) and the state registration
        banco.execScript(QStringLiteral("update empresas set cupom_nota_fiscal = 2, emp_005 = '110042490114' "
                                        "where emp_001 = 1"));
        banco.exec(QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, b_acesso_venda_pdv, "
                                  "  b_acesso_abertura_caixa, b_acesso_mov_caixa, b_acesso_caixa) "
                                  "values (7, 'ANA CAIXA', 'ANA', :ana, true, true, true, true)"),
                   {{QStringLiteral("ana"), geraHashSenha(QStringLiteral("ana-123"), 1000)}});
        banco.exec(QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, b_cancelamento_pdv) "
                                  "values (8, 'BRUNO GERENTE', 'BRUNO', :bruno, true)"),
                   {{QStringLiteral("bruno"), geraHashSenha(QStringLiteral("bruno-456"), 1000)}});
    }
    ~BancoDemo()
    {
        try {
            db::Connection admin;
            admin.open(noBanco(QStringLiteral("postgres")));
            admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(parametros_.database));
        } catch (const std::exception&) {
            // the cluster is thrown away with the run anyway
        }
    }
    BancoDemo(const BancoDemo&) = delete;
    BancoDemo& operator=(const BancoDemo&) = delete;

    const db::ConnectionSettings& parametros() const { return parametros_; }

private:
    db::ConnectionSettings parametros_;
};

// The manager's name and password in the identification dialog.
void autorizaGerente(test::ModalScope& modal)
{
    modal.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
        c.edUsuario->setText(QStringLiteral("BRUNO"));
        c.edSenha->setText(QStringLiteral("bruno-456"));
        c.btConfirmaClick();
    });
}

void identificaCaixa(test::ModalScope& modal)
{
    modal.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
        c.edUsuario->setText(QStringLiteral("ANA"));
        c.edSenha->setText(QStringLiteral("ana-123"));
        c.btConfirmaClick();
    });
}

// A terminal of its own pointed at the database, its receipt printer on a file; the main
// window through its start-up, with the login typed as the cashier.
class Terminal {
public:
    explicit Terminal(const BancoDemo& banco) : porta_(terminal_.path(QStringLiteral("impressora-caixa.prn")))
    {
        environment::setComputerName(QString::fromLatin1("CAIXA01"));
        issuing::instalaAmbienteFiscal();
        emiteNFCe();
        usaSat();
        gravarParametrosBanco(banco.parametros());
        ArquivoServidor servidor;
        servidor.abrir();
        servidor.setServidor(banco.parametros().host);
        servidor.gravar();

        const QString cfg = settings::caminhoConfiguracaoTerminal();
        // the demo's scale labels: "2", the product code in five digits, the weight in grams
        GravaIntegerConfig(QStringLiteral("EDBALANCALARGURACODIGOBARRAS"), 13, cfg);
        GravaIntegerConfig(QStringLiteral("EDBALANCACODIGOBARRASDIGITOINICIAL"), 2, cfg);
        GravaIntegerConfig(QStringLiteral("EDBALANCALARGURACODIGOPRODUTO"), 5, cfg);
        // the cash desk prints on its receipt printer, and so does the sale closing
        GravaStringConfig(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("CAIXA"), cfg);
        GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 1, cfg);
        GravaBooelanConfig(QStringLiteral("PRE_FECHAMENTOPDVCKIMPCUPOM"), true, cfg);
        // two copies asked at each closing: the DANFCe and the receipt's ESC/POS copy
        GravaBooelanConfig(QStringLiteral("CKIMPRIMIRVARIASVIASCUPOMPDV"), true, cfg);
        PerfilImpressora perfil;
        perfil.MODELO = 1;  // ESC/POS
        perfil.PORTA = porta_;
        perfil.COLUNAS = 48;
        perfil.PAGINADECODIGO = 2;
        perfil.TRADUZIRTAGS = true;
        GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), perfil);

        RecProj = Projeto{};
        modal_.answerAs<TfrmLogin>([](TfrmLogin& login) {
            QTest::keyClicks(login.edUsuario, QStringLiteral("ANA"));
            QTest::keyClicks(login.edSenha, QStringLiteral("ana-123"));
            QTest::keyClick(login.edSenha, Qt::Key_Return);
        });
        menu_ = std::make_unique<TfrmMenu>();
        EXPECT_TRUE(menu_->FormCreate());
        EXPECT_TRUE(menu_->FormShow());
    }
    ~Terminal()
    {
        menu_.reset();
        environment::resetComputerName();
    }

    // The terminal's NFC-e settings of a real installation, on the test PKI's certificate (the
    // demo company's CNPJ), the state's homologation services at the loopback authority and
    // the official schemas in the program's folder.
    void emiteNFCe()
    {
        const test::TestPki& pki = test::TestPki::instance();
        const QString cfg = settings::caminhoConfiguracaoTerminal();
        const auto texto = [&cfg](const char* chave, const std::string& valor) {
            GravaStringConfig(QLatin1String(chave), QString::fromStdString(valor), cfg);
        };
        texto("EDNFCECAMINHOCERTIFICADO", pki.clienteP12);
        texto("EDNFCESENHACERTIFICADO", pki.senha);
        texto("CBNFCEUF", "SP");
        texto("EDNFCEIDTOKEN", "1");
        texto("EDNFCETOKEN", test::kCSCAutoridade);  // the CSC the loopback authority holds
        texto("NFCE_ARQUIVO_CA", pki.caPem);
        GravaIntegerConfig(QStringLiteral("RGNFCETIPOAMB"), 1, cfg);
        GravaBooelanConfig(QStringLiteral("CKNFCESUGERIRCONTINGENCIA"), true, cfg);
        const std::filesystem::path base = terminal_.base().toStdString();
        std::filesystem::create_directories(base / "NFCe");
        test::ligaPastaSchemas(base / "NFCe" / "Schemas", pastaSchemas());
        autoridadeForaDoAr(false);
    }

    // The authority unreachable (its address refuses every connection) or back.
    void autoridadeForaDoAr(bool fora)
    {
        test::writeFile(terminal_.path(QStringLiteral("QvxNFeServicos.ini")),
                        QByteArray::fromStdString(test::TabelaDeServicosNFCeSP(fora ? "https://127.0.0.1:1/ws" : autoridade_.url())));
    }

    // The terminal's SAT, the fake device library of the tests, with its settings as the
    // settings form saves them and read again by the SAT module.
    void usaSat()
    {
        // the device's clock is the terminal's
        sat_.Gerar("ConsultarStatusOperacional", [](const std::string&) {
            return test::StatusOperacionalSat(environment::now().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString());
        });
        sat_.Gerar("EnviarDadosVenda",
                   [](const std::string& c) { return test::VendaCompletadaPeloSat(c, RTSimplesNacional, "4.99"); });
        settings::SettingsStore store(settings::caminhoConfiguracaoTerminal());
        store.setLogical(QStringLiteral("CKUTILIZASAT"), true);
        store.setNumber(QStringLiteral("RGTIPOSISSAT"), 0);
        store.setText(QStringLiteral("EDCAMINHODLLSAT"), QString::fromStdString(test::CaminhoFakeSat()));
        store.setText(QStringLiteral("EDSATCODATIVACAO"), QStringLiteral("12345678"));
        store.setText(QStringLiteral("EDASSSWH"), QString::fromLatin1(test::kSignAC));
        store.setText(QStringLiteral("EDSWHCNPJ"), QStringLiteral("16716114000172"));
        store.save();
        const_sat::lerDadosConfig();
    }

    TfrmMenu& menu() { return *menu_; }
    test::AutoridadeNFCe& autoridade() { return autoridade_; }
    QString caminho(const QString& relativo) const { return terminal_.path(relativo); }
    test::ScriptedPrompt& prompt() { return *prompt_; }
    test::ModalScope& modal() { return modal_; }
    // The messages shown since the last call, one a line.
    std::string mensagens()
    {
        const QStringList t = prompt_->texts();
        prompt_->clear();
        return t.join(QLatin1Char('\n')).toStdString();
    }
    qsizetype impressos() const { return impresso().size(); }
    // What reached the printer from byte `inicio` on.
    QByteArray impressoDesde(qsizetype inicio) const { return impresso().mid(inicio); }

    // Presses the ribbon's command of that caption; false when it is not on the ribbon.
    bool aciona(const QString& caption)
    {
        for (QToolButton* b : menu_->dxRibbon1->findChildren<QToolButton*>())
            if (b->text().simplified() == caption && !b->isHidden()) {  // a caption may stand on two lines
                b->click();
                return true;
            }
        ADD_FAILURE() << "no ribbon command " << caption.toStdString();
        return false;
    }

private:
    // Once what was handed to the printing beside the window was sent.
    QByteArray impresso() const
    {
        EXPECT_TRUE(AguardaImpressoesAoLado());
        return QFile::exists(porta_) ? test::readFile(porta_) : QByteArray();
    }

    test::TempTerminal terminal_;
    test::AutoridadeNFCe autoridade_;
    test::FakeSat sat_;
    test::PromptScope prompt_;
    test::ModalScope modal_;
    QString porta_;
    std::unique_ptr<TfrmMenu> menu_;
};

// Types a code into the point of sale's field and presses Enter, as a scanner does.
void escaneia(pdv::TfrmPDV& pdv, const QString& codigo)
{
    pdv.edCodigo->setFocus();
    QTest::keyClicks(pdv.edCodigo, codigo);
    QTest::keyClick(pdv.edCodigo, Qt::Key_Return);
}

// The document the cashier picks in the closing's chooser.
void escolhe(test::ModalScope& modal, QToolButton* TfrmChamaFiscal::*painel)
{
    modal.answerAs<TfrmChamaFiscal>([painel](TfrmChamaFiscal& c) { (c.*painel)->click(); });
}

void pagamento(fechamento::TfrmPDVFechamento& f, int linha, const QString& forma, double valor)
{
    f.cbFormaPag[linha]->setCurrentIndex(f.cbFormaPag[linha]->findText(forma));
    f.edValorPag[linha]->setValue(valor);
}

QString texto(const QString& sql)
{
    const db::Result r = db::mainConnection().exec(sql);
    return r.rowCount() ? r.value(0, 0).toString() : QString();
}

// Every row the day is expected to leave, without the moments it happened at.
QString retrato()
{
    const QStringList consultas{
        s("select 'caixa', id_caixa, valor_inicial, id_usuario, id_situacao, terminal, valor_total, "
          "  valor_informado_dinheiro, valor_informado_cartao, valor_informado_outros, id_usuario_fechamento, "
          "  valor_total = fn_saldo_caixa(id_caixa, id_empresa) from caixa order by id_caixa"),
        s("select 'caixaitem', id_caixa, item, tipo_movimento, valor, id_formapgto, id_venda, item_encerravenda, "
          "  classificacao from caixaitem order by id_caixa, item"),
        s("select 'venda', ven_001, ven_024, sit_001, ven_009, numero_cupom, tipofiscal, usu_001_1, terminal_abertura "
          "from venda order by ven_001"),
        s("select 'vendaitem', ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, ite_012 "
          "from vendaitem order by ven_001, ite_001"),
        s("select 'encerravenda', e.ven_001, e.enc_003, e.sit_001, i.ite_001, i.id_formapgto, i.ite_003, "
          "  i.troco_dinheiro from encerravenda e join encerravendaitem i using (enc_001, emp_001) "
          "order by e.ven_001, i.ite_001"),
        s("select 'nfce', id_venda, serie, numero, length(chave), tp_emis, estado, gravada from nfce_emissao "
          "order by id_venda"),
        s("select 'estoque', id_material, quantidade from setor_estoque_material order by id_material"),
        s("select 'movimento', id_material, quantidade, tipo_movimento, id_venda, id_vendaitem, id_setor "
          "from movimentoestoque order by id_venda, id_vendaitem, id_movimento"),
    };
    QStringList linhas;
    for (const QString& sql : consultas) {
        const db::Result r = db::mainConnection().exec(sql);
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList campos;
            for (int c = 0; c < r.columnCount(); ++c)
                campos << r.value(i, c).toString();
            linhas << campos.join(QLatin1Char('|'));
        }
    }
    return linhas.join(QLatin1Char('\n'));
}

// 1. The cashier opens the cash register with 100,00 from the ribbon.
void abreCaixa(Terminal& t)
{
    identificaCaixa(t.modal());
    t.modal().answerAs<caixa::TfrmCaixaAberturaFechamento>([](caixa::TfrmCaixaAberturaFechamento& f) {
        f.edValorDinheiro->setValue(100);
        f.btConfirmaClick();
    });
    const qsizetype antes = t.impressos();
    t.aciona(QStringLiteral("Abertura de caixa"));
    EXPECT_EQ(t.mensagens(), "");
    EXPECT_GT(RecProj.iIDCaixa, 0);
    EXPECT_TRUE(t.impressoDesde(antes).contains("ABERTURA DE CAIXA"));
}

// The program's checks stand aside: the independent tools read what the sale left.
std::string recusa(const std::vector<std::string>& comando)
{
    std::string saida;
    return test::runProgram(comando, &saida, {"OPENSSL_CONF=/dev/null"}) == 0 ? std::string() : saida;
}

// The sale's NFC-e: authorised, its processed form valid and its signature sound, and the
// DANFCe's QR code, as printed, the document's own.
void confereNFCe(Terminal& t, int venda)
{
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', tipofiscal, length(ven_038), estado, tp_emis) "
                                   "from venda v join nfce_emissao e on e.id_venda = v.ven_001 "
                                   "and e.id_empresa = v.emp_001 where v.ven_001 = %1").arg(venda)),
              QStringLiteral("NFCE|44|autorizada|1"));
    const QString chave = texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(venda));
    const QString mes = texto(QStringLiteral("select to_char(ven_037, 'YYYYMM') from venda where ven_001 = %1").arg(venda));
    const std::string arquivo =
        t.caminho(QStringLiteral("NFCe/NFCeVenda/%1/%2-nfe.xml").arg(mes, chave)).toStdString();
    const std::string xml = test::readFile(QString::fromStdString(arquivo)).toStdString();
    ASSERT_NE(xml.find("<nfeProc"), std::string::npos) << arquivo;
    EXPECT_NE(xml.find("<cStat>100</cStat>"), std::string::npos);
    EXPECT_EQ(recusa({"xmllint", "--noout", "--nonet", "--schema", pastaSchemas() + "/procNFe_v4.00.xsd", arquivo}), "");
    EXPECT_EQ(recusa({"xmlsec1", "--verify", "--trusted-pem", test::TestPki::instance().caPem, "--id-attr:Id",
                      "http://www.portalfiscal.inf.br/nfe:infNFe", arquivo}),
              "");

    const QString pdf = t.caminho(QStringLiteral("danfce.pdf"));
    issuing::GerarNFCe danfce;
    ASSERT_TRUE(danfce.Imprimir(venda, 1, true, pdf)) << danfce.mensagem.toStdString();
    const std::string imagem = t.caminho(QStringLiteral("danfce")).toStdString();
    ASSERT_EQ(recusa({"pdftoppm", "-r", "200", "-png", "-singlefile", pdf.toStdString(), imagem}), "");
    std::string lido;  // zbarimg's own complaints about the machine come first
    EXPECT_EQ(test::runProgram({"zbarimg", "-q", "--raw", imagem + ".png"}, &lido), 0);
    const std::string qrCode = trecho(xml, "<qrCode>(?:<!\\[CDATA\\[)?([^<\\]]+)");
    EXPECT_FALSE(qrCode.empty());
    EXPECT_TRUE(lido.ends_with("\n" + qrCode + "\n") || lido == qrCode + "\n") << lido;
}

// 2. On the point of sale three products come in (one as "2*code", one by its scale
// label), one is removed, and the sale closes with card and cash, the cash giving change.
void vendeNoPdv(Terminal& t)
{
    t.modal().answerAs<pdv::TfrmPDV>([&t](pdv::TfrmPDV& pdv) {
        pdv.show();
        escaneia(pdv, QStringLiteral("7891000000038"));     // café 18,90
        escaneia(pdv, QStringLiteral("2*7891000000021"));   // 2 biscoitos 4,99
        escaneia(pdv, QStringLiteral("2020010004506"));     // 0,450 kg of code 2001 at 49,90
        escaneia(pdv, QStringLiteral("7891000000045"));     // chocolate 6,75, removed below
        EXPECT_EQ(pdv.qrVendaItem->rowCount(), 4);
        EXPECT_EQ(t.mensagens(), "");

        pdv.grItens->setCurrentIndex(pdv.qrVendaItem->index(3, 0));
        t.prompt().answer(PromptAnswer::Sim);
        pdv.acCancelaItem->trigger();
        EXPECT_EQ(t.mensagens(), "Confirma a exclusão do item?");
        EXPECT_EQ(pdv.qrVendaItem->rowCount(), 3);
        EXPECT_EQ(pdv.lbTotalVenda->text(), s("R$ 51,34"));  // 18,90 + 9,98 + 22,46

        t.modal().answerAs<fechamento::TfrmPDVFechamento>([&t](fechamento::TfrmPDVFechamento& f) {
            pagamento(f, 0, kCredito, 30);
            pagamento(f, 1, kDinheiro, 50);
            t.prompt().type(QStringLiteral("2"));
            escolhe(t.modal(), &TfrmChamaFiscal::imgNFCe);
            f.Confirma();
            EXPECT_EQ(t.mensagens(), "Número de vias:");
        });
        const qsizetype antes = t.impressos();
        const int venda = pdv.id_venda();
        pdv.acFechamento->trigger();
        EXPECT_EQ(pdv.id_venda(), 0);
        confereNFCe(t, venda);
        const QByteArray cupom = t.impressoDesde(antes);
        EXPECT_TRUE(cupom.contains("TORRADO"));
        EXPECT_TRUE(cupom.contains("TROCO              28,66"));
        pdv.reject();
    });
    t.aciona(QStringLiteral("PDV"));
    EXPECT_EQ(t.mensagens(), "");
}

// 3. With the authority unreachable the next sale is not issued offline, which São Paulo's
// authority refuses at every resend (712): the cashier is told the sale waits, and once the
// authority is back the same closing is confirmed again and its NFC-e authorised.
void vendeSemAutoridade(Terminal& t)
{
    t.autoridadeForaDoAr(true);
    t.modal().answerAs<pdv::TfrmPDV>([&t](pdv::TfrmPDV& pdv) {
        pdv.show();
        escaneia(pdv, QStringLiteral("7891000000014"));  // água 3,50
        const int venda = pdv.id_venda();
        t.modal().answerAs<fechamento::TfrmPDVFechamento>([&t](fechamento::TfrmPDVFechamento& f) {
            pagamento(f, 0, kDinheiro, 10);
            t.prompt().type(QStringLiteral("2"));
            escolhe(t.modal(), &TfrmChamaFiscal::imgNFCe);
            f.Confirma();
            const std::string mensagens = t.mensagens();
            EXPECT_TRUE(mensagens.starts_with("Número de vias:\nA NFC-e desta venda não foi autorizada e a SEFAZ do "
                                              "estado da empresa não admite NFC-e em contingência off-line"))
                << mensagens;
            EXPECT_NE(mensagens.find("Não foi possível conectar ao servidor"), std::string::npos) << mensagens;
            EXPECT_EQ(mensagens.find("Emitir em contingência?"), std::string::npos) << mensagens;
            t.autoridadeForaDoAr(false);
            f.Confirma();
        });
        pdv.acFechamento->trigger();
        EXPECT_EQ(pdv.id_venda(), 0);
        EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', tp_emis, estado) from nfce_emissao where id_venda = %1")
                            .arg(venda)),
                  QStringLiteral("1|autorizada"));
        pdv.reject();
    });
    t.aciona(QStringLiteral("PDV"));
    EXPECT_EQ(t.mensagens(), "");
    EXPECT_EQ(t.autoridade().recebidas().size(), 2u);  // the first sale's and this one's
}

// 4. The cashier picks the SAT for the next sale: its CF-e is issued by the device and its
// extract printed on the receipt printer.
void vendeComSat(Terminal& t)
{
    int venda = 0;
    t.modal().answerAs<pdv::TfrmPDV>([&t, &venda](pdv::TfrmPDV& pdv) {
        pdv.show();
        escaneia(pdv, QStringLiteral("7891000000021"));  // biscoito 4,99
        venda = pdv.id_venda();
        t.modal().answerAs<fechamento::TfrmPDVFechamento>([&t](fechamento::TfrmPDVFechamento& f) {
            pagamento(f, 0, kDinheiro, 5);
            t.prompt().type(QStringLiteral("2"));
            escolhe(t.modal(), &TfrmChamaFiscal::imgSAT);
            f.Confirma();
        });
        const qsizetype antes = t.impressos();
        pdv.acFechamento->trigger();
        EXPECT_EQ(pdv.id_venda(), 0);
        const QByteArray impresso = t.impressoDesde(antes);
        EXPECT_TRUE(impresso.contains("SAT")) << impresso.toStdString();
        EXPECT_TRUE(impresso.contains("BISCOITO RECHEADO"));
        pdv.reject();
    });
    t.aciona(QStringLiteral("PDV"));
    EXPECT_EQ(t.mensagens(), "Número de vias:");
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', tipofiscal, ven_038, numero_cupom) from venda "
                                   "where ven_001 = %1").arg(venda)),
              QStringLiteral("SAT|%1|77").arg(QString::fromLatin1(test::kChave1)));
}

// Cancels `venda` from "Cancelar cupom" with the manager's password and `justificativa`.
void cancelaPeloCupom(Terminal& t, int venda, const QString& justificativa)
{
    t.modal().answerAs<reimpressao::TfrmReimpressaoCupom>([&t, venda,
                                                           justificativa](reimpressao::TfrmReimpressaoCupom& f) {
        f.show();
        int linha = -1;
        for (int i = 0; i < f.qrVendas->rowCount(); ++i)
            if (f.qrVendas->valor(i, f.qrVendas->columnIndex(QStringLiteral("id_venda"))).toInt() == venda)
                linha = i;
        ASSERT_GE(linha, 0) << "sale not listed";
        f.grVendas->setCurrentIndex(f.qrVendas->index(linha, 0));
        autorizaGerente(t.modal());
        t.modal().answerAs<TfrmMemo>([justificativa](TfrmMemo& m) {
            m.mmJustificativa->setPlainText(justificativa);
            m.btConfirmaClick();
        });
        f.CancelarVenda();
        f.reject();
    });
    t.aciona(QStringLiteral("Cancelar cupom"));
}

// 5. A sale closed without a fiscal document is cancelled from "Cancelar cupom": the
// manager's password and a justification; its stock and cash are reversed.
void cancelaCupom(Terminal& t)
{
    int venda = 0;
    t.modal().answerAs<pdv::TfrmPDV>([&t, &venda](pdv::TfrmPDV& pdv) {
        pdv.show();
        escaneia(pdv, QStringLiteral("7891000000038"));  // café 18,90
        venda = pdv.id_venda();
        t.modal().answerAs<fechamento::TfrmPDVFechamento>([&t](fechamento::TfrmPDVFechamento& f) {
            pagamento(f, 0, kDinheiro, 20);
            t.prompt().type(QStringLiteral("1"));
            escolhe(t.modal(), &TfrmChamaFiscal::imgNaoFiscal);
            f.Confirma();
        });
        pdv.acFechamento->trigger();
        EXPECT_EQ(pdv.id_venda(), 0);
        pdv.reject();
    });
    t.aciona(QStringLiteral("PDV"));
    EXPECT_EQ(t.mensagens(), "Número de vias:");

    cancelaPeloCupom(t, venda, QStringLiteral("CLIENTE DESISTIU"));
    EXPECT_EQ(t.mensagens(), "Venda cancelada com sucesso!");
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', sit_001, usu_001_2, ven_027) from venda where ven_001 = %1")
                        .arg(venda)),
              QStringLiteral("2|8|CLIENTE DESISTIU"));
    EXPECT_EQ(texto(QStringLiteral("select sum(case when tipo_movimento = 'E' then quantidade else -quantidade end) "
                                   "from movimentoestoque where id_venda = %1").arg(venda)),
              QStringLiteral("0"));
    EXPECT_EQ(texto(QStringLiteral("select sum(case when tipo_movimento = 'E' then valor else -valor end) "
                                   "from caixaitem where id_venda = %1").arg(venda)),
              QStringLiteral("0"));
}

// 5. A sale authorised online is cancelled from "Cancelar cupom", which reverses its stock
// and cash, and its NFC-e then from the fiscal sales console ("Notas Emitidas"): the
// manager's password and a justification; the authority registers the cancellation (135).
void cancelaNoConsole(Terminal& t)
{
    int venda = 0;
    t.modal().answerAs<pdv::TfrmPDV>([&t, &venda](pdv::TfrmPDV& pdv) {
        pdv.show();
        escaneia(pdv, QStringLiteral("7891000000045"));  // chocolate 6,75
        venda = pdv.id_venda();
        t.modal().answerAs<fechamento::TfrmPDVFechamento>([&t](fechamento::TfrmPDVFechamento& f) {
            pagamento(f, 0, kDinheiro, 10);
            t.prompt().type(QStringLiteral("2"));
            escolhe(t.modal(), &TfrmChamaFiscal::imgNFCe);
            f.Confirma();
        });
        pdv.acFechamento->trigger();
        EXPECT_EQ(pdv.id_venda(), 0);
        pdv.reject();
    });
    t.aciona(QStringLiteral("PDV"));
    EXPECT_EQ(t.mensagens(), "Número de vias:");
    cancelaPeloCupom(t, venda, QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
    // the sale is gone, its NFC-e still stands until the console cancels it
    const QString chave = texto(QStringLiteral("select ven_038 from venda where ven_001 = %1").arg(venda));
    EXPECT_EQ(t.mensagens(), QStringLiteral("Venda cancelada com sucesso!\nA venda foi cancelada, mas o documento fiscal "
                                            "continua válido: A NFC-e de chave %1 ainda deve ser cancelada em \"Notas "
                                            "Emitidas\" (Consulta de vendas Fiscais, \"Cancelar Cupom\").")
                                 .arg(chave)
                                 .toStdString());

    t.modal().answerAs<issuing::TfrmConsVendaSAT>([&t, &venda](issuing::TfrmConsVendaSAT& c) {
        c.show();
        c.cbTipoFiscal->setCurrentIndex(static_cast<int>(issuing::TipoFiscalNota::NFCe));
        c.btPesquisarClick();
        int linha = -1;
        for (int i = 0; i < c.vendas().size(); ++i)
            if (c.vendas()[i].id_venda == venda)
                linha = i;
        ASSERT_GE(linha, 0) << "sale not listed";
        c.gdVendas->setCurrentCell(linha, 0);
        autorizaGerente(t.modal());
        t.modal().answerAs<TfrmMemo>([](TfrmMemo& m) {
            m.mmJustificativa->setPlainText(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
            m.btConfirmaClick();
        });
        c.btCancelarCupomClick();
        c.reject();
    });
    t.aciona(QStringLiteral("Notas Emitidas"));
    EXPECT_EQ(t.mensagens(), "Documento fiscal da venda cancelado com sucesso!");
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', sit_001, ven_034, usu_001_2) from venda where ven_001 = %1")
                        .arg(venda)),
              QStringLiteral("2|135260000000099|8"));
    EXPECT_EQ(texto(QStringLiteral("select concat_ws('|', sum(quantidade), count(*)) from movimentoestoque "
                                   "where id_venda = %1 and tipo_movimento = 'E'").arg(venda)),
              QStringLiteral("1|1"));
    EXPECT_EQ(texto(QStringLiteral("select sum(case when tipo_movimento = 'E' then valor else -valor end) "
                                   "from caixaitem where id_venda = %1").arg(venda)),
              QStringLiteral("0"));
}

// 6. The closing sends any offline document first (none waits here), lists the day's money
// per group, and stores what is counted with the session's balance.
void fechaCaixa(Terminal& t)
{
    identificaCaixa(t.modal());
    t.modal().answerAs<caixa::TfrmCaixaAberturaFechamento>([](caixa::TfrmCaixaAberturaFechamento& f) {
        // the list is blind (the demo company shows no totals), the figures are behind it
        QStringList figuras;
        for (const caixa::MovimentoForma& m : f.cdsMovimentosForma())
            figuras << QStringLiteral("%1=%2").arg(m.desc_forma).arg(m.total_forma_db, 0, 'f', 2);
        // in cash 50,00 less 28,66 of change, 10,00 less 6,50 and 5,00 less 0,01 (the cancelled
        // sale's money counts no more); 30,00 on the card
        EXPECT_EQ(figuras.join(QLatin1Char(' ')).toStdString(),
                  "CARTÃO DE CRÉDITO=30.00 DINHEIRO=29.83 VALOR INICIAL=100.00");
        // the cashier counts each row's money into its "Total" cell
        for (int linha = 0; linha < f.grMovimentosForma->rowCount(); ++linha)
            f.grMovimentosForma->item(linha, 1)->setText(br::number(f.cdsMovimentosForma()[linha].total_forma_db));
        EXPECT_DOUBLE_EQ(f.edValorDinheiro->value(), 29.83);  // the opening amount is a row of its own
        EXPECT_DOUBLE_EQ(f.edValorCartao->value(), 30);
        f.btConfirmaClick();
    });
    const qsizetype antes = t.impressos();
    const std::size_t enviadas = t.autoridade().recebidas().size();
    t.aciona(QStringLiteral("Fechamento de caixa"));
    EXPECT_EQ(t.mensagens(), "");
    EXPECT_EQ(RecProj.iIDCaixa, 0);
    EXPECT_TRUE(t.impressoDesde(antes).contains("FECHAMENTO DE CAIXA"));
    EXPECT_EQ(texto(QStringLiteral("select valor_total = fn_saldo_caixa(id_caixa, id_empresa) from caixa")), "true");
    // no offline document waits: nothing is sent
    EXPECT_EQ(t.autoridade().recebidas().size(), enviadas);
    EXPECT_EQ(texto(QStringLiteral("select string_agg(concat_ws('/', tp_emis, estado), ' ' order by id_venda) "
                                   "from nfce_emissao")),
              QStringLiteral("1/autorizada 1/autorizada 1/autorizada"));
}

QString percorreDia(const QString& nomeBanco)
{
    BancoDemo banco(nomeBanco);
    Terminal t(banco);
    EXPECT_EQ(RecProj.sUsuario, QStringLiteral("ANA CAIXA"));
    abreCaixa(t);
    vendeNoPdv(t);
    vendeSemAutoridade(t);
    vendeComSat(t);
    cancelaCupom(t);
    cancelaNoConsole(t);
    fechaCaixa(t);
    EXPECT_EQ(t.modal().pending(), 0);
    return retrato();
}

class MainRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::testConnection();
        servicosAntes_ = servicosMenu();
        registrarTelas();
    }
    void TearDown() override
    {
        servicosMenu() = servicosAntes_;
        db::setMainConnection(&test::testConnection());
    }

private:
    ServicosMenu servicosAntes_;
};

TEST_F(MainRoad, ADayAtTheCashRegisterLeavesTheSameRowsOnEveryFreshDatabase)
{
    if (pastaSchemas().empty())
        GTEST_SKIP() << "Pasta dos schemas oficiais da NF-e ausente (QVX_SCHEMAS_DIR): sem ela nenhuma NFC-e é emitida.";
    const QString primeiro = percorreDia(QStringLiteral("qvx_main_road_1_%1").arg(getpid()));
    const QString golden = QStringLiteral(QVX_SOURCE_DIR "/tests/acceptance/golden/main_road.txt");
    if (qEnvironmentVariableIntValue("QVX_UPDATE_GOLDEN") == 1)
        test::writeFile(golden, primeiro.toUtf8() + '\n');
    EXPECT_EQ(primeiro.toStdString() + '\n', test::readFile(golden).toStdString());

    const QString segundo = percorreDia(QStringLiteral("qvx_main_road_2_%1").arg(getpid()));
    EXPECT_EQ(primeiro.toStdString(), segundo.toStdString());
}

// The fiscal libraries see the terminal the shell sees: its folder, its clock, its prompt.
TEST_F(MainRoad, TheFiscalLibrariesTakeTheShellsFolderClockAndPrompt)
{
    test::TempTerminal terminal;
    test::PromptScope prompt;
    environment::setClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 15, 30, 250)); });
    issuing::instalaAmbienteFiscal();
    EXPECT_EQ(QString::fromStdString(ApplicationPath()), terminal.base() + QLatin1Char('/'));
    EXPECT_EQ(FormatarDataHora(RelogioDFe::agora(), "dd/mm/yyyy hh:nn:ss"), "10/03/2026 09:15:30");
    ExibirMensagemDFe::exibir("Lote recebido com sucesso");
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("Lote recebido com sucesso")});
    environment::resetClock();
}

// The program registers every screen a cashier's day goes through, so none of these ribbon
// commands says it is not available.
TEST_F(MainRoad, TheScreensOfTheCashiersDayAreRegistered)
{
    for (const char* tela : {"TfrmPDV", "TfrmPDVFechamento", "TfrmVendaBalcao", "TfrmCaixaStatus",
                             "TfrmCaixaAberturaFechamento", "TfrmCaixaLancaMovimento",
                             "TfrmControleDevolucaoConsultaVenda", "TfrmReimpressaoCupom", "TfrmConsVendaSAT",
                             "TfrmConfiguracao"})
        EXPECT_TRUE(ScreenRegistry::instance().isRegistered(QString::fromLatin1(tela))) << tela;
}

}  // namespace
}  // namespace qvx
