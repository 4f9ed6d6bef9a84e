/*
 * Shared behaviour of the invoice list windows: building the filters and the grid, checking what
 * is typed in them, and opening the editor on a row. The party and the CFOP follow the same path,
 * in which leaving the field or picking from a search ends in one check that shows the name or
 * clears the field. Rows are read from qrNotas by the grid's current row, so the list that fills
 * the grid must keep both in the same order. Adding and changing an invoice go through one
 * function that opens the editor and then runs Filtrar again.
 */
#include "backoffice/notas/lista_notas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "backoffice/comum/campos_contas.h"
#include "backoffice/notas/consultas_nota.h"
#include "platform/prompt.h"
#include "shell/forms/frm_busca_registro.h"
#include "shell/funcao_db.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/widgets/campo_data.h"

namespace qvx::backoffice {

// The period starts on the first day of the month of DataServer's date and ends on that date: on
// 17 March it runs from 1 to 17 March. The two combo boxes are created empty, and nothing is
// queried here, so the derived list fills them and decides when to call Filtrar.
TfrmListaNotas::TfrmListaNotas(QWidget* sender, int id_usuario, DescricaoListaNotas descricao)
    : TfrmListaBackoffice(sender), id_usuario_nota(id_usuario), descricao_(std::move(descricao))
{
    const QDate hoje = DataServer().date();
    dtpDataInicial = campoData("dtpDataInicial", QDate(hoje.year(), hoje.month(), 1));
    dtpDataFinal = campoData("dtpDataFinal", hoje);
    cbFiltroData = nomeado(new QComboBox, "cbFiltroData");
    cbFiltroSituacao = nomeado(new QComboBox, "cbFiltroSituacao");
    // Refers to the member, since the parameter was already moved from in the initialiser list.
    const ParteListaNotas& parte = descricao_.parte;
    edCodParte = campoCodigo(qPrintable(QStringLiteral("edCod") + parte.rotulo));
    btBuscaParte = nomeado(new QPushButton(QStringLiteral("...")), qPrintable(QStringLiteral("btBusca") + parte.rotulo));
    lbParte = nomeado(new QLabel, qPrintable(QStringLiteral("lb") + parte.rotulo));
    edCFOP = nomeado(new QLineEdit, "edCFOP");
    edCFOP->setMaxLength(4);
    btBuscaCFOP = nomeado(new QPushButton(QStringLiteral("...")), "btBuscaCFOP");
    lbCFOP = nomeado(new QLabel, "lbCFOP");
    btFiltrar = nomeado(new QPushButton(QStringLiteral("Filtrar")), "btFiltrar");
    grNotas = nomeado(new QTableWidget, "grNotas");
    grNotas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grNotas->setSelectionMode(QAbstractItemView::SingleSelection);
    grNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btSair = nomeado(new QPushButton(QStringLiteral("Sair (Esc)")), "btSair");
    btIncluir = nomeado(new QPushButton(QStringLiteral("Incluir")), "btIncluir");
    btAlterar = nomeado(new QPushButton(QStringLiteral("Alterar")), "btAlterar");
    btExcluir = nomeado(new QPushButton(QStringLiteral("Excluir")), "btExcluir");

    connect(edCodParte, &QLineEdit::editingFinished, this, &TfrmListaNotas::saiParte);
    connect(btBuscaParte, &QPushButton::clicked, this, &TfrmListaNotas::buscaParte);
    connect(edCFOP, &QLineEdit::editingFinished, this, &TfrmListaNotas::saiCFOP);
    connect(btBuscaCFOP, &QPushButton::clicked, this, &TfrmListaNotas::buscaCFOP);
    // the actions are virtual or the list's own: they are called through the object
    connect(btFiltrar, &QPushButton::clicked, this, [this] { Filtrar(); });
    connect(btIncluir, &QPushButton::clicked, this, [this] { Incluir(); });
    connect(btAlterar, &QPushButton::clicked, this, [this] { Alterar(); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { Excluir(); });
    connect(grNotas, &QTableWidget::cellDoubleClicked, this, [this] { Alterar(); });
}

// Takes grid row 1 and part of row 2, leaving row 0 to the calling list. The party's name spans
// columns 3 and 4, so the CFOP caption begins at column 5, and its description sits below it from
// that same column.
void TfrmListaNotas::linhaParteECfop(QGridLayout& filtros, int largura_cfop)
{
    filtros.addWidget(new QLabel(descricao_.parte.rotulo), 1, 0);
    filtros.addWidget(edCodParte, 1, 1);
    filtros.addWidget(btBuscaParte, 1, 2);
    filtros.addWidget(lbParte, 1, 3, 1, 2);
    filtros.addWidget(new QLabel(QStringLiteral("CFOP")), 1, 5);
    filtros.addWidget(edCFOP, 1, 6);
    filtros.addWidget(btBuscaCFOP, 1, 7);
    filtros.addWidget(lbCFOP, 2, 5, 1, largura_cfop);
}

QString TfrmListaNotas::cfopFiltro() const
{
    return edCFOP->text().trimmed();
}

// Blank or non-numeric text, a code of zero or less and a code without a name all end alike:
// codigo_parte_ becomes 0 and both field and label are emptied. With "12" typed and a name found,
// codigo_parte_ is 12 and the label shows the name. This is the one place that changes
// codigo_parte_, so codigoParte() gives the last checked code and not the raw text.
void TfrmListaNotas::saiParte()
{
    bool numero = false;
    const int codigo = edCodParte->text().trimmed().toInt(&numero);
    const QString nome = numero && codigo > 0 ? descricao_.parte.nome(db::mainConnection(), RecProj.iEmp, codigo)
                                              : QString();
    codigo_parte_ = nome.isEmpty() ? 0 : codigo;
    if (nome.isEmpty())
        edCodParte->clear();
    lbParte->setText(nome);
}

void TfrmListaNotas::buscaParte()
{
    const ParteListaNotas& parte = descricao_.parte;
    // The value bound as empresa_busca must match the placeholder in the party's filter, which
    // keeps the search to the login company.
    TfrmBuscaRegistro busca(this, parte.sql_busca, todasAsColunas(parte.titulos_busca), parte.titulos_busca, 0, 1,
                            parte.filtro_busca, 800, 500, false, {},
                            {{QStringLiteral("empresa_busca"), RecProj.iEmp}});
    executarModal(busca);
    // Setting the text from code does not emit editingFinished, so saiParte is called by hand;
    // without it the name and codigo_parte_ would stay those of the previous party.
    if (busca.Tag() == 1) {
        edCodParte->setText(busca.valor_retorno.toString());
        saiParte();
    }
}

void TfrmListaNotas::saiCFOP()
{
    // Cleared before the lookup so that a blank or unknown CFOP cannot keep the previous
    // description. An unknown one is also removed from the field, and cfopFiltro() then returns an
    // empty text.
    lbCFOP->clear();
    const QString cfop = cfopFiltro();
    if (cfop.isEmpty())
        return;
    if (const std::optional<QString> descricao = DescricaoCfop(db::mainConnection(), cfop))
        lbCFOP->setText(*descricao);
    else
        edCFOP->clear();
}

void TfrmListaNotas::buscaCFOP()
{
    // No value means nothing was picked, and the current filter is then left as it was.
    if (const std::optional<QString> cfop = EscolheCfop(this, descricao_.filtro_busca_cfop)) {
        edCFOP->setText(*cfop);
        saiCFOP();
    }
}

int TfrmListaNotas::linhaAtual() const
{
    // currentRow() is -1 when the grid has no current cell. The upper bound also rejects a grid
    // row that has no counterpart in qrNotas.
    const int l = grNotas->currentRow();
    return l >= 0 && l < qrNotas.rowCount() ? l : -1;
}

int TfrmListaNotas::linhaSelecionada()
{
    const int l = linhaAtual();
    if (l < 0)
        informar(QStringLiteral("Nenhuma nota selecionada!"));
    return l;
}

// Looks the column up by name, so the query's column order may change but its names may not. The
// row is not checked here; it should come from linhaAtual() or linhaSelecionada().
QVariant TfrmListaNotas::campo(int linha, const char* nome) const
{
    return qrNotas.value(linha, qrNotas.columnIndex(QLatin1String(nome)));
}

// The key travels under the name in chave_editor, so the editor's parameter and the query's column
// must share that name. Filtrar runs once open returns, whatever the result, to reread the rows.
void TfrmListaNotas::abreEditor(const QVariant& id, const QString& legenda)
{
    ScreenRegistry::instance().open(descricao_.tela_editor, this,
                                    {{QStringLiteral("id_usuario_nota"), id_usuario_nota},
                                     {descricao_.chave_editor, id}},
                                    legenda);
    Filtrar();
}

void TfrmListaNotas::Incluir()
{
    abreEditor(0, btIncluir->text());
}

void TfrmListaNotas::Alterar()
{
    const int l = linhaSelecionada();
    // With no row selected the user has already been told by linhaSelecionada, so nothing more
    // happens. The Latin-1 temporary lives until the whole call ends, which keeps the pointer
    // given to campo valid.
    if (l >= 0)
        abreEditor(campo(l, descricao_.chave_editor.toLatin1().constData()), btAlterar->text());
}

}  // namespace qvx::backoffice
