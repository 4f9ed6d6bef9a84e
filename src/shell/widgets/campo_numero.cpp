#include "shell/widgets/campo_numero.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QAbstractItemView>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "platform/brformat.h"
#include "shell/forms/limites_colunas.h"
#include "shell/protecao.h"

namespace qvx {
namespace {

constexpr double kMaximoPadrao = 999999999.99;

// What may stand in the field while a number is typed: an optional sign, ASCII digits with
// dots and at most one decimal comma. "R$" and spaces are allowed as they are shown around
// money; a no-break space (a grouping of other countries' numbers) is no space of this one.
const QRegularExpression& formaDigitavel()
{
    static const QRegularExpression forma(
        QStringLiteral("^[ \\t\\r\\n]*(R\\$)?[ \\t]*[-+]?[0-9.]*(,[0-9]*)?[ \\t\\r\\n]*$"));
    return forma;
}

enum class Milhares { Certos, Incompletos, Errados };

// The dots of a typed number separate thousands only: "1.234.567,8", after a first group of
// one to three digits that does not begin with 0. A dot that is not followed by three digits
// ("2.50", "1.5") or follows a 0 ("0.500", the decimal point of another keyboard) would
// otherwise be read as a thousands dot and the number taken a hundred or a thousand times
// larger; incomplete while the last group is still being typed.
Milhares gruposDeMilhares(QString t)
{
    t = t.trimmed();
    t.remove(QStringLiteral("R$")).remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    t.remove(QLatin1Char('-')).remove(QLatin1Char('+'));
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    const QString inteira = virgula < 0 ? t : t.left(virgula);
    if (!inteira.contains(QLatin1Char('.')))
        return Milhares::Certos;
    const QStringList grupos = inteira.split(QLatin1Char('.'));
    if (grupos.front().size() > 3 || grupos.front().startsWith(QLatin1Char('0')))
        return Milhares::Errados;
    // a dot with no digit before it is held as typed, and refused when the field is left
    if (grupos.front().isEmpty())
        return Milhares::Incompletos;
    for (qsizetype i = 1; i < grupos.size(); ++i) {
        const bool ultimo = i == grupos.size() - 1;
        if (grupos[i].size() > 3 || (grupos[i].size() < 3 && !(ultimo && virgula < 0)))
            return Milhares::Errados;
        if (grupos[i].size() < 3)
            return Milhares::Incompletos;
    }
    return Milhares::Certos;
}

QString comNomeDoCampo(const QString& nome, const QString& comNome, const QString& semNome)
{
    return nome.isEmpty() ? semNome : comNome.arg(nome);
}

QString numeroAcimaDoMaximo(const QString& nome, double maximo, int decimais)
{
    const QString texto = br::number(maximo, decimais);
    return nome.isEmpty() ? QStringLiteral("O valor máximo deste campo é %1.").arg(texto)
                          : QStringLiteral("O campo \"%1\" comporta no máximo %2.").arg(nome, texto);
}

// Why the non-empty `t` is no number of a field named `nome` (empty when it is one): a
// letter, a sign where no negative is allowed, a dot not followed by three digits (the dot
// separates thousands only), more decimals than the field has, outside its limits.
QString motivoDoNumero(const QString& t, const QString& nome, int decimais, double minimo, double maximo)
{
    if (!formaDigitavel().match(t).hasMatch())
        return comNomeDoCampo(nome, QStringLiteral("O campo \"%1\" aceita só números, como 1.234,56."),
                       CampoNumero::textoRecusa());
    if (t.contains(QLatin1Char('-')) && minimo >= 0)
        return comNomeDoCampo(nome, QStringLiteral("O campo \"%1\" não aceita números negativos."),
                       QStringLiteral("Este campo não aceita números negativos."));
    if (gruposDeMilhares(t) != Milhares::Certos)
        return comNomeDoCampo(nome,
                       QStringLiteral("O campo \"%1\" não aceita \"") + t.trimmed() +
                           QStringLiteral("\": a vírgula separa os decimais (2,50) e o ponto só os milhares (1.234,56)."),
                       QStringLiteral("\"") + t.trimmed() +
                           QStringLiteral("\" não é um número: a vírgula separa os decimais (2,50) e o ponto só os milhares "
                                          "(1.234,56)."));
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    if (virgula >= 0 && t.trimmed().size() - t.trimmed().indexOf(QLatin1Char(',')) - 1 > decimais)
        return comNomeDoCampo(nome, QStringLiteral("O campo \"%1\" aceita no máximo ") + QString::number(decimais) +
                                 QStringLiteral(" casas decimais."),
                       QStringLiteral("Este campo aceita no máximo ") + QString::number(decimais) +
                           QStringLiteral(" casas decimais."));
    const auto valor = br::parseNumber(t);
    if (!valor)
        return comNomeDoCampo(nome, QStringLiteral("O campo \"%1\" aceita só números, como 1.234,56."),
                       CampoNumero::textoRecusa());
    if (*valor > maximo)
        return numeroAcimaDoMaximo(nome, maximo, decimais);
    if (*valor < minimo)
        return comNomeDoCampo(nome,
                       QStringLiteral("O campo \"%1\" aceita no mínimo ") + br::number(minimo, decimais) +
                           QLatin1Char('.'),
                       QStringLiteral("O valor mínimo deste campo é ") + br::number(minimo, decimais) +
                           QLatin1Char('.'));
    return {};
}

// The largest number a numeric(precisao, escala) column holds at `decimais`; nothing for a
// limit that cannot be told.
std::optional<double> limiteNumericoDaColuna(int precisao, int escala, int decimais)
{
    if (precisao <= 0 || escala < 0 || precisao < escala)
        return std::nullopt;
    return std::pow(10.0, precisao - escala) - std::pow(10.0, -std::min(decimais, escala));
}

}  // namespace

CampoNumero::CampoNumero(QWidget* parent) : QDoubleSpinBox(parent)
{
    setDecimals(2);
    setRange(0, kMaximoPadrao);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    // a text the program sets (a value shown, the field cleared) ends a refusal
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (!teclando_)
            mensagemRecusa_.clear();
    });
    // the base class wrote its first text before this class's forms were in place ("0.00"):
    // a field never given a value (a disabled one) shows it as every other does
    lineEdit()->setText(textFromValue(value()));
    // the mouse's paste reaches the text editor inside, past the keys (drops it never takes)
    lineEdit()->installEventFilter(this);
}

