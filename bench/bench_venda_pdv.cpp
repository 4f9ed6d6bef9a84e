// The main road of a sale on the point of sale: three codes scanned (one as "2*code", one
// weighed label), the closing in cash with change, its NFC-e authorised by the loopback tax
// authority (mutual TLS, the test PKI) and its DANFCe printed (as a PDF: no printer here), as
// the screens run it. Wall time per sale, and within it the time spent waiting for the
// database server and printing the DANFCe; signing is timed apart on the same document (the
// sale's stored NFC-e signed again), and the rest (validation, transport, screens, closing
// rules) is what remains (`cliente_ms`). Beside the database wait, as many bare round trips
// as the sale's statements on the same connection (`idas_nuas_ms`) and the ratio of the two.
// Needs the official schemas (QVX_SCHEMAS_DIR).
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses company 9003 and user 9003, which it creates and removes at the end; the
// terminal's settings go to a temporary folder.
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bancada.h"
#include "conexao_bench.h"
#include "fiscal/issuing/ambiente_fiscal.h"
#include "fiscal/issuing/gerar_nfce.h"
#include "fiscal/issuing/perfil_nfce.h"
#include "fiscal/nfe/componente/qvx_nfe.h"
#include "fiscal/printouts/qvx_danfce_fortes.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "sales/fechamento/frm_pdv_fechamento.h"
#include "sales/fechamento/telas_fechamento.h"
#include "sales/pdv/frm_pdv.h"
#include "shell/modal_dialog.h"
#include "shell/printing/locais_impressao.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "support/autoridade_nfce.h"
#include "support/julgamento_nfe.h"
#include "support/test_pki.h"

