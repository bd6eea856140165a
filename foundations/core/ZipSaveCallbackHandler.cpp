/*
 * Forwards each visited entry to ZipAddStoredEntry and returns its result to the visitor.
 */
#include "foundations/core/ZipSaveCallbackHandler.h"

#include "foundations/core/ZipFile.h"

using namespace velor::core;

bool ZipSaveCallbackHandler::Entry(const std::string& name, const std::string& content)
{
  return ZipAddStoredEntry(zipPath_, name, content);
}
