// The main road of a sale on the point of sale: three codes scanned (one as "2*code", one
// weighed label), the closing with cash and change, and the closing receipt on the receipt
// printer (a file port), as the screens run it. Wall time per sale, split into the time spent
// waiting for the database server and the rest (screens, closing rules, receipt, printing).
// Run against a database loaded from db/: QVX_TEST_PGHOST / QVX_TEST_PGPORT / QVX_BENCH_DB.
// It uses company 9003 and user 9003, which it creates and removes at the end; the
// terminal's settings go to a temporary folder.
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

#include "conexao_bench.h"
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

namespace {

using namespace qvx;

constexpr int kEmpresa = 9003;

db::Connection& connection() { return bench::conexaoBench(); }

void limpa()
{
    connection().execScript(QStringLiteral(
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
        "delete from usuarios where usu_001 = %1;")
                                .arg(kEmpresa));
}

// The company, its cashier with an open cash session, cash and card, and the three products.
void loja()
{
    limpa();
    connection().execScript(QStringLiteral(
        "insert into empresas (emp_001, emp_002, emp_003, emp_004) "
        "  values (%1, 'BANCADA LTDA', 'Bancada', '11.222.333/0001-81') on conflict do nothing;"
        "insert into usuarios (usu_001, usu_002, usu_003, b_acesso_venda_pdv) values (%1, 'CAIXA BANCADA', 'bancada', true);"
        "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, %1, 'UNIDADE', 'UN'), (2, %1, 'QUILO', 'KG');"
        "insert into desc_tamanho_material (id_empresa) values (%1);"
        "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao) values "
        "  (1, %1, 'DINHEIRO', 1, false, false), (2, %1, 'CARTAO', 3, false, false);"
        "insert into materiais (mat_001, emp_001, mat_004, mat_003, mat_008, uni_001, sit_001, id_setor) values "
        "  (1, %1, '7891000000038', 'CAFE TORRADO E MOIDO 500G', 18.90, 1, 4, 1),"
        "  (2, %1, '7891000000021', 'BISCOITO RECHEADO 130G', 4.99, 1, 4, 1),"
        "  (3, %1, '2001', 'QUEIJO MUSSARELA FATIADO KG', 49.90, 2, 4, 1);"
        "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) "
        "  values (1, %1, 100, %1, 4, 'BANCADA');")
                                .arg(kEmpresa));
    RecProj.iEmp = kEmpresa;
    RecProj.iUsuario = kEmpresa;
    RecProj.sUsuario = QStringLiteral("CAIXA BANCADA");
    RecProj.iIDCaixa = 1;
}

// A terminal of its own: the label widths of the scale, the receipt printer on a file and
// the closing receipt switched on.
void terminal(const QTemporaryDir& pasta)
{
    environment::setBaseFolder(pasta.path());
    environment::setComputerName(QStringLiteral("BANCADA"));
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

void VendaNoPdv(benchmark::State& state)
{
    QTemporaryDir pasta;
    terminal(pasta);
    loja();
    auto anterior = setPrompt(std::make_unique<PromptDeBancada>());
    fechamento::registrarTelas(ScreenRegistry::instance());
    setExecutorModal(fechaComDinheiro);
    std::unique_ptr<pdv::TfrmPDV> pdv(pdv::TfrmPDV::Create(nullptr));

    std::chrono::nanoseconds banco{0};
    quint64 idas = 0;
    int64_t vendas = 0;
    for (auto _ : state) {
        const auto esperaAntes = connection().waitTime();
        const quint64 idasAntes = connection().roundTrips();
        escaneia(*pdv, QStringLiteral("7891000000038"));
        escaneia(*pdv, QStringLiteral("2*7891000000021"));
        escaneia(*pdv, QStringLiteral("2020010004506"));
        pdv->acFechamento->trigger();
        if (pdv->id_venda() != 0)
            state.SkipWithError("a venda não foi fechada");
        banco += connection().waitTime() - esperaAntes;
        idas += connection().roundTrips() - idasAntes;
        ++vendas;
    }
    const double n = double(std::max<int64_t>(vendas, 1));
    state.counters["banco_ms"] = std::chrono::duration<double, std::milli>(banco).count() / n;
    state.counters["idas_ao_banco"] = double(idas) / n;
    state.SetItemsProcessed(vendas);

    pdv.reset();
    resetExecutorModal();
    setPrompt(std::move(anterior));
    environment::resetComputerName();
    limpa();
}
BENCHMARK(VendaNoPdv)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
