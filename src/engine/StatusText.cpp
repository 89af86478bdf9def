#include "StatusText.h"

namespace korvane {

std::string StatusText(uint64_t rowCount) {
  // "個の文字列が見つかりました" (... strings were found), Shift-JIS.
  static const char kFound[] =
      "\x8c\xc2\x82\xcc\x95\xb6\x8e\x9a\x97\xf1\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc"
      "\x82\xb5\x82\xbd";
  return std::to_string(rowCount) + kFound;
}

}  // namespace korvane