namespace {

using namespace qvx;

constexpr int kEmpresa = 9003;

db::Connection& connection() { return bench::conexaoBench(); }

void limpa()
{
    connection().execScript(QStringLiteral(
        "delete from nfce_emissao where id_empresa = %1;"
        "delete from movimentoestoque where id_empresa = %1;"
        "delete from caixaitem where id_empresa = %1;"
        "delete from encerravendaitem where emp_001 = %1;"
        "delete from encerravenda where emp_001 = %1;"
        "delete from vendaitem where emp_001 = %1;"
        "delete from venda where emp_001 = %1;"
        "delete from caixa where id_empresa = %1;"
        "delete from setor_estoque_material where id_empresa = %1;"
        "delete from materiais where emp_001 = %1;"
        "delete from formapgto where emp_001 = %1;"
        "delete from unidades where emp_001 = %1;"
        "delete from desc_tamanho_material where id_empresa = %1;"
        "delete from usuarios where usu_001 = %1;"
        "delete from empresas where emp_001 = %1;")
                                .arg(kEmpresa));
}

// The company, its cashier with an open cash session, cash and card, and the three products.
void loja()
{
    limpa();
    connection().execScript(QStringLiteral(
        "insert into cidades (cid_001, cid_002, cid_003, est_001) values (%1, 'SAO PAULO', '3550308', 26) "
        "  on conflict do nothing;"
        "insert into empresas (emp_001, emp_002, emp_003, emp_004, emp_005, cep_002, cep_003, cep_004, emp_007, "
        "  cid_001, emp_013, crt_codigo, serie_nfce, cupom_nota_fiscal) "
        "  values (%1, 'BANCADA LTDA', 'Bancada', '%2', '110042490114', '01001000', 'SE', 'PRACA DA SE', '100', "
        "  %1, '1133334444', 1, 1, 1);"
        "insert into usuarios (usu_001, usu_002, usu_003, b_acesso_venda_pdv) values (%1, 'CAIXA BANCADA', 'bancada', true);"
        "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, %1, 'UNIDADE', 'UN'), (2, %1, 'QUILO', 'KG');"
        "insert into desc_tamanho_material (id_empresa) values (%1);"
        "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao) values "
        "  (1, %1, 'DINHEIRO', 1, false, false), (2, %1, 'CARTAO', 3, false, false);"
        "insert into materiais (mat_001, emp_001, mat_004, mat_003, mat_008, uni_001, sit_001, id_setor, ncm, "
        "  cfop_consumidor, orm_codigo, cst_consumidor, cso_codigo, pis_codigo_saida, cof_codigo_saida) values "
        "  (1, %1, '7891000000038', 'CAFE TORRADO E MOIDO 500G', 18.90, 1, 4, 1, '09012100', '5102', 0, 0, 102, 49, 49),"
        "  (2, %1, '7891000000021', 'BISCOITO RECHEADO 130G', 4.99, 1, 4, 1, '19053100', '5102', 0, 0, 102, 49, 49),"
        "  (3, %1, '2001', 'QUEIJO MUSSARELA FATIADO KG', 49.90, 2, 4, 1, '04061010', '5102', 0, 0, 102, 49, 49);"
        "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) "
        "  values (1, %1, 100, %1, 4, 'BANCADA');")
                                .arg(kEmpresa)
                                .arg(QString::fromStdString(test::TestPki::instance().cnpj)));
    RecProj.iEmp = kEmpresa;
    RecProj.iCupomNotaFiscal = 1;  // every closing issues its NFC-e
    RecProj.iUsuario = kEmpresa;
    RecProj.sUsuario = QStringLiteral("CAIXA BANCADA");
    RecProj.iIDCaixa = 1;
}

std::string pastaSchemas()
{
    const char* pasta = std::getenv("QVX_SCHEMAS_DIR");
    return pasta && std::filesystem::exists(std::filesystem::path(pasta) / "nfe_v4.00.xsd") ? pasta : std::string();
}

// A terminal of its own: the label widths of the scale, the receipt printer on a file, and the
// NFC-e settings of an installation on the test PKI's certificate with the services of the
// loopback authority.
void terminal(const QTemporaryDir& pasta, const test::AutoridadeNFCe& autoridade)
{
    environment::setBaseFolder(pasta.path());
    environment::setComputerName(QStringLiteral("BANCADA"));
    issuing::instalaAmbienteFiscal();
    const QString cfg = settings::caminhoConfiguracaoTerminal();
    GravaIntegerConfig(QStringLiteral("EDBALANCALARGURACODIGOBARRAS"), 13, cfg);
    GravaIntegerConfig(QStringLiteral("EDBALANCACODIGOBARRASDIGITOINICIAL"), 2, cfg);
    GravaIntegerConfig(QStringLiteral("EDBALANCALARGURACODIGOPRODUTO"), 5, cfg);
    GravaBooelanConfig(QStringLiteral("PRE_FECHAMENTOPDVCKIMPCUPOM"), true, cfg);
    GravaStringConfig(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("CAIXA"), cfg);
    GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 1, cfg);
    PerfilImpressora perfil;
    perfil.MODELO = 1;
    perfil.PORTA = pasta.filePath(QStringLiteral("caixa.prn"));
    perfil.COLUNAS = 48;
    perfil.PAGINADECODIGO = 2;
    perfil.TRADUZIRTAGS = true;
    GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), perfil);

    const test::TestPki& pki = test::TestPki::instance();
    const auto texto = [&cfg](const char* chave, const std::string& valor) {
        GravaStringConfig(QLatin1String(chave), QString::fromStdString(valor), cfg);
    };
    texto("EDNFCECAMINHOCERTIFICADO", pki.clienteP12);
    texto("EDNFCESENHACERTIFICADO", pki.senha);
    texto("CBNFCEUF", "SP");
    texto("EDNFCEIDTOKEN", "1");
    texto("EDNFCETOKEN", test::kCSCAutoridade);  // the CSC the loopback authority holds for id 1
    texto("NFCE_ARQUIVO_CA", pki.caPem);
    GravaIntegerConfig(QStringLiteral("RGNFCETIPOAMB"), 1, cfg);
    const std::filesystem::path base = pasta.path().toStdString();
    std::filesystem::create_directories(base / "NFCe");
    std::filesystem::create_directory_symlink(pastaSchemas(), base / "NFCe" / "Schemas");
    std::ofstream(base / "QvxNFeServicos.ini") << test::TabelaDeServicosNFCeSP(autoridade.url());
}

// The program's DANFCe, printed as a PDF, the time of each print added up.
std::chrono::nanoseconds g_impressao{0};

