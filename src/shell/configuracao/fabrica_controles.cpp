/*
 * Turns catalogue rows into widgets. criaControle picks the widget by the row's kind, then names
 * it, stamps it with the row's key and enables or disables it. chaveDoControle goes the other way,
 * from the stamp back to the row, which lets the loading and saving code walk plain widgets
 * without a table of its own. The parent passed in owns the widgets created.
 */
#include "shell/configuracao/fabrica_controles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <limits>

#include "shell/configuracao/chaves_configuracao.h"
#include "shell/configuracao/edit_caminho.h"
#include "shell/configuracao/grupo_opcoes.h"
#include "shell/widgets/campo_numero.h"

namespace qvx::configuracao {
namespace {

constexpr char kPropriedadeChave[] = "qvxChaveConfiguracao";
constexpr double kMaiorValor = 999999999.99;

QLineEdit* criaEdit(const ChaveConfiguracao& linha, QWidget* pai)
{
    auto* edit = new QLineEdit(pai);
    if (linha.tipo == TipoControle::EditMascarado)
        edit->setEchoMode(QLineEdit::Password);
    // A limit of zero or less means none is set, and the edit keeps Qt's own maximum length.
    if (linha.limiteTexto > 0)
        edit->setMaxLength(linha.limiteTexto);
    return edit;
}

CampoNumero* criaEditNumero(QWidget* pai)
{
    auto* edit = new CampoNumero(pai);
    edit->setRange(0.0, kMaiorValor);
    return edit;
}

QSpinBox* criaSpinEdit(const ChaveConfiguracao& linha, QWidget* pai)
{
    auto* spin = new QSpinBox(pai);
    // Without a range of its own the spin takes the whole int range: Qt's default of 0 to 99 would
    // silently clamp a stored value such as 250 to 99.
    if (linha.faixa)
        spin->setRange(linha.faixa->minimo, linha.faixa->maximo);
    else
        spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return spin;
}

QComboBox* criaLista(const ChaveConfiguracao& linha, QWidget* pai)
{
    auto* lista = new QComboBox(pai);
    lista->setEditable(linha.aceitaDigitado);
    // A typed text is the value itself, never added to the entries.
    lista->setInsertPolicy(QComboBox::NoInsert);
    lista->addItems(linha.entradas);
    // Qt selects the first entry when items are added to an empty list, so the selection is
    // cleared here. A list by position keeps that first entry.
    if (linha.tipo == TipoControle::ListaPorTexto)
        lista->setCurrentIndex(-1);
    return lista;
}

QWidget* criaPorTipo(const ChaveConfiguracao& linha, QWidget* pai)
{
    switch (linha.tipo) {
    case TipoControle::CaixaMarcacao:
        return new QCheckBox(linha.legenda, pai);
    case TipoControle::Edit:
    case TipoControle::EditMascarado:
        return criaEdit(linha, pai);
    case TipoControle::EditArquivo:
        return new EditCaminho(EditCaminho::Modo::Arquivo, pai);
    case TipoControle::EditPasta:
        return new EditCaminho(EditCaminho::Modo::Pasta, pai);
    case TipoControle::EditNumero:
        return criaEditNumero(pai);
    case TipoControle::SpinEdit:
        return criaSpinEdit(linha, pai);
    case TipoControle::GrupoOpcoes:
        return new GrupoOpcoes(linha.legenda, linha.entradas, pai);
    case TipoControle::ListaPorPosicao:
    case TipoControle::ListaPorTexto:
        break;
    }
    // Both list kinds leave the switch and share this construction; criaLista tells them apart
    // itself.
    return criaLista(linha, pai);
}

}  // namespace

QWidget* criaControle(const ChaveConfiguracao& linha, QWidget* pai)
{
    QWidget* controle = criaPorTipo(linha, pai);
    controle->setObjectName(linha.nomeControle);
    controle->setProperty(kPropriedadeChave, linha.chave);
    controle->setEnabled(!linha.desabilitado);
    return controle;
}

QVector<QWidget*> criaControlesDaPagina(const QString& pagina, QWidget* pai)
{
    QVector<QWidget*> controles;
    for (const ChaveConfiguracao* linha : chavesDaPagina(pagina))
        controles.append(criaControle(*linha, pai));
    return controles;
}

const ChaveConfiguracao* chaveDoControle(const QWidget& controle)
{
    const QVariant chave = controle.property(kPropriedadeChave);
    // A widget that criaControle did not stamp has no such property, and the invalid QVariant
    // gives null.
    return chave.isValid() ? chaveConfiguracao(chave.toString()) : nullptr;
}

}  // namespace qvx::configuracao
