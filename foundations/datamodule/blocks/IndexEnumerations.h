// Index enumerations: each value names a position (0-based) in a multi-valued DICOM attribute.
// Also the sample layout of the frame container, which has no DICOM form.
#pragma once

#include <cstdint>

namespace VemraDental::DataModule {

namespace PixelAxes {
enum Enum : uint32_t
{
  Row = 0,
  Column = 1
};
} // namespace PixelAxes

namespace PositionCoordinates {
enum Enum : uint32_t
{
  X = 0,
  Y = 1,
  Z = 2
};
} // namespace PositionCoordinates

namespace DirectionCosines {
enum Enum : uint32_t
{
  RowX = 0,
  RowY = 1,
  RowZ = 2,
  ColumnX = 3,
  ColumnY = 4,
  ColumnZ = 5
};
} // namespace DirectionCosines

namespace PaletteColor {
enum Enum : uint32_t
{
  Red = 0,
  Green = 1,
  Blue = 2
};
} // namespace PaletteColor

namespace ImageTypeCharacteristics {
enum Enum : uint32_t
{
  PixelDataCharacteristics = 0,
  PatientExaminationCharacteristics = 1,
  ModalitySpecificCharacteristics = 2,
  ImplementationSpecificCharacteristics = 3
};
} // namespace ImageTypeCharacteristics

namespace PatientOrientationRank {
enum Enum : uint32_t
{
  Primary = 0,
  Secondary = 1,
  Tertiary = 2
};
} // namespace PatientOrientationRank

namespace DirectionAxes {
enum Enum : uint32_t
{
  RowDirection = 0,
  ColumnDirection = 1
};
} // namespace DirectionAxes

namespace Interlacing {
enum Enum : int32_t
{
  Planar = 0,
  Interleaved = 1,
  InterleavedSwapped = 2
};
} // namespace Interlacing

} // namespace VemraDental::DataModule
