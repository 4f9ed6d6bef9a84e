#pragma once
// Enumerations of the security facade's settings: which back end does the crypto, the HTTPS
// and the XML signature, the digests and hash outputs, the certificate store and kind, the
// TLS protocol.

namespace qvx {

// Digest of the XML signature (and of the facade's hashes).
enum TSSLDgst : int { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };

enum TSSLLib : int { libNone, libOpenSSL, libCapicom, libCapicomSoap, libWinCrypt, libCustom };
enum TSSLCryptLib : int { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum TSSLHttpLib : int { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum TSSLXmlSignLib : int { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
enum TSSLHashOutput : int { outHexa, outBase64, outBinary };
enum TSSLStoreLocation : int { slMemory, slLocalMachine, slCurrentUser, slActiveDirectory, slSmartCard };
enum TSSLTipoCertificado : int { tpcDesconhecido, tpcA1, tpcA3 };
enum TSSLType : int { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_SSHv2 };

}  // namespace qvx
