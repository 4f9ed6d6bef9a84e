// The supplier XML import trusts a document only when it should: a signature counts only
// with the emitter's own certificate valid at the emission (certificates made here by the
// openssl CLI), only an authorisation protocol for the document's own key lets it in, a bare
// document is asked about, impossible figures are refused at reading, and no refusal or No
// leaves a register created by "Importar cadastros".

#include <gtest/gtest.h>

#include <QDateTime>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "backoffice/nota_entrada/certificado_emitente.h"
#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada_importacao.h"
#include "backoffice/nota_entrada/importacao_nota_entrada.h"
#include "fiscal/nfe/componente/documentos_componente.h"
#include "fiscal/nfe/xml/documentos_teste.h"
#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"
#include "support/test_pki.h"

namespace qvx::test {
namespace {

using namespace backoffice;

// The emitter is a branch; its certificate is the head office's (same CNPJ base).
constexpr const char* kCnpjEmitente = "11222333000262";
constexpr const char* kCnpjMatriz = "11222333000181";
constexpr const char* kCnpjOutra = "44771122000157";
constexpr const char* kCnpjEmpresa = "33000167000101";

struct Certificados {
    std::string pasta, senha = "senha-fornecedor";
    Certificados()
    {
        char modelo[] = "/tmp/qvx-fornecedor.XXXXXX";
        pasta = mkdtemp(modelo);
        std::string saida;
        const int status = runProgram({"bash", QVX_TEST_DIR "/certificados_fornecedor.sh", pasta}, &saida,
                                      {"QVX_SENHA=" + senha});
        if (status != 0)
            throw std::runtime_error("certificados_fornecedor.sh falhou: " + saida);
    }
    ~Certificados() { std::filesystem::remove_all(pasta); }
    std::string p12(const std::string& nome) const { return pasta + "/" + nome + ".p12"; }
    static const Certificados& instance()
    {
        static const Certificados c;
        return c;
    }
};

enum class Protocolo { Autorizada, Denegada, Cancelada, OutraChave, Nenhum };

struct Documento {
    std::string certificado = "emitente";
    int numero = 1;
    Protocolo protocolo = Protocolo::Autorizada;
    std::string destinatario = kCnpjEmpresa;
};

Amount xv(double v)
{
    return Amount::fromDouble(v);
}

std::string comValor(std::string xml, const std::string& tag, const std::string& valor)
{
    const std::string abre = "<" + tag + ">";
    const std::size_t de = xml.find(abre);
    const std::size_t ate = xml.find("</" + tag + ">", de);
    if (de == std::string::npos || ate == std::string::npos)
        throw std::runtime_error("sem a tag " + tag);
    return xml.replace(de + abre.size(), ate - de - abre.size(), valor);
}

class FornecedorConfiavel : public ComponenteComCertificado {
protected:
    void SetUp() override
    {
        ComponenteComCertificado::SetUp();
        setenv("QVX_CNPJ", kCnpjMatriz, 1);
        setenv("QVX_CNPJ_OUTRA", kCnpjOutra, 1);
        Certificados::instance();
        nfe->Configuracoes().Geral().SetModeloDF(moNFe);
        // another company's certificate is signed with as a forger would: no check of ours
        nfe->SetOnAntesDeAssinar([](std::string&, const std::string&, const std::string&, const std::string&,
                                    const std::string&, const std::string&) {});
        testConnection();
        empresasLimpas();
        execSql(QStringLiteral(
            "insert into usuarios (usu_001, usu_002, b_acesso_nfe) values (7, 'CAIXA', true) on conflict do nothing;"
            "insert into conta (id_conta, id_empresa, descricao, b_pagar) values (1, 1, 'FORNECEDORES', true);"
            "update empresas set id_conta_padrao_cpagar_nfe = 1, emp_004 = '33.000.167/0001-01' where emp_001 = 1;"
            "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'GERAL');"));
        RecProj.iEmp = 1;
    }

