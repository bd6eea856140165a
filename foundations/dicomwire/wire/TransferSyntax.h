#pragma once

#include <cstddef>
#include <string_view>

#include "foundations/core/ByteOrder.h"

// The transfer syntaxes: how a data set after the file meta information is encoded (VR
// explicit or implicit, byte order, deflated) and how its pixel data is carried.
namespace velor::dicom {

enum class VrEncoding : unsigned char
{
  Implicit,
  Explicit,
};

// How the pixel data is carried: native samples in the data set, or an encapsulated stream of
// the named kind.
enum class PixelEncoding : unsigned char
{
  Native,
  Uncompressed, // encapsulated, one frame per fragment, not compressed
  Jpeg,
  JpegLs,
  Jpeg2000,
  HighThroughputJpeg2000,
  JpegXl,
  Rle,
  Video,
};

enum class TransferSyntaxId : unsigned char
{
#define DICOM_TRANSFER_SYNTAX(constant, uid, name, vrEncoding, byteOrder, pixels, deflated)        \
  constant,
#include "foundations/dicomwire/wire/TransferSyntax.inc"
#undef DICOM_TRANSFER_SYNTAX
};

struct TransferSyntax
{
  TransferSyntaxId id;
  std::string_view uid;
  std::string_view name;
  VrEncoding vrEncoding;
  velor::core::Endian byteOrder;
  PixelEncoding pixels;
  bool deflated;

  constexpr bool ExplicitVr() const { return vrEncoding == VrEncoding::Explicit; }
  constexpr bool BigEndian() const { return byteOrder == velor::core::Endian::Big; }
  constexpr bool Encapsulated() const { return pixels != PixelEncoding::Native; }
};

inline constexpr TransferSyntax kTransferSyntaxes[] = {
#define DICOM_TRANSFER_SYNTAX(constant, uid, name, vrEncoding, byteOrder, pixels, deflated)        \
  {TransferSyntaxId::constant,                                                                     \
   uid,                                                                                            \
   name,                                                                                           \
   VrEncoding::vrEncoding,                                                                         \
   velor::core::Endian::byteOrder,                                                                 \
   PixelEncoding::pixels,                                                                          \
   deflated},
#include "foundations/dicomwire/wire/TransferSyntax.inc"
#undef DICOM_TRANSFER_SYNTAX
};

inline constexpr size_t kTransferSyntaxCount =
    sizeof(kTransferSyntaxes) / sizeof(kTransferSyntaxes[0]);

constexpr const TransferSyntax& Syntax(TransferSyntaxId id)
{
  return kTransferSyntaxes[static_cast<size_t>(id)];
}

constexpr bool TransferSyntaxesInIdOrder()
{
  for (size_t i = 0; i < kTransferSyntaxCount; ++i)
    if (static_cast<size_t>(kTransferSyntaxes[i].id) != i)
      return false;
  return true;
}
static_assert(TransferSyntaxesInIdOrder());

// The row of a UID as a file holds it: trailing NUL and space padding are ignored. Null for a
// UID that is not in the table.
constexpr const TransferSyntax* FindTransferSyntax(std::string_view uid)
{
  while (!uid.empty() && (uid.back() == '\0' || uid.back() == ' '))
    uid.remove_suffix(1);
  for (const TransferSyntax& syntax : kTransferSyntaxes)
    if (syntax.uid == uid)
      return &syntax;
  return nullptr;
}

} // namespace velor::dicom
