#include "foundations/dataadapters/xml/ListXmlDataCommands.h"

#include "foundations/core/FileUtils.h"
#include "foundations/dataadapters/framework/DataAdapterError.h"
#include "foundations/dataadapters/xml/SolvexTiXmlDocument.h"
#include "foundations/dataadapters/xml/SolvexTiXmlElement.h"
#include "foundations/datamodule/dataset/DataSet.h"

namespace velor::dataadapters {

namespace {

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;

constexpr int32_t kNotInitialized = 79;
constexpr int32_t kFolderNotAccessible = 80;
constexpr int32_t kFolderNotWritable = 81;
constexpr int32_t kFileNotAccessible = 82;

} // namespace

ListXmlDataConnection::ListXmlDataConnection(int32_t adapterType) : DataConnection(adapterType)
{
}

void ListXmlDataConnection::Clear(bool flag)
{
  listFilePath_.clear();
  if (flag)
    DataConnection::Clear(true);
}

bool ListXmlDataConnection::DoOpen(bool mode)
{
  int32_t code = 0;
  if (!IsInitialized()) {
    code = kNotInitialized;
  } else if (mode) {
    if (!FileExists(listFilePath_))
      code = kFileNotAccessible;
  } else {
    const std::string folder = GetParentPath(listFilePath_);
    if (!DirectoryExists(folder))
      code = kFolderNotAccessible;
    else if (!IsFileWritable(folder))
      code = kFolderNotWritable;
  }
  if (code == 0)
    return true;
  GetError().Set(code, 0, DataAdapterErrorText(code));
  return false;
}

ListXmlSelectDataCommand::ListXmlSelectDataCommand(const ListXmlFormat& format)
    : DataCommand(format.adapterType, DataCommandKind::Select), format_(format)
{
}

void ListXmlSelectDataCommand::Clear(bool flag)
{
  if (flag)
    DataCommand::Clear(true);
}

bool ListXmlSelectDataCommand::CanExecute()
{
  return GetTarget() && GetTarget()->GetKind() == format_.dataSetKind;
}

bool ListXmlSelectDataCommand::Execute(DataConnection* connection)
{
  if (!CanExecute() || !connection || connection->GetAdapterType() != GetAdapterType())
    return false;
  auto* list = dynamic_cast<ListXmlDataConnection*>(connection);
  DataSet& target = *GetTarget();
  target.Clear();
  if (!list || !GetParameters().empty())
    return false;
  SolvexTiXmlDocument document(list->GetListFilePath());
  if (document.Error() || document.GetDocumentType() != format_.documentType)
    return false;
  SolvexTiXmlElement root(document.RootElement());
  XmlCodecModule::IXmlElement* entries = root.FindChild(XmlElementNameText(format_.listElement));
  if (!entries)
    return false;
  for (XmlCodecModule::IXmlElement* entry = entries->NextChild(nullptr); entry;
       entry = entries->NextChild(entry)) {
    if (!format_.readEntry(target, entry))
      return false;
  }
  return true;
}

} // namespace velor::dataadapters