class DANFCeCronometrada final : public TQvxNFeDANFCeFortes {
public:
    void ImprimirDANFE(TNFe* NFe) override
    {
        const auto inicio = std::chrono::steady_clock::now();
        ImprimirDANFEPDF(NFe);
        g_impressao += std::chrono::steady_clock::now() - inicio;
    }
};

// Signing alone, of the sale's stored NFC-e, with the terminal's component; per document.
std::chrono::nanoseconds tempoDeAssinatura(int id_venda)
{
    const db::Result r = connection().exec(
        QStringLiteral("select ven_038, to_char(ven_037, 'YYYYMM') from venda where ven_001 = :v and emp_001 = :e"),
        {{QStringLiteral("v"), id_venda}, {QStringLiteral("e"), kEmpresa}});
    const issuing::PastasNFCe pastas = issuing::CriaPastasNFCe();
    const QString arquivo =
        pastas.venda + r.value(0, 1).toString() + QLatin1Char('/') + r.value(0, 0).toString() + QStringLiteral("-nfe.xml");
    auto nfe = CriarComponente<TQvxNFe>();
    issuing::ConfiguraNFCe(*nfe, issuing::LerPerfilNFCe(), pastas);
    issuing::ForcaConfiguracaoEnvio(*nfe);
    nfe->Configuracoes().Geral().Salvar = false;
    constexpr int kVezes = 20;
    std::chrono::nanoseconds total{0};
    for (int i = 0; i < kVezes; ++i) {
        nfe->NotasFiscais().Clear();
        nfe->NotasFiscais().LoadFromFile(arquivo.toStdString());
        const auto inicio = std::chrono::steady_clock::now();
        nfe->NotasFiscais().Assinar();
        total += std::chrono::steady_clock::now() - inicio;
    }
    return total / kVezes;
}

// Any message means the road left its path: the benchmark stops there.
class PromptDeBancada final : public Prompt {
public:
    void show(const QString& text, const QString&, PromptIcon) override { falha(text); }
    PromptAnswer ask(const QString& text, const QString&, PromptButtons, PromptAnswer, PromptIcon) override
    {
        falha(text);
        return PromptAnswer::Nao;
    }
    std::optional<QString> input(const QString& title, const QString&, const QString&, bool) override
    {
        falha(title);
        return std::nullopt;
    }

private:
    static void falha(const QString& text) { throw std::runtime_error("mensagem inesperada: " + text.toStdString()); }
};

// The closing: 100,00 in cash.
int fechaComDinheiro(QDialog& d)
{
    auto* f = qobject_cast<fechamento::TfrmPDVFechamento*>(&d);
    if (!f)
        throw std::runtime_error("diálogo inesperado: " + d.objectName().toStdString());
    f->cbFormaPag[0]->setCurrentIndex(f->cbFormaPag[0]->findData(1));
    f->edValorPag[0]->setValue(100);
    f->Confirma();
    return d.result();
}

void escaneia(pdv::TfrmPDV& pdv, const QString& codigo)
{
    pdv.edCodigo->setText(codigo);
    pdv.EntraCodigo();
}

// One sale of the main road: the three codes, the closing in cash; the sale's id.
int vende(benchmark::State& state, pdv::TfrmPDV& pdv)
{
    escaneia(pdv, QStringLiteral("7891000000038"));
    escaneia(pdv, QStringLiteral("2*7891000000021"));
    escaneia(pdv, QStringLiteral("2020010004506"));
    const int id_venda = pdv.id_venda();
    pdv.acFechamento->trigger();
    if (pdv.id_venda() != 0)
        state.SkipWithError("a venda não foi fechada");
    return id_venda;
}

// The statements a sale sends once the session has prepared them (the steady state the
// counted sales reach after the first), and as many as the sale may send: each statement is
// a round trip the cashier waits for.
constexpr int kInstrucoesPorVenda = 50;