CampoNumero::CampoNumero(const char* nome, int decimais, QWidget* parent) : CampoNumero(parent)
{
    setObjectName(QLatin1String(nome));
    setDecimals(decimais);
    lineEdit()->setText(textFromValue(value()));
}

QString CampoNumero::textoRecusa()
{
    return QStringLiteral("Digite um número, como 1.234,56.");
}

QString CampoNumero::doCampo(const QString& comNome, const QString& semNome) const
{
    return comNomeDoCampo(nomeParaRecusa(), comNome, semNome);
}

QString CampoNumero::nomeParaRecusa() const
{
    if (!nomeCampo_.isEmpty())
        return nomeCampo_;
    // a field without a name of its own is named by the label that points at it
    if (const QWidget* janela = window()) {
        for (const QLabel* rotulo : janela->findChildren<QLabel*>()) {
            if (rotulo->buddy() == this) {
                QString t = rotulo->text();
                t.remove(QLatin1Char('&'));
                t = t.trimmed();
                if (t.endsWith(QLatin1Char(':')))
                    t.chop(1);
                return t.trimmed();
            }
        }
    }
    return {};
}

QString CampoNumero::motivoRecusa(const QString& texto) const
{
    if (!mensagemRecusa_.isEmpty())
        return mensagemRecusa_;
    QString t = texto;
    if (!prefix().isEmpty() && t.startsWith(prefix()))
        t.remove(0, prefix().size());
    if (!suffix().isEmpty() && t.endsWith(suffix()))
        t.chop(suffix().size());
    if (t.trimmed().isEmpty())
        return {};
    return motivoDoNumero(t, nomeParaRecusa(), decimals(), minimum(), maximum());
}

