#pragma once
// The pieces of an Integrador request as the shared XML writer writes them, on one line:
//   <Integrador><Identificador><Valor>n</Valor></Identificador>
//   <Componente Nome="..."><Metodo Nome="...">[<Construtor>...</Construtor>]
//   <Parametros><Parametro><Nome>..</Nome><Valor>..</Valor></Parametro>...</Parametros>
//   </Metodo></Componente></Integrador>

#include <string>
#include <string_view>

#include "fiscal/core/pcn_conversao.h"
#include "fiscal/core/xml/gerador.h"

namespace qvx {

// The frame around the parameters: Integrador, Identificador, Componente and Metodo.
class TMetodo {
public:
    explicit TMetodo(TGerador& AGerador) : FGerador(AGerador) {}

    // Opens the frame up to and including Metodo.
    void GerarMetodo(long long Identificador, std::string_view Componente, std::string_view Metodo);
    // Closes Metodo, Componente and Integrador.
    void FinalizarMetodo();

private:
    TGerador& FGerador;
};

// One Parametro element with its Nome and Valor.
class TParametro {
public:
    explicit TParametro(TGerador& AGerador) : FGerador(AGerador) {}

    // Texts are trimmed, escaped and lose their accents, except a value holding a CDATA
    // section, which is written as it is.
    void GerarParametro(std::string_view Nome, const ValorCampo& Valor, TpcnTipoCampo Tipo = tcStr);

private:
    TGerador& FGerador;
};

// The constructor block of a payment-validator request: its access key.
class TConstrutor {
public:
    explicit TConstrutor(TGerador& AGerador) : FGerador(AGerador) {}

    void GerarConstrutor(std::string_view ChaveAcessoValidador);

private:
    TGerador& FGerador;
};

// A writer set up for the Integrador: no declaration, no indentation.
void PrepararGeradorIntegrador(TGerador& Gerador);

}  // namespace qvx
