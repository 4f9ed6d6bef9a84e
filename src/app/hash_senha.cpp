// quorvix-hash-senha: reads one password from standard input (never from the command
// line) and prints its stored form, so that set-up scripts can create a user without the
// password ever being written anywhere in clear.

#include <QCoreApplication>
#include <QTextStream>
#include <exception>

#include "shell/users/senha_hash.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream entrada(stdin);
    QTextStream saida(stdout);
    QTextStream erros(stderr);
    const QString senha = entrada.readLine();
    if (senha.isEmpty()) {
        erros << "Informe a senha na entrada padrão.\n";
        return 2;
    }
    try {
        saida << qvx::geraHashSenha(senha) << '\n';
    } catch (const std::exception& e) {
        erros << "Não foi possível gerar o hash da senha: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