QString CampoNumero::motivoRecusa() const { return motivoRecusa(lineEdit()->text()); }

void CampoNumero::limpaRecusa() { mensagemRecusa_.clear(); }

void CampoNumero::setPercentual()
{
    if (maximum() > 100)
        setMaximum(100);
}

QString CampoNumero::textoAcimaDoMaximo() const
{
    return numeroAcimaDoMaximo(nomeParaRecusa(), maximum(), decimals());
}

void CampoNumero::limitaAColuna(int precisao, int escala)
{
    const auto limite = limiteNumericoDaColuna(precisao, escala, decimals());
    if (!limite)
        return;
    if (*limite < maximum())
        setMaximum(*limite);
    if (-*limite > minimum())
        setMinimum(-*limite);
}

double CampoNumero::value() const
{
    if (const QString motivo = motivoRecusa(); !motivo.isEmpty())
        throw RecusaNumero(motivo, const_cast<CampoNumero*>(this));
    return QDoubleSpinBox::value();
}

std::optional<double> CampoNumero::valor() const
{
    if (!motivoRecusa().isEmpty())
        return std::nullopt;
    return QDoubleSpinBox::value();
}

void CampoNumero::interpretText()
{
    // a refused text is kept as typed: read as a number it would become the last one shown
    if (const QString motivo = motivoRecusa(); !motivo.isEmpty()) {
        if (mensagemRecusa_.isEmpty())
            recusa(motivo);
        return;
    }
    QDoubleSpinBox::interpretText();
}

void CampoNumero::cola(const QString& colado)
{
    if (isReadOnly() || !isEnabled())
        return;
    // spaces, tabs and line ends only at either end (a no-break space stays, to be refused);
    // one pass from each end, whatever the length of what was copied
    const auto ponta = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    qsizetype inicio = 0;
    qsizetype fim = colado.size();
    while (inicio < fim && ponta(colado[inicio]))
        ++inicio;
    while (fim > inicio && ponta(colado[fim - 1]))
        --fim;
    const QString texto = colado.mid(inicio, fim - inicio);
    if (texto.isEmpty())
        return;
    QLineEdit* linha = lineEdit();
    QString resultado = linha->text();
    if (linha->hasSelectedText())
        resultado.replace(linha->selectionStart(), linha->selectedText().size(), texto);
    else
        resultado.insert(linha->cursorPosition(), texto);
    // the pasted text makes a new number: an earlier refusal does not speak for it
    mensagemRecusa_.clear();
    const QString motivo = motivoRecusa(resultado);
    if (!motivo.isEmpty()) {
        recusa(motivo);
        // a number typed over the selection afterwards starts anew
        selecionadoNaRecusa_ = false;
        return;
    }
    linha->insert(texto);
    if (linha->text() != resultado) {
        // the editor kept what it had: said, never silent
        recusa(doCampo(QStringLiteral("O campo \"%1\" aceita só números, como 1.234,56."), textoRecusa()));
        selecionadoNaRecusa_ = false;
    }
}

