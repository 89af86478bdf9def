// An ordered list of texts, as the combo boxes keep them.
#pragma once

#include <string>
#include <string_view>

namespace korvane::ui {

class TStrings {
 public:
  virtual ~TStrings() = default;
  virtual int Count() const = 0;
  virtual std::string Strings(int index) const = 0;
  // Inserting or appending fails with EStringListError when the list is full.
  virtual void Insert(int index, std::string_view text) = 0;
  virtual void Add(std::string_view text) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
};

}  // namespace korvane::ui
