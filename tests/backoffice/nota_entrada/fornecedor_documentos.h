#pragma once
// The supplier documents of the import's trust tests: certificates made here by the openssl
// CLI (certificados_fornecedor.sh), documents signed with them, with or without the
// authority's protocol, and the import through the screen on the real database.

#include <gtest/gtest.h>

#include <QDateTime>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "support/autoridade_nfce.h"
#include "support/carga_na_tela.h"
#include "backoffice/nota_entrada/certificado_emitente.h"
#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada_importacao.h"
#include "backoffice/nota_entrada/importacao_nota_entrada.h"
#include "fiscal/nfe/componente/documentos_componente.h"
#include "fiscal/nfe/xml/documentos_teste.h"
#include "shell/rec_proj.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/test_database.h"
#include "support/temp_terminal.h"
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
    std::string raizes() const { return pasta + "/raizes"; }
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
    bool homologacao = false;  // issued in the authority's test environment
    std::vector<double> duplicatas = {};  // empty: one instalment of the whole value
    // The writer's text changed before it is signed, as the supplier's program wrote it.
    std::function<std::string(const std::string&)> antesDeAssinar = {};
};

const std::string kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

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

const QString kConfirmaImportacao = QStringLiteral("Confirma a importação desta nota?");
// The authenticity question with `motivos`, naming the signer's issuer.
QString perguntaAutenticidade(const QString& motivos, const QString& emissor = QStringLiteral("AC Teste Fornecedores"))
{
    return QStringLiteral("A autenticidade desta nota não foi confirmada: %1. O certificado da assinatura foi emitido por "
                          "\"%2\". Deseja importá-la assim mesmo?")
        .arg(motivos, emissor);
}
// What a terminal without the NF-e certificate asks of a genuine document under a trusted
// chain: it cannot ask the authority, so nothing vouched for the file's protocol.
const QString kSemConsulta = perguntaAutenticidade(kSemConsultaSefaz);
// What the genuine document registers: 10 x 5,00 and 2 x 50,00, one instalment of 151,50.
const QString kGenuinoImportado = QStringLiteral("10.000x5.00;2.000x50.00|2.000;10.000|1x151.50");

class FornecedorConfiavel : public ComponenteComCertificado {
protected:
    void SetUp() override
    {
        ComponenteComCertificado::SetUp();
        setenv("QVX_CNPJ", kCnpjMatriz, 1);
        setenv("QVX_CNPJ_OUTRA", kCnpjOutra, 1);
        // the shop trusts the tests' authority, as a shop installs the ICP-Brasil roots
        terminal = std::make_unique<TempTerminal>();
        configura(kChavePastaRaizesNFe, Certificados::instance().raizes());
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

    void TearDown() override
    {
        terminal.reset();
        ComponenteComCertificado::TearDown();
    }

    static void configura(const QString& chave, const std::string& valor)
    {
        GravaStringConfig(chave, QString::fromStdString(valor), settings::caminhoConfiguracaoTerminal());
    }

    std::unique_ptr<TempTerminal> terminal;

    // The terminal set up to ask the authority: the test PKI's company certificate, São
    // Paulo, production, layout 4.00, the authority at `url`.
    void consultaEm(const std::string& url)
    {
        const TestPki& pki = TestPki::instance();
        gravar("QvxNFeServicos.ini", TabelaDeConsultaNFeSP(url));
        configura(QStringLiteral("EDNFCECAMINHOCERTIFICADO"), pki.clienteP12);
        configura(QStringLiteral("EDNFCESENHACERTIFICADO"), pki.senha);
        configura(QStringLiteral("CBNFCEUF"), "SP");
        configura(QStringLiteral("NFCE_ARQUIVO_CA"), pki.caPem);
        GravaIntegerConfig(QStringLiteral("CBNFCEVERSAODF"), ve400, settings::caminhoConfiguracaoTerminal());
        // the services read their versions from the schemas the installation ships
        const std::filesystem::path schemas = std::filesystem::path(terminal->base().toStdString()) / "NFe" / "Schemas";
        if (!std::filesystem::exists(schemas)) {
            std::filesystem::create_directories(schemas.parent_path());
            std::filesystem::create_directory_symlink(pastaSchemas(), schemas);
        }
    }

    // The supplier's document emitted an hour ago and signed with `d.certificado`: the NFe
    // element, its digest and, unless Nenhum, its protocol.
    struct Assinado {
        std::string nfe, protocolo, chave, digest;
    };
    Assinado assinado(const Documento& d)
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
        doc.Ide.tpAmb = d.homologacao ? taHomologacao : taProducao;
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
        const std::vector<double> duplicatas = d.duplicatas.empty() ? std::vector<double>{t.vNF.toDouble()} : d.duplicatas;
        int k = 0;
        for (double valor : duplicatas) {
            auto& dup = doc.Cobr.Dup.New();
            dup.nDup = "00" + std::to_string(++k);
            dup.dVenc = EncodeDate(emissao.date().year() + 1, 1, 10 * k);
            dup.vDup = xv(valor);
        }

        const Certificados& c = Certificados::instance();
        nfe->Configuracoes().Certificados().SetArquivoPFX(c.p12(d.certificado));
        nfe->Configuracoes().Certificados().SetSenha(c.senha);
        TNotasFiscais& notas = nfe->NotasFiscais();
        notas.Clear();
        notas.Add().NFe() = doc;
        if (d.antesDeAssinar) {
            // the changed text signed by the signer itself, not by this hook again
            bool assinando = false;
            nfe->SetOnAntesDeAssinar([&](std::string& xml, const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&) {
                if (assinando)
                    return;
                assinando = true;
                xml = nfe->SSL().Assinar(d.antesDeAssinar(xml), "NFe", "infNFe");
                assinando = false;
            });
        }
        notas.Assinar();
        nfe->SetOnAntesDeAssinar([](std::string&, const std::string&, const std::string&, const std::string&,
                                    const std::string&, const std::string&) {});
        const std::string xml = notas[0].XMLAssinado();
        Assinado a;
        a.nfe = xml.substr(xml.find("<NFe"));
        a.chave = notas[0].NFe().infNFe.ID.substr(3);
        a.digest = notas[0].NFe().signature.DigestValue;
        if (d.protocolo != Protocolo::Nenhum) {
            const auto [cstat, motivo] =
                d.protocolo == Protocolo::Denegada    ? std::pair{"302", "Uso Denegado: Irregularidade fiscal do destinatário"}
                : d.protocolo == Protocolo::Cancelada ? std::pair{"101", "Cancelamento de NF-e homologado"}
                                                      : std::pair{"100", "Autorizado o uso da NF-e"};
            std::string chaveProt = a.chave;
            if (d.protocolo == Protocolo::OutraChave)
                chaveProt.replace(25, 9, "000009999");
            a.protocolo = "<protNFe versao=\"4.00\"><infProt Id=\"ID135260000000001\"><tpAmb>" +
                          std::string(d.homologacao ? "2" : "1") + "</tpAmb><verAplic>SP_NFE_PL_009_V4</verAplic><chNFe>" +
                          chaveProt + "</chNFe><dhRecbto>2026-01-10T10:00:05-03:00</dhRecbto><nProt>135260000000001"
                          "</nProt><digVal>" + a.digest + "</digVal><cStat>" + cstat + "</cStat><xMotivo>" + motivo +
                          "</xMotivo></infProt></protNFe>";
        }
        return a;
    }