void CampoNumero::contextMenuEvent(QContextMenuEvent* event)
{
    // The text editor's menu, in Portuguese, its "Colar" through the same reading as Ctrl+V
    // (the editor's own menu would paste past it, a refused text dropped without a word).
    QLineEdit* linha = lineEdit();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editavel = !isReadOnly();
    const auto acao = [menu](const char* nome, const QString& texto, bool habilitada, auto&& faz) {
        QAction* a = menu->addAction(texto);
        a->setObjectName(QLatin1String(nome));
        a->setEnabled(habilitada);
        QObject::connect(a, &QAction::triggered, menu, faz);
    };
    acao("edit-undo", QStringLiteral("&Desfazer\tCtrl+Z"), editavel && linha->isUndoAvailable(), [linha] { linha->undo(); });
    acao("edit-redo", QStringLiteral("&Refazer\tCtrl+Y"), editavel && linha->isRedoAvailable(), [linha] { linha->redo(); });
    menu->addSeparator();
    acao("edit-cut", QStringLiteral("Recor&tar\tCtrl+X"), editavel && linha->hasSelectedText(), [linha] { linha->cut(); });
    acao("edit-copy", QStringLiteral("&Copiar\tCtrl+C"), linha->hasSelectedText(), [linha] { linha->copy(); });
    acao("edit-paste", QStringLiteral("Co&lar\tCtrl+V"), editavel && !QGuiApplication::clipboard()->text().isEmpty(),
         [this] { cola(QGuiApplication::clipboard()->text()); });
    acao("edit-delete", QStringLiteral("E&xcluir"), editavel && linha->hasSelectedText(), [linha] { linha->del(); });
    menu->addSeparator();
    acao("select-all", QStringLiteral("Selecionar &tudo\tCtrl+A"), !linha->text().isEmpty(), [linha] { linha->selectAll(); });
    menu->popup(event->globalPos());
    event->accept();
}

bool CampoNumero::eventFilter(QObject* alvo, QEvent* evento)
{
    if (alvo == lineEdit()) {
        if (evento->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(evento)->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection()) {
            cola(QGuiApplication::clipboard()->text(QClipboard::Selection));
            return true;
        }
    }
    return QDoubleSpinBox::eventFilter(alvo, evento);
}

QString CampoNumero::textFromValue(double value) const
{
    return br::number(value, decimals());
}

double CampoNumero::valueFromText(const QString& text) const
{
    QString t = text;
    if (!prefix().isEmpty() && t.startsWith(prefix()))
        t.remove(0, prefix().size());
    if (!suffix().isEmpty() && t.endsWith(suffix()))
        t.chop(suffix().size());
    const auto valor = br::parseNumber(t);
    return valor ? *valor : QDoubleSpinBox::value();
}

