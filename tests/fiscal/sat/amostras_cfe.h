#pragma once
// The sample documents of the golden files in fixtures/: each builder fills a document the
// way the CF-e issuing and the device would, so that writing it gives the file byte for byte.

#include <string>

#include "fiscal/core/amount.h"
#include "fiscal/sat/cfe.h"
#include "fiscal/sat/cfe_canc.h"
#include "fiscal/sat/rede.h"

namespace qvx::test {

// The text of a file of fixtures/.
std::string fixture(const std::string& nome);

Amount valor(const char* texto);

inline constexpr const char* kSignAC = "SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT";
// A 344-character QR-code signature.
extern const std::string kAssinaturaQRCODE;
inline constexpr const char* kChave1 = "35240108723218000186599000040190000011234567";
inline constexpr const char* kChave2 = "35240161362400000131599000040190000021234565";
inline constexpr const char* kChaveCanc = "35240108723218000186599000040190000031234568";

// venda_dados_007.xml: one item of a Simples Nacional issuer paid in cash, layout 0.07.
void VendaDinheiro007(cfe::TCFe& cfe);
// cfe_completo_007.xml: that sale as the device completed it, with its signature.
void CFeCompleto007(cfe::TCFe& cfe);
// venda_dados_008.xml: regime normal with IM, consumer, delivery, a fuel and a service item,
// a subtotal discount, card and cash, observations that the sale data leaves out.
void Venda008(cfe::TCFe& cfe);
// cfe_completo_008.xml: that sale as the device completed it.
void CFeCompleto008(cfe::TCFe& cfe);

// canc_completo_007.xml: the device's cancellation of the 0.07 sale.
void CancelamentoCompleto007(cfecanc::TCFeCanc& canc);

// rede_wifi_ipfix.xml and rede_pppoe.xml.
TRede RedeWifiIpFixo();
TRede RedePPPoE();

// The device's answers to the status query (serial 900004019, its clock at `dataHora`,
// "yyyymmddhhnnss") and to a sale: the sale data it
// receives completed into a CF-e with key kChave1, number 77, its date, the issuer's regime
// of its records, each item's value as a device computes it (quantity x price rounded once to
// cents, halves up, less the item's discount plus its surcharge), the item taxes it computes
// (rate x item value) and its totals. As the
// device does, it refuses (06010) a sale whose item discount exceeds its item, or whose
// payments do not cover the items less the subtotal's discount plus its surcharge. `total`
// is the reply's total field; empty, the total the device computed.
std::string StatusOperacionalSat(const std::string& dataHora = "20240115143000");
std::string VendaCompletadaPeloSat(const std::string& chamada, TpcnRegTrib regime, const std::string& total = "8.00");

}  // namespace qvx::test
