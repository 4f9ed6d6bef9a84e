#pragma once
// Common helpers: terminal name and address, digit filters, Brazilian document check
// digits, masks, questions, form lookup, text padding, lists and the day log file.

#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <optional>

#include "platform/resposta_balanca.h"

class QLabel;
class QLineEdit;

namespace qvx {

QString NomeDoTerminal();
// First IPv4 address of the name ("localhost" resolves the computer's own name);
// nothing when the name does not resolve.
std::optional<QString> GetIP(const QString& hostName);

QString ApenasNumero(const QString& texto);
inline QString ApenasNumeros(const QString& texto) { return ApenasNumero(texto); }
bool Valida_CNPJ(const QString& texto);
bool Valida_CPF(const QString& texto);

// Rebuilds `texto` from its digits and the edit mask ("9" takes a digit, anything else is
// copied) while the field is being edited; without a mask the digits alone remain.
void Ajusta_Valor_Mask(QString& texto, const QString& mascara, bool emEdicao);

bool Confirma(const QString& mensagem, const QString& titulo, bool padraoNao = false);

// The first open window of class F (or derived) whose object name is `nome`.
template <class F>
F* Verifica_Form(const QString& nome)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<F*>(w); f && f->objectName() == nome)
            return f;
    return nullptr;
}

// Brings the window to the front, or creates it (not modal) when none is open.
void Chama_Form(const QString& nome, const std::function<QWidget*()>& criar,
                const std::function<QWidget*(const QString&)>& localizar);
template <class F>
void Chama_Form(const QString& nome)
{
    Chama_Form(
        nome, [] { return static_cast<QWidget*>(new F); },
        [](const QString& n) { return static_cast<QWidget*>(Verifica_Form<F>(n)); });
}

void TestarFocoField(QWidget* controle);

// Leaving a code edit that names a record by its number: fills `rotulo` with the first
// column of `sqlBusca` (its "%d" filled with the number) or clears both.
void LookupBuscaExit(int& numero, QLineEdit* edit, QLabel* rotulo, const QString& sqlBusca,
                     const QString& registro, bool avisar);

// The program's own version; empty for any other file.
QString GetFileVersion(const QString& arquivo);
QStringList GetFileList(const QString& padrao);

QStringList QuebraStringEmStringList(const QString& texto, QChar separador);
QString StringListToString(const QStringList& lista, bool quebraLinha, const QString& separador);
QString IntArrayToString(const QList<int>& numeros, const QString& separador);

inline QList<int> CriaIntegerArray(std::initializer_list<int> v) { return QList<int>(v); }
inline QStringList CriaStringArray(std::initializer_list<QString> v) { return QStringList(v); }
inline QVariantList CriaVariantArray(std::initializer_list<QVariant> v) { return QVariantList(v); }
template <class T>
QList<T> ClonaArray(const QList<T>& origem) { return QList<T>(origem.cbegin(), origem.cend()); }
inline bool IsNumberInArray(int numero, const QList<int>& lista) { return lista.contains(numero); }
inline bool InteiroNoConjunto(int numero, std::initializer_list<int> conjunto)
{
    return std::find(conjunto.begin(), conjunto.end(), numero) != conjunto.end();
}

inline bool Empty(const QString& texto) { return texto.trimmed().isEmpty(); }
QString ReplicarCaracter(const QString& caracter, int quantidade);
// Direction "E" pads on the right, "D" on the left, "C" on both sides (the smaller half
// first); the result is always cut to `largura` characters.
QString AcertaTexto(const QString& texto, const QString& direcao, int largura, const QString& preenchimento = QStringLiteral(" "));
// A scale's raw answer as the settings form and the logs show it.
using dispositivos::ConverteRespostaBalanca;

// Creates the folder with its parents; throws when it still does not exist.
void criarDiretorio(const QString& pasta);
QString FormatarCaminhoDir(const QString& pasta);
// Appends one line to "<pasta>ServerSAT_ddmmyyyy.log".
void GravarLog(const QString& pasta, const QString& prefixo, const QString& texto);

}  // namespace qvx