    // The supplier's document as its file, emitted an hour ago and signed with `d.certificado`.
    std::string arquivo(const Documento& d)
    {
        const Assinado a = assinado(d);
        const std::string nome = d.certificado + "-" + std::to_string(d.numero) + ".xml";
        return arquivoTexto(nome, a.protocolo.empty() ? kDeclaracao + a.nfe : processado(a.nfe, a.protocolo));
    }
    static std::string processado(const std::string& nfe, const std::string& protocolo)
    {
        return kDeclaracao + "<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + nfe + protocolo +
               "</nfeProc>";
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
    // What the genuine document put into stock, items and payables.
    static QString registrado()
    {
        return texto(QStringLiteral(
            "select (select string_agg(quantidade::numeric(15,3) || 'x' || valor_unitario::numeric(15,2), ';'"
            " order by item) from nota_entrada_item) || '|' ||"
            " (select string_agg(quantidade::numeric(15,3)::text, ';' order by quantidade) from movimentoestoque)"
            " || '|' || (select count(*) || 'x' || sum(valor)::numeric(15,2) from cpagar)"));
    }
    static void apagaImportadas()
    {
        execSql(QStringLiteral("delete from cpagar; delete from movimentoestoque; delete from nota_entrada_item;"
                               " delete from nota_entrada_duplicata; delete from nota_entrada_doc_referenciado;"
                               " delete from nota_entrada;"));
    }
    // A file answered No at its first question: the confirmation where the authority vouched
    // for it (`consultada`), else the one a terminal without the NF-e certificate asks of every
    // genuine document; then imported with Yes as the genuine document, and its rows removed
    // again.
    void importadaComoGenuina(const std::string& caminho, const QStringList& textos, bool consultada = false)
    {
        const QStringList perguntas =
            consultada ? QStringList{kConfirmaImportacao} : QStringList{kSemConsulta, kConfirmaImportacao};
        EXPECT_EQ(textos, perguntas.mid(0, 1));
        int tag = 0;
        EXPECT_EQ(importaNaTela(caminho, {PromptAnswer::Sim, PromptAnswer::Sim}, &tag).mid(0, perguntas.size()),
                  perguntas);
        EXPECT_EQ(tag, 1);
        EXPECT_EQ(registrado(), kGenuinoImportado);
        apagaImportadas();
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
        if (!test::carregaNaTela(tela, QString::fromStdString(caminho)))
            return prompt->texts();
        EXPECT_TRUE(test::importaNotaNaTela(tela));
        if (tag)
            *tag = tela.Tag;
        return prompt->texts();
    }
};

const QString kConfirma = kConfirmaImportacao;
const QString kGenuino = kGenuinoImportado;

[[maybe_unused]] QString perguntaAssinatura(const char* motivo)
{
    return QStringLiteral("A assinatura desta nota não confere (%1); deseja importá-la assim mesmo?")
        .arg(QString::fromUtf8(motivo));
}

}  // namespace
}  // namespace qvx::test