    // The supplier's document as its file, emitted an hour ago and signed with `d.certificado`.
    std::string arquivo(const Documento& d)
    {
        TNFe doc;
        preencherNFe400(doc);
        const QDateTime emissao = QDateTime::currentDateTimeUtc().addSecs(-3600).toOffsetFromUtc(-3 * 3600);
        doc.Ide.nNF = d.numero;
        doc.Ide.serie = 1;
        doc.Ide.dEmi = EncodeDateTime(emissao.date().year(), emissao.date().month(), emissao.date().day(),
                                      emissao.time().hour(), emissao.time().minute(), 0);
        doc.Ide.dEmiFuso = "-03:00";
        doc.Ide.dSaiEnt = doc.Ide.dEmi;
        doc.Ide.dSaiEntFuso = "-03:00";
        doc.Ide.tpAmb = taHomologacao;
        doc.Ide.NFref.Clear();
        doc.Emit.CNPJCPF = kCnpjEmitente;
        doc.Emit.xNome = "DISTRIBUIDORA SUL LTDA";
        doc.Dest.CNPJCPF = d.destinatario;
        const TDetCollectionItem modelo = doc.Det[0];
        doc.Det.Clear();
        Amount vProd, vDesc, vIPI;
        const struct {
            const char *cProd, *cEAN, *xProd;
            double qCom, vUnCom, vDesc, vIPI;
        } itens[] = {{"A-1", "7891000315507", "CAFÉ TORRADO", 10, 5, 1, 2.5}, {"B-2", "SEM GTIN", "AÇÚCAR", 2, 50, 0, 0}};
        int n = 0;
        for (const auto& i : itens) {
            TDetCollectionItem& det = doc.Det.New();
            det = modelo;
            det.infAdProd.clear();
            TProd& p = det.Prod;
            p.rastro.Clear();
            p.nItem = ++n;
            p.cProd = i.cProd;
            p.cEAN = p.cEANTrib = i.cEAN;
            p.xProd = i.xProd;
            p.CFOP = "5102";
            p.uCom = p.uTrib = "UN";
            p.CEST.clear();
            p.qCom = p.qTrib = xv(i.qCom);
            p.vUnCom = p.vUnTrib = i.vUnCom;
            p.vProd = xv(i.qCom * i.vUnCom);
            p.vDesc = xv(i.vDesc);
            p.vOutro = Amount();
            p.vFrete = Amount();
            TICMS& icms = det.Imposto.ICMS;
            icms.CST = cst00;
            icms.vBC = p.vProd;
            icms.pICMS = xv(18);
            icms.vICMS = xv(i.qCom * i.vUnCom * 0.18).rounded(2);
            if (i.vIPI > 0) {
                det.Imposto.IPI.CST = ipi50;
                det.Imposto.IPI.vBC = p.vProd;
                det.Imposto.IPI.pIPI = xv(5);
            }
            det.Imposto.IPI.vIPI = xv(i.vIPI);
            vProd += p.vProd;
            vDesc += p.vDesc;
            vIPI += det.Imposto.IPI.vIPI;
        }
        TICMSTot& t = doc.Total.ICMSTot;
        t = TICMSTot();
        t.vProd = vProd;
        t.vDesc = vDesc;
        t.vIPI = vIPI;
        t.vNF = vProd - vDesc + vIPI;
        doc.Transp.modFrete = mfSemFrete;
        doc.Transp.Transporta.CNPJCPF.clear();
        doc.Cobr.Fat.nFat = "FAT-1";
        doc.Cobr.Dup.Clear();
        auto& dup = doc.Cobr.Dup.New();
        dup.nDup = "001";
        dup.dVenc = EncodeDate(emissao.date().year() + 1, 1, 10);
        dup.vDup = t.vNF;

        const Certificados& c = Certificados::instance();
        nfe->Configuracoes().Certificados().SetArquivoPFX(c.p12(d.certificado));
        nfe->Configuracoes().Certificados().SetSenha(c.senha);
        TNotasFiscais& notas = nfe->NotasFiscais();
        notas.Clear();
        notas.Add().NFe() = doc;
        notas.Assinar();
        const std::string xml = notas[0].XMLAssinado();
        const std::string nfeAssinada = xml.substr(xml.find("<NFe"));
        const std::string chave = notas[0].NFe().infNFe.ID.substr(3);
        std::string prot;
        if (d.protocolo != Protocolo::Nenhum) {
            const auto [cstat, motivo] =
                d.protocolo == Protocolo::Denegada    ? std::pair{"302", "Uso Denegado: Irregularidade fiscal do destinatário"}
                : d.protocolo == Protocolo::Cancelada ? std::pair{"101", "Cancelamento de NF-e homologado"}
                                                      : std::pair{"100", "Autorizado o uso da NF-e"};
            std::string chaveProt = chave;
            if (d.protocolo == Protocolo::OutraChave)
                chaveProt.replace(25, 9, "000009999");
            prot = "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL_009_V4</verAplic><chNFe>" +
                   chaveProt + "</chNFe><dhRecbto>2026-01-10T10:00:05-03:00</dhRecbto><nProt>135260000000001</nProt>"
                   "<digVal>ZGlnZXN0</digVal><cStat>" + cstat + "</cStat><xMotivo>" + motivo +
                   "</xMotivo></infProt></protNFe>";
        }
        const std::string texto =
            d.protocolo == Protocolo::Nenhum
                ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + nfeAssinada
                : "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                  "xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + nfeAssinada + prot + "</nfeProc>";
        const std::string nome = d.certificado + "-" + std::to_string(d.numero) + ".xml";
        gravar(nome, texto);
        return caminho(nome);
    }
    std::string arquivoTexto(const std::string& nome, const std::string& conteudo)
    {
        gravar(nome, conteudo);
        return caminho(nome);
    }

