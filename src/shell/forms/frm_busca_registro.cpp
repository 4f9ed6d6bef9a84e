/*
 * Shows a query in a grid, lets the user narrow it and hands back one value from the chosen row.
 * The constructor builds the controls, opens the first query and fills the column list from its
 * result. A search goes through Pesquisar to abreConsulta, which reruns the statement and keeps
 * the current row and the confirm button in step with the rows found. Confirma stores
 * valor_retorno and closes the window, after which the caller reads it.
 */
#include "shell/forms/frm_busca_registro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "platform/prompt.h"
#include "shell/forms/frm_modelo_consulta_tabela_unica.h"
#include "shell/forms/grade_consulta.h"
#include "shell/forms/teclas_consulta.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"
#include "shell/widgets/teclado_touch.h"

namespace qvx {
namespace {

constexpr int kLarguraMinimaColuna = 65;

}  // namespace

TfrmBuscaRegistro::TfrmBuscaRegistro(QWidget* sender, const QString& sql_consulta,
                                     const QList<int>& campos_visiveis_grid, const QStringList& descricao_campos,
                                     int indice_campo_retorno, int indice_padrao_filtro, const QString& filtro_where,
                                     int largura_janela, int altura_janela, bool modo_touch, const QString& order_by,
                                     const db::Params& filtro_params)
    : QDialog(sender), sqlConsulta_(sql_consulta), camposVisiveis_(campos_visiveis_grid),
      descricoes_(descricao_campos), indiceCampoRetorno_(indice_campo_retorno), filtroWhere_(filtro_where),
      filtroParams_(filtro_params), modoTouch_(modo_touch)
{
    setObjectName(QStringLiteral("frmBuscaRegistro"));
    setWindowTitle(QStringLiteral("Busca"));

    edBusca = new QLineEdit(this);
    edBusca->setObjectName(QStringLiteral("edBusca"));
    cbCampoFiltro = new QComboBox(this);
    cbCampoFiltro->setObjectName(QStringLiteral("cbCampoFiltro"));
    ckTermoParcialBusca = new QCheckBox(QStringLiteral("Busca por termo parcial"), this);
    ckTermoParcialBusca->setObjectName(QStringLiteral("ckTermoParcialBusca"));
    btPesquisar = criaBotao(QStringLiteral("btPesquisar"), QStringLiteral("Pesquisar"), this);

    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    dsConsulta = new GradeModel(this);
    preparaGrade(*cxGrid1, dsConsulta);

    grTecladoTouch = new QGroupBox(this);
    grTecladoTouch->setObjectName(QStringLiteral("grTecladoTouch"));
    kbTeclado = new TecladoTouch(grTecladoTouch);
    kbTeclado->setObjectName(QStringLiteral("kbTeclado"));
    kbTeclado->setAlvo(edBusca);
    // centraTeclado puts the keyboard 8 pixels down, so 16 extra leave 8 below it as well.
    grTecladoTouch->setFixedHeight(kbTeclado->height() + 16);
    grTecladoTouch->setVisible(modo_touch);

    btConfirma = criaBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"), this);
    btCancelar = criaBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"), this);

    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Termo de busca:"), this));
    busca->addWidget(edBusca, 1);
    busca->addWidget(new QLabel(QStringLiteral("Buscando por:"), this));
    busca->addWidget(cbCampoFiltro);
    busca->addWidget(ckTermoParcialBusca);
    busca->addWidget(btPesquisar);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btConfirma);
    botoes->addWidget(btCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(busca);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(grTecladoTouch);
    layout->addLayout(botoes);

    connect(btPesquisar, &QPushButton::clicked, this, &TfrmBuscaRegistro::Pesquisar);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmBuscaRegistro::Confirma);
    connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxGrid1, &QTableView::doubleClicked, this, [this] {
        if (btConfirma->isEnabled())
            Confirma();
    });
    teclas_ = new TeclasConsulta(this, edBusca, cxGrid1, [this] { Pesquisar(); }, [this] { Confirma(); });

    // A requested size counts only above its threshold: 800 x 300 is taken as it is, though 300 is
    // lower than the default 420, while 500 x 200 or zeros leave 660 x 420.
    QSize tamanho(660, 420);
    if (largura_janela > 660)
        tamanho.setWidth(largura_janela);
    if (altura_janela > 280)
        tamanho.setHeight(altura_janela);
    resize(tamanho);

    ckTermoParcialBusca->setChecked(
        LerBooleanConfig(kChaveTermoParcialBusca, settings::caminhoConfiguracaoTerminal(), false));

    // Opened before the column list is filled, because the loop below needs the result's column
    // count and names. Without a given order, "1" sorts by the first selected column.
    abreConsulta({}, {}, order_by.trimmed().isEmpty() ? QStringLiteral("1") : order_by);
    for (int i = 0; i < camposVisiveis_.size(); ++i) {
        const int coluna = camposVisiveis_[i];
        // Columns outside the result are skipped, so a position in the list may differ from the
        // column number; that number travels as the item's data.
        if (coluna < 0 || coluna >= dsConsulta->columnCount())
            continue;
        // Captions are used only when there is one for each visible column: 3 columns with 2
        // captions show the query's own names.
        cbCampoFiltro->addItem(descricoes_.size() == camposVisiveis_.size() ? descricoes_[i]
                                                                            : dsConsulta->columnName(coluna),
                               coluna);
    }
    // This index is a position in the filled list, not a column of the query; one out of range
    // leaves the selection as it is.
    if (indice_padrao_filtro >= 0 && indice_padrao_filtro < cbCampoFiltro->count())
        cbCampoFiltro->setCurrentIndex(indice_padrao_filtro);
}

