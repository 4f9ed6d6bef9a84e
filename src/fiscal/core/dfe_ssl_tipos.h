#pragma once
// Enumerations of the security facade: which back end does the crypto, the HTTPS and the XML
// signature, the digests and hash outputs, the certificate store and kind, the TLS protocol.

#include "fiscal/core/ssl_types.h"

namespace qvx {

enum TSSLLib : int { libNone, libOpenSSL, libCapicom, libCapicomSoap, libWinCrypt, libCustom };
enum TSSLCryptLib : int { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum TSSLHttpLib : int { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum TSSLXmlSignLib : int { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
enum TSSLHashOutput : int { outHexa, outBase64, outBinary };
enum TSSLStoreLocation : int { slMemory, slLocalMachine, slCurrentUser, slActiveDirectory, slSmartCard };
enum TSSLTipoCertificado : int { tpcDesconhecido, tpcA1, tpcA3 };
enum TSSLType : int { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_SSHv2 };

}  // namespace qvx