    // The supplier and products of the documents, registered once from one of them.
    void cadastros()
    {
        NotaImportacao n = CarregaNotaXML(QString::fromStdString(arquivo(Documento{.numero = 900})));
        ImportaCadastros(testConnection(), 1, 7, n, false);
    }
    static QString contagens()
    {
        return texto(QStringLiteral(
            "select (select count(*) from nota_entrada) || '/' || (select count(*) from nota_entrada_item) || '/' ||"
            " (select count(*) from movimentoestoque) || '/' || (select count(*) from cpagar) || '/' ||"
            " (select count(*) from materiais) || '/' || (select count(*) from fornecedor)"));
    }
    // The screen's import of `caminho` answering `respostas`; what it showed.
    static QStringList importaNaTela(const std::string& caminho, const QList<PromptAnswer>& respostas, int* tag = nullptr)
    {
        PromptScope prompt;
        for (PromptAnswer r : respostas)
            prompt->answer(r);
        TfrmControleNotaFiscalEntradaImportacao tela(nullptr, 7, 7);
        if (!tela.CarregaArquivo(QString::fromStdString(caminho)))
            return prompt->texts();
        tela.ImportarNFe();
        if (tag)
            *tag = tela.Tag;
        return prompt->texts();
    }
};

const QString kConfirma = QStringLiteral("Confirma a importação desta nota?");

QString perguntaAssinatura(const char* motivo)
{
    return QStringLiteral("A assinatura desta nota não confere (%1); deseja importá-la assim mesmo?")
        .arg(QString::fromUtf8(motivo));
}

TEST_F(FornecedorConfiavel, TheSignatureCountsOnlyWithTheEmittersOwnCertificateValidAtTheEmission)
{
    cadastros();
    struct Caso {
        const char* certificado;
        const char* motivo;  // empty: the signature counts
    };
    const Caso casos[] = {
        {"emitente", ""},  // the head office's certificate for its branch, by the otherName
        {"nome", ""},      // the CNPJ only after the ":" of the common name
        {"outra", kCertificadoDeOutro},
        {"propria", kCertificadoDeOutro},
        {"vencido", kCertificadoForaDaValidade},
    };
    int numero = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.certificado);
        const std::string caminho = arquivo({.certificado = c.certificado, .numero = ++numero});
        const NotaImportacao n = CarregaNotaXML(QString::fromStdString(caminho));
        EXPECT_EQ(n.falha_assinatura, QString::fromUtf8(c.motivo));
        const QString antes = contagens();
        if (*c.motivo) {
            // asked with the reason; No writes nothing
            EXPECT_EQ(importaNaTela(caminho, {PromptAnswer::Nao}), QStringList{perguntaAssinatura(c.motivo)});
            EXPECT_EQ(contagens(), antes);
        } else {
            int tag = 0;
            const QStringList textos = importaNaTela(caminho, {PromptAnswer::Sim}, &tag);
            ASSERT_FALSE(textos.isEmpty());
            EXPECT_EQ(textos.front(), kConfirma) << "no question about the signature";
            EXPECT_EQ(tag, 1);
            EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_entrada where numero = :n"),
                              {{QStringLiteral("n"), numero}}),
                      1);
        }
    }
    // a certificate added beside the signer's: which one signed cannot be told, so none counts
    const std::string bom = ler(arquivo({.numero = 30}));
    const std::size_t fim = bom.find("</X509Certificate>");
    const std::size_t inicio = bom.find('>', bom.rfind("<X509Certificate", fim)) + 1;
    std::string dois = bom;
    dois.insert(bom.find("</X509Data>"), "<X509Certificate>" + bom.substr(inicio, fim - inicio) + "</X509Certificate>");
    EXPECT_EQ(RecusaCertificadoEmitente(dois, kCnpjEmitente, QDateTime::currentSecsSinceEpoch()), kCertificadoDeOutro);
    EXPECT_EQ(RecusaCertificadoEmitente(bom, kCnpjEmitente, QDateTime::currentSecsSinceEpoch()), "");
    EXPECT_EQ(RecusaCertificadoEmitente(bom, kCnpjOutra, QDateTime::currentSecsSinceEpoch()), kCertificadoDeOutro);
}