void TfrmBuscaRegistro::abreConsulta(const QString& condicao, const db::Params& params, const QString& ordem)
{
    // The limit follows the sort, so a larger result is cut to its first 1000 rows in that order.
    // The search values go into a copy of the fixed filter's parameters, which keeps one search's
    // values out of the next.
    dsConsulta->abre(db::mainConnection(),
                     montaSqlConsulta(sqlConsulta_, filtroWhere_, condicao.isEmpty() ? QStringLiteral(" ") : condicao,
                                      QStringLiteral("order by ") + ordem + QStringLiteral("\n limit 1000 ")),
                     db::Params(filtroParams_).setAll(params));
    // With a current row set at once, Confirma can be used without a click in the grid.
    if (dsConsulta->rowCount() > 0)
        cxGrid1->setCurrentIndex(dsConsulta->index(0, 0));
    btConfirma->setEnabled(dsConsulta->rowCount() > 0);
    configuraGrade(*cxGrid1, *dsConsulta, camposVisiveis_, descricoes_, kLarguraMinimaColuna);
}

QString TfrmBuscaRegistro::sqlAtual() const { return dsConsulta->sql(); }

void TfrmBuscaRegistro::Pesquisar()
{
    const ModoBuscaTexto modo = ckTermoParcialBusca->isChecked() ? ModoBuscaTexto::Contem : ModoBuscaTexto::IniciaCom;
    // The new query is passed as a callback, so condition, values and sort column arrive together
    // from the helper.
    pesquisaColuna(*cbCampoFiltro, *edBusca, *cxGrid1, *dsConsulta, modo,
                   [this](const CondicaoBusca& condicao, const QString& coluna) {
                       abreConsulta(condicao.sql, condicao.params, coluna);  // sorted by the column searched
                   });
}

void TfrmBuscaRegistro::Confirma()
{
    // Needed besides the disabled button, since the key handler also calls this method; the window
    // then stays open.
    if (dsConsulta->rowCount() == 0)
        return;
    // only the remembered choice can be lost (and is told); the row is still returned, and a
    // file another program holds keeps the window no longer than a remembered choice waits
    LembraEscolhaConfig(kChaveTermoParcialBusca, ckTermoParcialBusca->isChecked(),
                        settings::caminhoConfiguracaoTerminal());
    const QModelIndex atual = cxGrid1->currentIndex();
    // Row 0 exists here because the empty result has already returned.
    const int linha = atual.isValid() ? atual.row() : 0;
    // A return column outside the result still confirms the row, with a null value, so a caller
    // must look at Tag() to tell this from a cancel.
    const bool coluna = indiceCampoRetorno_ >= 0 && indiceCampoRetorno_ < dsConsulta->columnCount();
    valor_retorno = coluna ? dsConsulta->valor(linha, indiceCampoRetorno_) : QVariant();
    accept();
}

void TfrmBuscaRegistro::centraTeclado()
{
    // The offset is worked out in window coordinates, but the keyboard is a child of the group
    // box, so the box's own x is taken off. A window of 700 and a keyboard of 601 give 42.5,
    // rounded to 43; with the box at 9 the keyboard goes to 34. A negative result becomes 0.
    const int esquerda = static_cast<int>(std::lround((width() - kbTeclado->width() - 14) / 2.0));
    kbTeclado->move(std::max(0, esquerda - grTecladoTouch->x()), 8);
}

void TfrmBuscaRegistro::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    teclas_->observaControles();
    // The keyboard sits in no layout, so it is placed by hand here and again on each resize.
    centraTeclado();
    edBusca->setFocus();
}

void TfrmBuscaRegistro::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    centraTeclado();
}

}  // namespace qvx
