#pragma once
// The last operational status of a SAT device (its reply to ConsultarStatusOperacional):
// serial number, network, battery, memory, clocks, versions, certificate and the blocking
// state, with the code texts the device uses.

#include <string>
#include <string_view>

#include "fiscal/core/data_hora.h"

namespace qvx {

enum TQvxSATStatusLan : int { lanCONECTADO, lanNAO_CONECTADO };
enum TQvxSATNivelBateria : int { batALTO, batMEDIO, batBAIXO };
enum TQvxSATEstadoOperacao : int {
    opDESBLOQUEADO,
    opBLOQUEIO_SEFAZ,
    opBLOQUEIO_CONTRIBUINTE,
    opBLOQUEIO_AUTONOMO,
    opBLOQUEIO_DESATIVACAO
};

std::string StatusLanToStr(TQvxSATStatusLan t);
// lanCONECTADO only for "CONECTADO" (any letter case).
TQvxSATStatusLan StrToStatusLan(std::string_view s);
std::string NivelBateriaToStr(TQvxSATNivelBateria t);
TQvxSATNivelBateria StrToNivelBateria(std::string_view s);
std::string EstadoOperacaoToStr(TQvxSATEstadoOperacao t);
TQvxSATEstadoOperacao StrToEstadoOperacao(std::string_view s);

class TQvxSATStatus {
public:
    std::string NSERIE;
    std::string LAN_MAC;
    std::string MT_TOTAL;
    std::string MT_USADA;
    std::string VER_SB;
    std::string VER_LAYOUT;
    std::string ULTIMO_CFe;
    std::string LISTA_INICIAL;
    std::string LISTA_FINAL;
    TDateTime DH_ATUAL;
    TDateTime DH_CFe;
    TDateTime DH_ULTIMA;
    TDateTime CERT_EMISSAO;
    TDateTime CERT_VENCIMENTO;
    TQvxSATStatusLan STATUS_LAN = lanCONECTADO;
    TQvxSATNivelBateria NIVEL_BATERIA = batALTO;
    TQvxSATEstadoOperacao ESTADO_OPERACAO = opDESBLOQUEADO;

    void Clear() { *this = TQvxSATStatus(); }
};

}  // namespace qvx
