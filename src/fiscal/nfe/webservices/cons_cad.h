#pragma once
// The taxpayer-registry messages: the request ConsCad (by state registration, CNPJ or CPF,
// in that priority) and the reply retConsCad with one entry per registration found.

#include <string>

#include "fiscal/core/data_hora.h"
#include "fiscal/core/lista_propria.h"
#include "fiscal/core/xml/gerador.h"
#include "fiscal/core/xml/leitor.h"

namespace qvx {

class TConsCad {
public:
    std::string UF;
    std::string IE;
    std::string CNPJ;
    std::string CPF;
    std::string Versao;
    TGerador Gerador;

    // At most one key is written: IE, else CNPJ, else CPF (an 11-digit CNPJ goes as a CPF).
    // True when the writer raised no alert.
    bool GerarXML();
};

// One registration of the reply.
class TInfCadCollectionItem {
public:
    std::string IE;
    std::string CNPJ;  // left-filled with zeros to 14 when shorter and not empty
    std::string CPF;   // to 11 the same way
    std::string UF;
    int cSit = 0;
    int indCredNFe = 0;
    int indCredCTe = 0;
    std::string xNome;
    std::string xFant;
    std::string xRegApur;
    int CNAE = 0;
    TDateTime dIniAtiv;
    TDateTime dUltSit;
    TDateTime dBaixa;
    std::string IEUnica;
    std::string IEAtual;
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    int cMun = 0;
    std::string xMun;
    int CEP = 0;
};
using TInfCadCollection = TListaPropria<TInfCadCollectionItem>;

class TRetConsCad {
public:
    TLeitor Leitor;  // its Arquivo is the reply to read
    std::string versao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    std::string UF;
    std::string IE;
    // The query's key when the reply repeats it; after reading, those of the last entry.
    std::string CNPJ;
    std::string CPF;
    TDateTime dhCons;
    int cUF = 0;
    TInfCadCollection InfCad;

    // True when infCons was found and read; a reply without any registration gets one empty
    // entry. False otherwise or on any reading error.
    bool LerXML();

private:
    void lerRegistro(TInfCadCollectionItem& item);
};

}  // namespace qvx
