#pragma once
// Builds the settings form's controls from the catalogue (chaves_configuracao.h): each
// with its object name (upper-cased, the key), caption, entries, range and limits, and
// marked with its key so that SalvaValoresXML and RecuperaValoresXML find it. The controls
// by kind:
//   CaixaMarcacao   QCheckBox with the caption
//   Edit            QLineEdit; EditMascarado hides what is typed
//   EditArquivo, EditPasta   EditCaminho
//   EditNumero      CampoNumero, two decimals in the Brazilian format, never negative
//   SpinEdit        QSpinBox within the range
//   GrupoOpcoes     GrupoOpcoes with the caption
//   ListaPorPosicao QComboBox at its first entry
//   ListaPorTexto   QComboBox with nothing selected; one that takes a typed text is editable
// Captions of the other kinds are for the form's labels (ChaveConfiguracao::legenda).

#include <QString>
#include <QVector>

class QWidget;

namespace qvx::configuracao {

struct ChaveConfiguracao;

QWidget* criaControle(const ChaveConfiguracao& linha, QWidget* pai);

// Every control of `pagina` (a page or a sub-page), marked and explicit, in table order.
QVector<QWidget*> criaControlesDaPagina(const QString& pagina, QWidget* pai);

// The catalogue row of a control built here; null for any other widget.
const ChaveConfiguracao* chaveDoControle(const QWidget& controle);

}  // namespace qvx::configuracao
