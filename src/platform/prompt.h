#pragma once
// One door for every message box, question and input box of the system.
// Production shows QMessageBox / QInputDialog; tests install a scripted prompt
// that answers in order and records the exact texts, titles and icons.

#include <QString>
#include <memory>
#include <optional>

namespace qvx {

enum class PromptIcon { Informacao, Aviso, Erro, Pergunta };
enum class PromptButtons { SimNao, SimNaoCancelar };
enum class PromptAnswer { Sim, Nao, Cancelar };

class Prompt {
public:
    virtual ~Prompt() = default;
    virtual void show(const QString& text, const QString& title, PromptIcon icon) = 0;
    virtual PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons,
                             PromptAnswer defaultAnswer, PromptIcon icon) = 0;
    // Returns nothing when the user cancels.
    virtual std::optional<QString> input(const QString& title, const QString& label,
                                         const QString& initial, bool secret) = 0;
};

// The prompt in use; the message-box prompt until another is installed.
Prompt& prompt();
// Installs a prompt for the process and returns the previous one.
std::unique_ptr<Prompt> setPrompt(std::unique_ptr<Prompt> p);

inline const QString kTituloAtencao = QStringLiteral("Atenção");

void informar(const QString& text, const QString& title = kTituloAtencao);
void avisar(const QString& text, const QString& title = kTituloAtencao);
void mostrarErro(const QString& text, const QString& title = kTituloAtencao);
bool perguntarSimNao(const QString& text, const QString& title = kTituloAtencao,
                     bool defaultNo = false);
PromptAnswer perguntarSimNaoCancelar(const QString& text, const QString& title = kTituloAtencao);

// While it lives, messages (`show`) are held, and shown when it ends: a unit of work that
// holds rows locked tells what happened after its transaction is over, with nothing locked
// while the message is on screen. Declare it before the transaction. Questions and input
// boxes pass through: they are asked before the transaction, never inside it.
class MensagensRetidas {
public:
    MensagensRetidas();
    ~MensagensRetidas();
    MensagensRetidas(const MensagensRetidas&) = delete;
    MensagensRetidas& operator=(const MensagensRetidas&) = delete;

private:
    class Retencao;
    Retencao* retencao_;
    std::unique_ptr<Prompt> anterior_;
};

// Message-box implementation used by the program.
class MessageBoxPrompt final : public Prompt {
public:
    void show(const QString& text, const QString& title, PromptIcon icon) override;
    PromptAnswer ask(const QString& text, const QString& title, PromptButtons buttons,
                     PromptAnswer defaultAnswer, PromptIcon icon) override;
    std::optional<QString> input(const QString& title, const QString& label, const QString& initial,
                                 bool secret) override;
};

}  // namespace qvx
