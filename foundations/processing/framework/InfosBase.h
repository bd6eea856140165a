#pragma once

// Base of the parameter records with which callers tune filters. A filter accepts only a record
// of its own kind; a record may derive from several kinds.
class InfosBase
{
public:
  virtual ~InfosBase();
};
