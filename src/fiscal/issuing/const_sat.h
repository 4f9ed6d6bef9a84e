#pragma once
// The SAT settings of the terminal: process-wide values that every SAT or MF-e operation
// reads, loaded from CONF/CONFIGURACAO.XML by lerDadosConfig (again whenever fresh values
// are wanted), with the folders the CF-e files and logs go to. All paths are under the base
// folder and end with "/".

#include <QString>
#include <memory>

#include "fiscal/sat/qvx_sat_class.h"

namespace qvx {
class TQvxSAT;
class TQvxIntegrador;
}  // namespace qvx

namespace qvx::const_sat {

inline QString CNPJ_SOFTHOUSE;
inline QString NOME_DLL;
inline int TIPOINTERFACE = 0;
inline int TIPOLAN = 0;
inline QString SSID;
inline int SEG = 0;
inline QString CODIGO;
inline QString LANIP;
inline QString LANMASK;
inline QString LANGW;
inline QString LANDNS1;
inline QString LANDNS2;
inline QString USUARIO;
inline QString SENHA;
inline int PROXY = 0;
inline QString PROXY_IP;
inline int PROXY_PORTA = 0;
inline QString PROXY_USER;
inline QString PROXY_SENHA;
inline QString VERSAO_LAYOUT;
inline QString CODIGO_ATIVACAO_SAT;
inline QString ASSINATURA_AC_SAT;
inline int MODELO_SAT = 0;
inline QString MFE_INTEGRADOR_INPUT;
inline QString MFE_INTEGRADOR_OUTPUT;
inline int MFE_TIMEOUT = 0;
// Fetched from the device's status by the first sale of the process.
inline QString NUM_SERIE_EQUIP;

inline QString PATH_EXE;
inline QString NOME_ARQ_INI;
inline QString PATH_LOG_QVX;
inline QString PATH_CFE_VENDA;
inline QString PATH_CFE_CANC;
inline QString PATH_LOG;

// Without the settings file: "Arquivo de configuração não encontrado!" and every value as
// it was. Otherwise loads them all, derives MODELO_SAT and the model's folders and creates
// the folders (criarDiretoriosBase).
void lerDadosConfig();
// Creates PATH_LOG, PATH_CFE_VENDA, PATH_CFE_CANC and PATH_LOG_QVX; a folder that cannot be
// made is shown and gives false. Either way each of the four ends with "/" afterwards.
bool criarDiretoriosBase();
// The module's start, run by the first SAT operation of the process: the serial number
// forgotten and the settings loaded. Later calls keep what lerDadosConfig last loaded.
void iniciarModulo();

// Gives the SAT component its model. The MF-e first gets an Integrador exchange on
// MFE_INTEGRADOR_INPUT, MFE_INTEGRADOR_OUTPUT and MFE_TIMEOUT, linked to the component and
// kept in `integrador` (which must outlive the component's use of it); the SAT model lets
// go of a previous exchange.
void DefineModeloSAT(TQvxSAT& sat, TQvxSATModelo modelo, std::unique_ptr<TQvxIntegrador>& integrador);

}  // namespace qvx::const_sat
