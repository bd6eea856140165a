/*
 * Fills a data set from a list file, one row per entry, with the format's codes to check the file
 * and its readEntry to build the rows. The target must be set before Execute, and the connection
 * must carry the command's own adapter type.
 */
#include "foundations/dataadapters/xml/ListXmlDataCommands.h"

#include "foundations/core/Guarded.h"
#include "foundations/dataadapters/xml/SolvexTiXmlDocument.h"
#include "foundations/dataadapters/xml/SolvexTiXmlElement.h"
#include "foundations/datamodule/dataset/DataSet.h"

namespace velor::dataadapters {

using namespace VemraDental::DataModule;
using namespace VemraDental::DataModule::DataAdapterModule;

ListXmlSelectDataCommand::ListXmlSelectDataCommand(const ListXmlFormat& format)
    : DataCommand(format.adapterType, DataCommandKind::Select), format_(format)
{
}

void ListXmlSelectDataCommand::Clear(bool flag)
{
  // A false flag leaves the command as it is.
  if (flag)
    DataCommand::Clear(true);
}

bool ListXmlSelectDataCommand::CanExecute()
{
  return GetTarget() && GetTarget()->GetKind() == format_.dataSetKind;
}

bool ListXmlSelectDataCommand::Execute(DataConnection* connection)
{
  return velor::core::Guarded(false, [&] {
    if (!CanExecute() || !connection || connection->GetAdapterType() != GetAdapterType())
      return false;
    auto* list = dynamic_cast<XmlFileDataConnection*>(connection);
    DataSet& target = *GetTarget();
    // A refusal above keeps the target's old rows; any failure from here on has already lost them.
    target.Clear();
    if (!list || !GetParameters().empty())
      return false;
    SolvexTiXmlDocument document(list->GetFilePath());
    if (document.Error() || document.GetDocumentType() != format_.documentType)
      return false;
    SolvexTiXmlElement root(document.RootElement());
    XmlCodecModule::IXmlElement* entries = root.FindChild(XmlElementNameText(format_.listElement));
    if (!entries)
      return false;
    // Null asks for the first child, and each entry then leads to its next sibling. With two
    // entries readEntry runs twice and the following call returns null. A failed entry ends the
    // read without taking back the rows of earlier entries.
    for (XmlCodecModule::IXmlElement* entry = entries->NextChild(nullptr); entry;
         entry = entries->NextChild(entry)) {
      if (!format_.readEntry(target, entry))
        return false;
    }
    return true;
  });
}

} // namespace velor::dataadapters
