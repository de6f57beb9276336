#pragma once
// The package formats read through the shared little-endian reader; a read
// past the end is a damaged package, reported with the caller's message.

#include "platform/byte_io.h"
#include "sprites/errors.h"

namespace vv {

using ByteReader = ThrowingByteReader<EPackageError>;

} // namespace vv