TEST_F(FornecedorConfiavel, OnlyAnAuthorisationForTheDocumentsOwnKeyLetsItInAndABareDocumentIsAsked)
{
    cadastros();
    const QString antes = contagens();
    struct Caso {
        Protocolo protocolo;
        QList<PromptAnswer> respostas;
        QStringList mensagens;
    };
    const Caso casos[] = {
        {Protocolo::Denegada, {},
         {QStringLiteral("Esta nota não foi autorizada pela SEFAZ: 302 – Uso Denegado: Irregularidade fiscal do "
                         "destinatário")}},
        {Protocolo::Cancelada, {}, {QStringLiteral("Esta nota não foi autorizada pela SEFAZ: 101 – Cancelamento de NF-e homologado")}},
        {Protocolo::OutraChave, {}, {kProtocoloOutraChave}},
        {Protocolo::Nenhum, {PromptAnswer::Nao}, {kNotaSemProtocolo}},
    };
    int numero = 40;
    for (const Caso& c : casos) {
        const std::string caminho = arquivo({.numero = ++numero, .protocolo = c.protocolo});
        EXPECT_EQ(importaNaTela(caminho, c.respostas), c.mensagens);
        EXPECT_EQ(contagens(), antes);
        // the library refuses the same, whatever the screen
        NotaImportacao n = CarregaNotaXML(QString::fromStdString(caminho));
        if (c.protocolo != Protocolo::Nenhum) {
            EXPECT_THROW(ImportaNFe(testConnection(), 1, 7, n, false), ErroImportacaoNFe);
        }
    }
    EXPECT_EQ(contagens(), antes);
    // the bare document imported when the user says so
    int tag = 0;
    EXPECT_EQ(importaNaTela(arquivo({.numero = 50, .protocolo = Protocolo::Nenhum}),
                            {PromptAnswer::Sim, PromptAnswer::Sim, PromptAnswer::Sim}, &tag)
                  .mid(0, 2),
              (QStringList{kNotaSemProtocolo, kConfirma}));
    EXPECT_EQ(tag, 1);
}