QValidator::State CampoNumero::validate(QString& text, int& pos) const
{
    Q_UNUSED(pos);
    QString t = text;
    if (!prefix().isEmpty() && t.startsWith(prefix()))
        t.remove(0, prefix().size());
    if (!suffix().isEmpty() && t.endsWith(suffix()))
        t.chop(suffix().size());
    if (!formaDigitavel().match(t).hasMatch())
        return QValidator::Invalid;
    if (t.contains(QLatin1Char('-')) && minimum() >= 0)
        return QValidator::Invalid;
    switch (gruposDeMilhares(t)) {
    case Milhares::Errados: return QValidator::Invalid;
    case Milhares::Incompletos: return QValidator::Intermediate;
    case Milhares::Certos: break;
    }
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    if (virgula >= 0 && t.size() - virgula - 1 > decimals())
        return QValidator::Invalid;
    const auto valor = br::parseNumber(t);
    if (!valor)
        return QValidator::Intermediate;
    if (*valor > maximum())
        return QValidator::Invalid;
    if (*valor < minimum())
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

void CampoNumero::fixup(QString& text) const
{
    // A number outside the limits is refused, never brought within them; one typed with more
    // decimals than the field shows is written as the field shows it.
    const auto valor = br::parseNumber(text);
    if (valor && *valor >= minimum() && *valor <= maximum() && gruposDeMilhares(text) == Milhares::Certos)
        text = textFromValue(*valor);
}

void CampoNumero::keyPressEvent(QKeyEvent* event)
{
    // The numeric keypad's decimal key sends a dot on most layouts: here it is the comma.
    if (DecimalDoTecladoNumerico(*event)) {
        QKeyEvent virgula(event->type(), Qt::Key_Comma, event->modifiers() & ~Qt::KeypadModifier,
                          QStringLiteral(","));
        keyPressEvent(&virgula);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        cola(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    // Enter on a text that is no number of the field does not take it as one
    const bool confirma = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (confirma && !motivoRecusa().isEmpty()) {
        recusa(motivoRecusa());
        event->accept();
        terminaEdicaoRecusada();
        return;
    }
    const QString digitado = event->text();
    const bool tentouEscrever = !digitado.isEmpty() && digitado.at(0).isPrint();
    // typing over a text selected after the refusal starts the number anew
    const bool selecaoNova = lineEdit()->hasSelectedText()
                             && !(selecionadoNaRecusa_ && lineEdit()->text() == textoNaRecusa_);
    if (tentouEscrever && selecaoNova)
        mensagemRecusa_.clear();
    const QString antes = lineEdit()->text();
    // keys typed after a refusal make no number for the form to see ("1e3" is not 13)
    const bool recusado = !mensagemRecusa_.isEmpty();
    teclando_ = true;
    {
        const QSignalBlocker calado(recusado ? this : nullptr);
        QDoubleSpinBox::keyPressEvent(event);
    }
    teclando_ = false;
    if (tentouEscrever && lineEdit()->text() == antes) {
        // what the key would have made: typed over the selection, else at the cursor
        QString tentativa = antes;
        int pos = lineEdit()->cursorPosition();
        if (lineEdit()->hasSelectedText()) {
            pos = lineEdit()->selectionStart();
            tentativa.replace(pos, lineEdit()->selectedText().size(), digitado);
        } else {
            tentativa.insert(pos, digitado);
        }
        if (validate(tentativa, pos) == QValidator::Invalid) {
            // the first key refused is the one told: "0.500" is refused at its dot, never
            // later as a number above the field's limit
            if (recusado) {
                recusa(mensagemRecusa_);
                return;
            }
            mensagemRecusa_.clear();
            const QString motivo = motivoRecusa(tentativa);
            recusa(motivo.isEmpty() ? doCampo(QStringLiteral("O campo \"%1\" aceita só números, como 1.234,56."),
                                              textoRecusa())
                                    : motivo);
            return;
        }
    }
    // A refusal stays while keys are only typed after it ("1e3" is not 13, "-5" is not 5): it
    // goes when something is taken out, the field is entered again or its value is set.
    if (!tentouEscrever && lineEdit()->text() != antes)
        mensagemRecusa_.clear();
    // mended: the number it now holds is told
    if (recusado && mensagemRecusa_.isEmpty() && motivoRecusa().isEmpty())
        Q_EMIT valueChanged(QDoubleSpinBox::value());
}

void CampoNumero::focusOutEvent(QFocusEvent* event)
{
    // A text that is no number of this field is kept as typed, with the reason, for the form
    // to refuse it: it is never read as another number nor replaced by the last one.
    const QString motivo = motivoRecusa(lineEdit()->text());
    if (!motivo.isEmpty()) {
        recusa(motivo);
        QWidget::focusOutEvent(event);
        terminaEdicaoRecusada();
        return;
    }
    QDoubleSpinBox::focusOutEvent(event);
}

void CampoNumero::focusInEvent(QFocusEvent* event)
{
    // a refusal stands until the text changes: entering the field again does not end it
    QDoubleSpinBox::focusInEvent(event);
    // A new amount replaces the old one: the whole text is selected on entering the field.
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

void CampoNumero::terminaEdicaoRecusada()
{
    // A form's slot that reads the refused field meets RecusaNumero and stops there: the
    // refusal is already beside the field, and the action that records refuses it by name.
    try {
        Q_EMIT editingFinished();
    } catch (const RecusaNumero&) {
    }
}

void CampoNumero::recusa(const QString& mensagem)
{
    mensagemRecusa_ = mensagem;
    textoNaRecusa_ = lineEdit()->text();
    selecionadoNaRecusa_ = lineEdit()->hasSelectedText();
    if (isVisible())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), mensagemRecusa_, this);
    Q_EMIT textoRecusado(mensagemRecusa_);
}

namespace {

class VirgulaDoTeclado : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress || !DecimalDoTecladoNumerico(*static_cast<QKeyEvent*>(evento)))
            return false;
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        QKeyEvent virgula(QEvent::KeyPress, Qt::Key_Comma, tecla->modifiers() & ~Qt::KeypadModifier,
                          QStringLiteral(","), tecla->isAutoRepeat(), tecla->count());
        QCoreApplication::sendEvent(alvo, &virgula);
        return true;
    }
};

