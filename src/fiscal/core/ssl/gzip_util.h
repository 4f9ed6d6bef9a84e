#pragma once
// gzip on zlib, beside the Base64 helpers: the zipped requests of the authorisation service
// and the compressed documents that the authority's replies carry in Base64.

#include <cstddef>
#include <string>
#include <string_view>

#include "fiscal/core/component/qvx_dfe_exception.h"

namespace qvx {

// The result would pass the limit the caller set: told apart from a damaged stream, so that
// a caller sharing one budget among several streams can say which limit was reached.
class EQvxDFeLimiteDescompactado : public EQvxDFeException {
public:
    using EQvxDFeException::EQvxDFeException;
};

// The bytes as one gzip stream.
std::string CompactarGZip(std::string_view dados);

// The bytes of a gzip or zlib stream (told apart by its header). Outside data never expands
// unchecked: a result above `limite` bytes is refused with EQvxDFeLimiteDescompactado, and a
// stream that is damaged or cut short with EQvxDFeException.
std::string DescompactarGZip(std::string_view dados, std::size_t limite);

}  // namespace qvx
