/*
 * Throws the library's exceptions and checks that what() returns the text intact, accents and line
 * break included, whether they are caught by library type or as std::exception.
 */
#include <gtest/gtest.h>

#include "fiscal/core/component/qvx_dfe_exception.h"

namespace qvx {
namespace {

TEST(DFeException, BothConstructorsKeepTheMessageUnchanged)
{
    const std::string mensagem = "Não encontrei inicio do URI: aspas inicial\r\nSegunda linha";
    try {
        throw EQvxDFeException::Create(mensagem);
    } catch (const EQvxDFeException& e) {
        EXPECT_EQ(e.what(), mensagem);
    }
    try {
        throw EQvxDFeException::CreateDef(mensagem);
    } catch (const std::exception& e) {  // callers may catch the standard base
        EXPECT_EQ(e.what(), mensagem);
    }
    // The handler names the parent type, so EQvxDFeExceptionNoPrivateKey must derive from it.
    try {
        throw EQvxDFeExceptionNoPrivateKey("Certificado não permite Exportar Chave Privada.");
    } catch (const EQvxDFeException& e) {
        EXPECT_STREQ(e.what(), "Certificado não permite Exportar Chave Privada.");
    }
}

}  // namespace
}  // namespace qvx