// The cell's own editor, its keypad decimal key the comma.
class DelegadoVirgula : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* linha = qobject_cast<QLineEdit*>(editor))
            VirgulaNoTecladoNumerico(linha);
        return editor;
    }
};

}  // namespace

void VirgulaNoTecladoNumericoDaColuna(QAbstractItemView* grade, int coluna)
{
    grade->setItemDelegateForColumn(coluna, new DelegadoVirgula(grade));
}

bool DecimalDoTecladoNumerico(const QKeyEvent& tecla)
{
    return (tecla.modifiers() & Qt::KeypadModifier) &&
           (tecla.key() == Qt::Key_Period || tecla.key() == Qt::Key_Comma);
}

void VirgulaNoTecladoNumerico(QLineEdit* campo)
{
    static const QString nome = QStringLiteral("virgulaDoTeclado");
    if (!campo->findChild<QObject*>(nome, Qt::FindDirectChildrenOnly)) {
        auto* filtro = new VirgulaDoTeclado(campo);
        filtro->setObjectName(nome);
        campo->installEventFilter(filtro);
    }
}

CampoNumero* campoNumero(const char* nome, int decimais, QWidget* parent)
{
    return new CampoNumero(nome, decimais, parent);
}

RegraNumero::RegraNumero(QString nome, int decimais) : nome_(std::move(nome)), decimais_(decimais) {}

RegraNumero& RegraNumero::minimo(double v)
{
    minimo_ = v;
    return *this;
}

RegraNumero& RegraNumero::maximo(double v)
{
    maximo_ = std::min(maximo_, v);
    return *this;
}

RegraNumero& RegraNumero::negativos()
{
    minimo_ = -maximo_;
    return *this;
}

RegraNumero& RegraNumero::percentual() { return maximo(100); }

RegraNumero& RegraNumero::coluna(const QString& tabela, const QString& coluna)
{
    const auto limites = LimitesNumericosDaTabela(tabela);
    if (const auto it = limites.constFind(coluna); it != limites.constEnd()) {
        if (const auto limite = limiteNumericoDaColuna(it->first, it->second, decimais_)) {
            maximo_ = std::min(maximo_, *limite);
            minimo_ = std::max(minimo_, -*limite);
        }
    }
    return *this;
}

RegraNumero& RegraNumero::vazioEZero()
{
    vazioEZero_ = true;
    return *this;
}

QString RegraNumero::motivo(const QString& texto) const
{
    QString t = texto;
    t.remove(QStringLiteral("R$"));
    if (t.trimmed().isEmpty())
        return vazioEZero_ ? QString() : QStringLiteral("Preencha o campo \"%1\" com um número, como 1.234,56.").arg(nome_);
    return motivoDoNumero(t, nome_, decimais_, minimo_, maximo_);
}

std::optional<double> RegraNumero::valor(const QString& texto) const
{
    if (!motivo(texto).isEmpty())
        return std::nullopt;
    QString t = texto;
    t.remove(QStringLiteral("R$"));
    if (t.trimmed().isEmpty())
        return 0.0;
    return br::parseNumber(t);
}

double RegraNumero::le(const QString& texto, QWidget* campo) const
{
    if (const QString m = motivo(texto); !m.isEmpty())
        throw RecusaNumero(m, campo);
    return *valor(texto);
}

}  // namespace qvx
