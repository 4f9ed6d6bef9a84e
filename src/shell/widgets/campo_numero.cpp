#include "shell/widgets/campo_numero.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "platform/brformat.h"

namespace qvx {
namespace {

constexpr double kMaximoPadrao = 999999999.99;

// What may stand in the field while a number is typed: an optional sign, digits with dot
// thousands in any place (the grouping is set again when the field is left) and at most
// one decimal comma. "R$" and spaces are allowed as they are shown around money.
const QRegularExpression& formaDigitavel()
{
    static const QRegularExpression forma(QStringLiteral("^\\s*(R\\$)?\\s*[-+]?[0-9.]*(,[0-9]*)?\\s*$"));
    return forma;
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
}

CampoNumero::CampoNumero(const char* nome, int decimais, QWidget* parent) : CampoNumero(parent)
{
    setObjectName(QLatin1String(nome));
    setDecimals(decimais);
}

QString CampoNumero::textoRecusa()
{
    return QStringLiteral("Digite um número, como 1.234,56.");
}

QString CampoNumero::textoAcimaDoMaximo() const
{
    const QString maximo = textFromValue(maximum());
    return nomeCampo_.isEmpty() ? QStringLiteral("O valor máximo deste campo é %1.").arg(maximo)
                                : QStringLiteral("O campo \"%1\" comporta no máximo %2.").arg(nomeCampo_, maximo);
}

void CampoNumero::limitaAColuna(int precisao, int escala)
{
    if (precisao <= 0 || escala < 0 || precisao < escala)
        return;
    const double limite = std::pow(10.0, precisao - escala) - std::pow(10.0, -std::min(decimals(), escala));
    if (limite < maximum())
        setMaximum(limite);
    if (-limite > minimum())
        setMinimum(-limite);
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
    return valor ? *valor : value();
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
    if (const auto valor = br::parseNumber(text))
        text = textFromValue(std::clamp(*valor, minimum(), maximum()));
}

void CampoNumero::keyPressEvent(QKeyEvent* event)
{
    // The numeric keypad's decimal key sends a dot on most layouts: here it is the comma.
    const bool decimalDoTeclado = (event->modifiers() & Qt::KeypadModifier) &&
                                  (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma);
    if (decimalDoTeclado) {
        QKeyEvent virgula(event->type(), Qt::Key_Comma, event->modifiers() & ~Qt::KeypadModifier,
                          QStringLiteral(","));
        keyPressEvent(&virgula);
        return;
    }
    const QString antes = lineEdit()->text();
    QDoubleSpinBox::keyPressEvent(event);
    const QString digitado = event->text();
    const bool tentouEscrever = !digitado.isEmpty() && digitado.at(0).isPrint();
    if (tentouEscrever && lineEdit()->text() == antes) {
        QString tentativa = antes;
        int pos = lineEdit()->cursorPosition();
        tentativa.insert(pos, digitado);
        if (validate(tentativa, pos) == QValidator::Invalid) {
            const auto valor = br::parseNumber(tentativa);
            recusa(valor && *valor > maximum() ? textoAcimaDoMaximo() : textoRecusa());
            return;
        }
    }
    if (!mensagemRecusa_.isEmpty() && lineEdit()->text() != antes)
        mensagemRecusa_.clear();
}

void CampoNumero::focusInEvent(QFocusEvent* event)
{
    QDoubleSpinBox::focusInEvent(event);
    // A new amount replaces the old one: the whole text is selected on entering the field.
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

void CampoNumero::recusa(const QString& mensagem)
{
    mensagemRecusa_ = mensagem;
    if (isVisible())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), mensagemRecusa_, this);
    Q_EMIT textoRecusado(mensagemRecusa_);
}

CampoNumero* campoNumero(const char* nome, int decimais, QWidget* parent)
{
    return new CampoNumero(nome, decimais, parent);
}

}  // namespace qvx
