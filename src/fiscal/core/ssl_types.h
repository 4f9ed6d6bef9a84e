#pragma once
// Enumerations of the security facade's settings.

namespace qvx {

// Digest of the XML signature (and of the facade's hashes).
enum TSSLDgst : int { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };

}  // namespace qvx
