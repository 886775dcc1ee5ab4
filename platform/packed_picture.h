#pragma once
// The programs' pictures are stored packed (scripts/pack-picture.py): the
// BMP file's headers as they stand, then its pixels deflated.

#include <cstddef>
#include <vector>

namespace platform {

// The BMP file a packed picture was made from, byte for byte; empty when
// the data is not a whole packed picture.
std::vector<unsigned char> unpackPicture(const unsigned char* data, std::size_t size);

}  // namespace platform