TEST_F(FornecedorConfiavel, ImpossibleFiguresAreRefusedAtReadingNamingFieldAndItem)
{
    const std::string bom = ler(arquivo({.numero = 60}));
    struct Caso {
        const char* tag;
        const char* valor;
        const char* motivo;
    };
    const Caso casos[] = {
        {"vIPI", "-20.00", "O valor do IPI (vIPI) do item 1 é negativo: -20,00"},
        {"vProd", "-50.00", "O valor do produto (vProd) do item 1 é negativo: -50,00"},
        {"vDesc", "60.00", "O desconto (vDesc) do item 1 é maior que o valor do produto (vProd): 60,00 > 50,00"},
        {"vNF", "-148.50", "O valor total (vNF) da nota é negativo: -148,50"},
        {"nNF", "-5", "O número da nota (nNF) deve ser maior que zero: -5"},
        {"qCom", "123456789012345.0000",
         "A quantidade (qCom) do item 1 excede o maior valor que o campo comporta (999.999.999.999,999): "
         "123.456.789.012.345"},
        {"vUnCom", "123456789012345.0000000000",
         "O valor unitário (vUnCom) do item 1 excede o maior valor que o campo comporta (99.999.999.999,9999): "
         "123.456.789.012.345"},
        {"vDup", "123456789012345.00",
         "O valor (vDup) da duplicata 001 excede o maior valor que o campo comporta (9.999.999.999.999,99): "
         "123.456.789.012.345"},
        {"pICMS", "100000.0000", "A alíquota do ICMS (pICMS) do item 1 excede o maior valor que o campo comporta"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tag);
        const std::string caminho = arquivoTexto(std::string("figura_") + c.tag + ".xml", comValor(bom, c.tag, c.valor));
        try {
            CarregaNotaXML(QString::fromStdString(caminho));
            ADD_FAILURE() << c.tag << " " << c.valor << " was read";
        } catch (const ErroImportacaoNFe& e) {
            EXPECT_TRUE(e.mensagem().startsWith(kFalhaCarregarXML)) << e.mensagem().toStdString();
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.motivo))) << e.mensagem().toStdString();
        }
    }
    EXPECT_EQ(contagens(), QStringLiteral("0/0/0/0/0/0"));
    EXPECT_NO_THROW(CarregaNotaXML(QString::fromStdString(arquivoTexto("bom.xml", bom))));
}

// "Importar cadastros" creates nothing for a document the import would refuse or the user
// turns down, and says why first.
TEST_F(FornecedorConfiavel, ImportarCadastrosRefusesOrAsksBeforeCreatingAnyRegister)
{
    struct Caso {
        Documento documento;
        QList<PromptAnswer> respostas;
        QString mensagem;
    };
    const Caso casos[] = {
        {{.numero = 70, .destinatario = "11222333000181"}, {},
         QStringLiteral("Esta nota foi emitida para outro destinatário (CNPJ 11.222.333/0001-81)")},
        {{.numero = 71, .destinatario = "12345678909"}, {},
         QStringLiteral("Esta nota foi emitida para outro destinatário (CPF 123.456.789-09)")},
        {{.numero = 72, .protocolo = Protocolo::Denegada}, {},
         QStringLiteral("Esta nota não foi autorizada pela SEFAZ: 302 – Uso Denegado: Irregularidade fiscal do "
                        "destinatário")},
        {{.certificado = "outra", .numero = 73}, {PromptAnswer::Nao}, perguntaAssinatura(kCertificadoDeOutro)},
        {{.numero = 74, .protocolo = Protocolo::Nenhum}, {PromptAnswer::Nao}, kNotaSemProtocolo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        PromptScope prompt;
        for (PromptAnswer r : c.respostas)
            prompt->answer(r);
        TfrmControleNotaFiscalEntradaImportacao tela(nullptr, 7, 7);
        ASSERT_TRUE(tela.CarregaArquivo(QString::fromStdString(arquivo(c.documento))));
        tela.VerificarImportarCadastros();
        EXPECT_EQ(prompt->texts(), QStringList{c.mensagem});
        EXPECT_EQ(contagens(), QStringLiteral("0/0/0/0/0/0"));
    }
    // a document answered for once creates its registers and imports without asking again
    PromptScope prompt;
    for (int i = 0; i < 3; ++i)
        prompt->answer(PromptAnswer::Sim);
    TfrmControleNotaFiscalEntradaImportacao tela(nullptr, 7, 7);
    ASSERT_TRUE(tela.CarregaArquivo(QString::fromStdString(arquivo({.numero = 75, .protocolo = Protocolo::Nenhum}))));
    tela.VerificarImportarCadastros();
    tela.ImportarNFe();
    EXPECT_EQ(prompt->texts(),
              (QStringList{kNotaSemProtocolo, QStringLiteral("Confirma a importação dos dados de fornecedor e produtos desta nota?"),
                           kConfirma, QStringLiteral("Nota importada com sucesso!")}));
    EXPECT_EQ(inteiro(QStringLiteral("select count(*) from nota_entrada")), 1);
}

}  // namespace
}  // namespace qvx::test
