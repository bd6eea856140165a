#pragma once

#include <cstdint>
#include <string>

namespace VemraDental::DataModule::DataAdapterModule {

// The kinds of the system's own XML documents: each has a type name (the root's "type"
// attribute, lower case), a version text and a description (the comment ahead of the root).
enum XmlDocumentType : int32_t
{
  XmlDocumentUnknown = 0,
  XmlDocumentAcquisition = 1,
  XmlDocumentDicomStore = 2,
  XmlDocumentFileCopy = 3,
  XmlDocumentDicomServers = 4,
  XmlDocumentFileRepositories = 5,
  XmlDocumentProcedureAcquisitionMapping = 6,
  XmlDocumentStandardAnnotations = 7,
  XmlDocumentProcessings2D = 8,
};

// The element names; the number is the id that also selects a row element's field vocabulary.
#define VX_XML_ELEMENT_NAMES(X)                                                                    \
  X(Unknown)                                                                                       \
  X(Solvex)                                                                                        \
  X(String)                                                                                        \
  X(Number)                                                                                        \
  X(Boolean) X(Date) X(Time) X(DateTime) X(Name) X(PhoneticName) X(IdeographicName) X(Information) \
      X(Data) X(General) X(Patient) X(Study) X(Series) X(Equipment) X(Instance) X(Instances)       \
          X(Image) X(Transfer) X(DicomServer) X(DicomServers) X(FileRepository)                    \
              X(FileRepositories) X(ImplantLibrary) X(AcquisitionPano) X(AcquisitionCeph)          \
                  X(AcquisitionVolume) X(AcquisitionCR) X(AcquisitionIntraOral)                    \
                      X(AcquisitionScanned) X(ProcedureDescription) X(ProcedureCode)               \
                          X(ProtocolCode)

enum XmlElementName : int32_t
{
#define VX_XML_ELEMENT_ENUM(name) XmlElement##name,
  VX_XML_ELEMENT_NAMES(VX_XML_ELEMENT_ENUM)
#undef VX_XML_ELEMENT_ENUM
      XmlElementNameCount
};

#define VX_XML_ATTRIBUTE_NAMES(X)                                                                  \
  X(Unknown)                                                                                       \
  X(Type)                                                                                          \
  X(Version)                                                                                       \
  X(Key)                                                                                           \
  X(Value) X(Meaning) X(Status) X(Day) X(Month) X(Year) X(Hour) X(Minute) X(Second) X(Family)      \
      X(Given) X(Middle) X(Suffix) X(Prefix)

enum XmlAttributeName : int32_t
{
#define VX_XML_ATTRIBUTE_ENUM(name) XmlAttribute##name,
  VX_XML_ATTRIBUTE_NAMES(VX_XML_ATTRIBUTE_ENUM)
#undef VX_XML_ATTRIBUTE_ENUM
      XmlAttributeNameCount
};

// Lookups; names are lower case, and lookups by name ignore case. Codes and ids outside the
// tables give entry 0.
std::string XmlDocumentTypeName(XmlDocumentType type);
XmlDocumentType XmlDocumentTypeFromName(const std::string& name);
std::string XmlDocumentTypeVersion(XmlDocumentType type);
std::string XmlDocumentTypeDescription(XmlDocumentType type);
const std::string& XmlElementNameText(int32_t id);
int32_t XmlElementIdFromName(const std::string& name);
const std::string& XmlAttributeNameText(int32_t id);

} // namespace VemraDental::DataModule::DataAdapterModule