// One more sale with its statements recorded, saved one a line to QVX_BANCADA_INSTRUCOES
// (by default venda_pdv_instrucoes.txt in the current folder); how many there were.
int instrucoesDeUmaVenda(benchmark::State& state, pdv::TfrmPDV& pdv)
{
    QList<QByteArray> instrucoes;
    connection().recordStatements(&instrucoes);
    vende(state, pdv);
    connection().recordStatements(nullptr);
    const char* destino = std::getenv("QVX_BANCADA_INSTRUCOES");
    const std::string arquivo = destino && *destino ? destino : "venda_pdv_instrucoes.txt";
    std::ofstream saida(arquivo);
    for (const QByteArray& instrucao : instrucoes)
        saida << instrucao.simplified().constData() << '\n';
    std::fprintf(stderr, "%d instruções numa venda, listadas em %s\n", int(instrucoes.size()),
                 std::filesystem::absolute(arquivo).c_str());
    return int(instrucoes.size());
}

void VendaNoPdv(benchmark::State& state)
{
    if (pastaSchemas().empty()) {
        state.SkipWithError("QVX_SCHEMAS_DIR sem os schemas oficiais da NF-e");
        return;
    }
    QTemporaryDir pasta;
    test::AutoridadeNFCe autoridade;
    terminal(pasta, autoridade);
    loja();
    auto anterior = setPrompt(std::make_unique<PromptDeBancada>());
    fechamento::registrarTelas(ScreenRegistry::instance());
    issuing::RegistraEmissaoNFCe([] { return std::make_unique<DANFCeCronometrada>(); });
    setExecutorModal(fechaComDinheiro);
    std::unique_ptr<pdv::TfrmPDV> pdv(pdv::TfrmPDV::Create(nullptr));

    std::chrono::nanoseconds banco{0};
    std::chrono::nanoseconds parede{0};
    g_impressao = {};
    quint64 idas = 0;
    int64_t vendas = 0;
    int ultima = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        const auto esperaAntes = connection().waitTime();
        const quint64 idasAntes = connection().roundTrips();
        ultima = vende(state, *pdv);
        banco += connection().waitTime() - esperaAntes;
        idas += connection().roundTrips() - idasAntes;
        parede += std::chrono::steady_clock::now() - inicio;
        ++vendas;
    }
    const double n = double(std::max<int64_t>(vendas, 1));
    const auto ms = [n](std::chrono::nanoseconds t) { return std::chrono::duration<double, std::milli>(t).count() / n; };
    state.counters["banco_ms"] = ms(banco);
    // as many bare round trips as a sale's statements, on the same socket in the same run:
    // what the sale's database wait would be if the server answered each statement at once
    const int porVenda = int(double(idas) / n + 0.5);
    std::chrono::nanoseconds nuas{0};
    constexpr int kAmostras = 20;
    for (int i = 0; i < kAmostras; ++i) {
        const auto antes = connection().waitTime();
        for (int j = 0; j < porVenda; ++j)
            connection().exec(QStringLiteral("select 1"));
        nuas += connection().waitTime() - antes;
    }
    const double nuasMs = std::chrono::duration<double, std::milli>(nuas).count() / kAmostras;
    state.counters["idas_nuas_ms"] = nuasMs;
    state.counters["banco_por_idas_nuas"] = nuasMs > 0 ? ms(banco) / nuasMs : 0.0;
    // the rest of the wall time: screens, closing rules, the document, transport, signing
    state.counters["cliente_ms"] = ms(parede - banco - g_impressao);
    state.counters["danfce_ms"] = ms(g_impressao);
    state.counters["assinatura_ms"] =
        std::chrono::duration<double, std::milli>(tempoDeAssinatura(ultima)).count();
    state.counters["idas_ao_banco"] = double(idas) / n;
    const int instrucoes = instrucoesDeUmaVenda(state, *pdv);
    state.counters["instrucoes_venda"] = instrucoes;
    state.counters["instrucoes_limite"] = kInstrucoesPorVenda;
    if (instrucoes > kInstrucoesPorVenda)
        state.SkipWithError("a venda passou do limite de instruções ao banco");
    state.counters["documentos"] = double(autoridade.recebidas().size());
    state.SetItemsProcessed(vendas);

    pdv.reset();
    resetExecutorModal();
    issuing::RegistraEmissaoNFCe({});
    setPrompt(std::move(anterior));
    environment::resetComputerName();
    limpa();
}
BENCHMARK(VendaNoPdv)->Unit(benchmark::kMillisecond)->MinTime(qvx::bench::tempoMinimo(2.0));

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
