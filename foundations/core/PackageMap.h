// A package: named byte strings (the documents and images of one data set) held in memory.
#pragma once

#include <map>
#include <string>
#include <vector>

class PackageMap
{
public:
  // Visits the entries of a package in name order.
  class CallbackHandler
  {
  public:
    virtual ~CallbackHandler() = default;
    virtual bool Begin() { return true; }
    virtual bool Entry(const std::string& name, const std::string& content) = 0;
    virtual bool End() { return true; }
  };

  virtual ~PackageMap() = default;
  virtual bool Load(const std::string& path) = 0;
  virtual bool Save(const std::string& path) = 0;

  // A name already present keeps its content.
  bool Add(const std::string& name, const std::string& content);
  // Answers true also for a missing name, leaving content unchanged; test Contains first.
  bool Get(const std::string& name, std::string& content) const;
  bool Contains(const std::string& name) const;
  bool GetNames(std::vector<std::string>& names) const;
  bool ForEach(CallbackHandler& handler) const;

  void Clear() { entries_.clear(); }
  size_t Size() const { return entries_.size(); }

protected:
  // Ordered by the byte values of the names.
  std::map<std::string, std::string> entries_;
};
