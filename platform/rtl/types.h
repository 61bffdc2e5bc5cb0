// Small integer type names the class library's signatures use (DecodeDate's Word and the like).
#pragma once

#include <cstdint>

using Byte = std::uint8_t;
using Word = std::uint16_t;
using Cardinal = std::uint32_t;
